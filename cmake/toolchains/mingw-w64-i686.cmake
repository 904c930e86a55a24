# The plug-ins as 32-bit Windows DLLs with Debian's mingw-w64:
#   cmake -S plugins -B build/plugins-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake
set(mingw_processor i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
