# The plug-ins and the test host as 64-bit Windows programs with Debian's mingw-w64, for the
# runs under Wine (a 64-bit Wine has no 32-bit side here):
#   cmake -S plugins -B build/plugins-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
set(mingw_processor x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
