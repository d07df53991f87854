# Fails unless the AVX2 kernels can compile nothing for AVX2 but themselves: WaveformKernels.h includes
# only WaveformKernelIncludes.h, and WaveformRendererAvx2.cpp includes that before its target region and
# nothing inside the region but WaveformKernels.h. An inline library function compiled inside the region
# could be the copy the linker keeps for the whole program, and an AVX2 machine would never notice. Run by
# CTest:
#   cmake -DXSCALE_DISPLAY=<repository>/src/display -P tests/display/CheckKernelIncludes.cmake
cmake_minimum_required(VERSION 3.25)

set(kernels "display/WaveformKernels.h")
set(kernel_includes "display/WaveformKernelIncludes.h")

# The quoted or bracketed names of a file's includes, in order; for the AVX2 file, each prefixed with
# "in:" when it lies between the first target push and the last pop.
function(includes_of file out)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*(include|pragma)")
    set(found "")
    set(inside OFF)
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*pragma[ \t]+(clang attribute push|GCC push_options)")
            set(inside ON)
        elseif(line MATCHES "#[ \t]*pragma[ \t]+(clang attribute pop|GCC pop_options)")
            set(inside OFF)
        elseif(line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
            if(inside)
                list(APPEND found "in:${CMAKE_MATCH_1}")
            else()
                list(APPEND found "${CMAKE_MATCH_1}")
            endif()
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

set(faults "")
includes_of(${XSCALE_DISPLAY}/WaveformKernels.h kernel_header)
foreach(included IN LISTS kernel_header)
    if(NOT included STREQUAL kernel_includes)
        list(APPEND faults "WaveformKernels.h includes ${included}: put it in ${kernel_includes}")
    endif()
endforeach()

includes_of(${XSCALE_DISPLAY}/WaveformRendererAvx2.cpp avx2_file)
list(FIND avx2_file ${kernel_includes} before)
list(FIND avx2_file in:${kernels} within)
if(before EQUAL -1 OR within EQUAL -1 OR before GREATER within)
    string(CONCAT fault "WaveformRendererAvx2.cpp must include ${kernel_includes} before its AVX2 region"
                        " and ${kernels} in it")
    list(APPEND faults "${fault}")
endif()
foreach(included IN LISTS avx2_file)
    if(included MATCHES "^in:(.*)" AND NOT CMAKE_MATCH_1 STREQUAL kernels)
        list(APPEND faults "WaveformRendererAvx2.cpp includes ${CMAKE_MATCH_1} inside its AVX2 region")
    endif()
endforeach()

foreach(fault IN LISTS faults)
    message("${fault}")
endforeach()
if(faults)
    message(FATAL_ERROR "Code other than the kernels could be compiled for AVX2: see above.")
endif()
