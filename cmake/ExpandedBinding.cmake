# Cuts the preprocessed driver binding down to DriverLibrary.cpp's own code, for reading: everything from
# its namespace on, the included headers left out, and each function's part of a list's expansion on a
# line of its own (the preprocessor writes the whole expansion on one). Run by driver_binding_expanded:
#   cmake -DPREPROCESSED=<file> -DEXPANDED=<file> -P cmake/ExpandedBinding.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${PREPROCESSED} text)
# The headers open the namespace too; the file's own opening is the last.
string(FIND "${text}" "namespace xscale::driver {" start REVERSE)
if(start EQUAL -1)
    message(FATAL_ERROR "${PREPROCESSED} has no namespace xscale::driver")
endif()
string(SUBSTRING "${text}" ${start} -1 text)
# A line that names two of the library's functions is an expansion: a line break after each statement and
# each body, a body's closing brace kept with its statement. The semicolons are hidden from CMake's lists.
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(text "")
foreach(line IN LISTS lines)
    if(line MATCHES "\"QZT_[A-Za-z]+\".*\"QZT_[A-Za-z]+\"")
        string(REGEX REPLACE "(<semicolon>|}) +" "\\1\n" line "${line}")
        string(REPLACE "<semicolon>\n}" "<semicolon> }" line "${line}")
    endif()
    string(APPEND text "${line}\n")
endforeach()
string(REPLACE "<semicolon>" ";" text "${text}")
set(heading "// DriverLibrary.cpp as the compiler reads it (made by driver_binding_expanded).")
file(WRITE ${EXPANDED} "${heading}\n${text}")
