# The exports of a library under the driver's file name: the functions of QZT_DRIVER_FUNCTIONS in
# src/driver/QztDriver.h under their plain names, and nothing else. On 32-bit x86 they are __stdcall,
# whose symbols carry the bytes of their arguments (QZT_OpenDevice@4). The .def names those symbols and
# ld's stdcall fix-up is off, so a build in the C convention fails to link instead of exporting functions
# that unbalance their caller's stack. Elsewhere a version script lists them.

set(QZT_DRIVER_HEADER ${CMAKE_CURRENT_LIST_DIR}/../src/driver/QztDriver.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QZT_DRIVER_HEADER})
file(READ ${QZT_DRIVER_HEADER} header)
# Each row's parameters column split at its commas, the rule by which driver/DriverListText.h takes the
# columns apart for the C++ code. CMake needs the byte counts before anything is compiled, so it reads
# them here itself; a count that disagrees with the compiler's fails the 32-bit link at that symbol.
set(entry "X\\(([A-Za-z0-9_]+), *(QZT_[A-Za-z0-9_]+), *[A-Za-z0-9_]+, *\\(([^)]*)\\)")
string(REGEX MATCHALL "${entry}" entries "${header}")

# QZT_DRIVER_NAMES: the functions' names, in the list's order; QZT_DRIVER_SYMBOLS: their 32-bit
# __stdcall symbols, each name with the bytes its parameters take on the stack.
set(QZT_DRIVER_NAMES "")
set(QZT_DRIVER_SYMBOLS "")
foreach(function IN LISTS entries)
    string(REGEX MATCH "${entry}" function "${function}")
    set(name ${CMAKE_MATCH_2})
    string(REPLACE "," ";" parameters "${CMAKE_MATCH_3}")
    set(bytes 0)
    foreach(parameter IN LISTS parameters)
        string(STRIP "${parameter}" parameter)
        if(parameter MATCHES "\\*" OR parameter MATCHES "^u?int32_t ")
            math(EXPR bytes "${bytes} + 4")
        else()
            message(FATAL_ERROR "${name}: \"${parameter}\" is neither a pointer nor a 32-bit integer; say in "
                "sim/DriverExports.cmake how many bytes it takes on the 32-bit stack")
        endif()
    endforeach()
    list(APPEND QZT_DRIVER_NAMES ${name})
    list(APPEND QZT_DRIVER_SYMBOLS ${name}@${bytes})
endforeach()
if(NOT QZT_DRIVER_NAMES)
    message(FATAL_ERROR "No function found in ${QZT_DRIVER_HEADER}'s QZT_DRIVER_FUNCTIONS")
endif()

# QZT_DRIVER_CALLED_NAMES and QZT_DRIVER_UNCALLED_NAMES: the names in QZT_DRIVER_CALLED_FUNCTIONS, the
# functions the program calls, and in QZT_DRIVER_UNCALLED_FUNCTIONS, those it never calls; each read from
# its macro's continued lines.
foreach(sublist CALLED UNCALLED)
    string(REGEX MATCH "#define QZT_DRIVER_${sublist}_FUNCTIONS\\(X\\)([^\n]*\\\\\n)*[^\n]*" body "${header}")
    string(REGEX MATCHALL "${entry}" rows "${body}")
    set(QZT_DRIVER_${sublist}_NAMES "")
    foreach(row IN LISTS rows)
        string(REGEX MATCH "${entry}" row "${row}")
        list(APPEND QZT_DRIVER_${sublist}_NAMES ${CMAKE_MATCH_2})
    endforeach()
endforeach()
# Every row the file holds is in one sub-list, in the list's order; a row outside both (or one spelt so
# that this reading misses it) would otherwise be exported and yet get no test library.
set(both ${QZT_DRIVER_CALLED_NAMES} ${QZT_DRIVER_UNCALLED_NAMES})
if(NOT both STREQUAL QZT_DRIVER_NAMES)
    message(FATAL_ERROR "${QZT_DRIVER_HEADER}: the rows are ${QZT_DRIVER_NAMES}, but "
        "QZT_DRIVER_CALLED_FUNCTIONS then QZT_DRIVER_UNCALLED_FUNCTIONS hold ${both}")
endif()

# Gives `target` its exports: the driver's functions less those named after it.
function(qzt_driver_exports target)
    set(def "; The driver's functions under their plain names (from sim/DriverExports.cmake).\nEXPORTS\n")
    set(map "/* The driver's functions and nothing else (from sim/DriverExports.cmake). */\n{\n    global:\n")
    foreach(symbol IN LISTS QZT_DRIVER_SYMBOLS)
        string(REGEX REPLACE "@.*" "" name ${symbol})
        if(name IN_LIST ARGN)
            continue()
        endif()
        string(APPEND map "        ${name};\n")
        if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
            # One convention on x86-64, and no decoration.
            string(APPEND def "    ${name}\n")
        elseif(MSVC)
            # MSVC's 32-bit symbols also carry a leading underscore.
            string(APPEND def "    ${name} = _${symbol}\n")
        else()
            string(APPEND def "    ${name} = ${symbol}\n")
        endif()
    endforeach()
    string(APPEND map "    local: *;\n};\n")
    if(WIN32)
        set(def_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
        file(CONFIGURE OUTPUT ${def_file} CONTENT "${def}" @ONLY)
        target_sources(${target} PRIVATE ${def_file})
        if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND NOT MSVC)
            target_link_options(${target} PRIVATE "LINKER:--disable-stdcall-fixup")
        endif()
    elseif(UNIX AND NOT APPLE)
        # Hidden visibility covers our own code; the version script also hides the few standard-library
        # template statics that the compiler exports regardless.
        set(map_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
        file(CONFIGURE OUTPUT ${map_file} CONTENT "${map}" @ONLY)
        target_link_options(${target} PRIVATE "LINKER:--version-script=${map_file}")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map_file})
    elseif(ARGN)
        message(FATAL_ERROR "${target}: leaving out ${ARGN} needs a .def or a version script")
    endif()
endfunction()
