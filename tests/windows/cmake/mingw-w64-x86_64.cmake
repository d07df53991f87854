# CMake looks for a relative toolchain file in the source folder, so that
#   cmake -S tests/windows -B build/windows-tests/x64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# run from the repository's root finds this one, which is the root's.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/mingw-w64-x86_64.cmake)
