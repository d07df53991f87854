# One timed fuzzing run of a fuzz target, for CTest. The run grows its own copy of the seed corpus, so the
# committed seeds stay as they are and what earlier runs found is kept. libFuzzer reports every new input:
# that goes to a log, and only its final statistics are shown, or on a failure the end of it. A crash, a
# sanitizer report, a failed check, a leak or a hang fails the test.
#   cmake -DFUZZER=<program> -DSECONDS=<n> -DSEEDS=<folder> -DWORK=<folder> -DARTIFACTS=<folder> -P Fuzzing.cmake
cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY ${WORK}/corpus)
file(GLOB seeds ${SEEDS}/*)
foreach(seed IN LISTS seeds)
    get_filename_component(name ${seed} NAME)
    if(NOT EXISTS ${WORK}/corpus/${name})
        file(COPY ${seed} DESTINATION ${WORK}/corpus)
    endif()
endforeach()

set(log ${WORK}/fuzzing.log)
execute_process(
    COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -print_final_stats=1
            -artifact_prefix=${ARTIFACTS}/ ${WORK}/corpus
    OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE result)

if(result EQUAL 0)
    file(STRINGS ${log} lines REGEX "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)")
    list(JOIN lines "\n" shown)
    message("${shown}")
else()
    file(READ ${log} shown)
    string(LENGTH "${shown}" length)
    if(length GREATER 6000)
        math(EXPR start "${length} - 6000")
        string(SUBSTRING "${shown}" ${start} -1 shown)
    endif()
    message("${shown}")
    message(FATAL_ERROR "fuzzing failed (${result}): the input is kept in ${ARTIFACTS}/, the log in ${log}")
endif()
