# Cross build of the 32-bit plug-ins with mingw-w64; the Windows test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
# The plug-ins link this flavour's run-time, which needs no thread library (cmake/plugins.cmake).
set(FR_MINGW_WIN32_CXX i686-w64-mingw32-g++-win32)
# Each function in a section of its own, so that a link drops those nothing calls.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections")
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages (GoogleTest, which scripts/setup.sh builds for this target) come from the project's
# own prefix alone, never from the build machine's.
get_filename_component(FR_DEPS_PREFIX ${CMAKE_CURRENT_LIST_DIR}/../build/deps/i686-w64-mingw32
  ABSOLUTE)
list(APPEND CMAKE_FIND_ROOT_PATH ${FR_DEPS_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${FR_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/win/wine-run.sh)
