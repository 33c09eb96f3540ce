# The two plug-in DLLs. They import nothing but Windows' own DLLs: the mingw run-time is linked
# in, and the C run-time is the msvcrt.dll that ships with Windows.
#
# The cross compiler is mingw's -posix flavour, whose C++ run-time needs winpthread (and with it
# GetTickCount64, which Windows XP lacks); the test programs need it for std::thread. The
# plug-ins start no threads, so they link the -win32 flavour's libstdc++ and libgcc instead:
# its folder comes first in the search path, and -no-pthread drops winpthread. Their objects
# use nothing of the thread library, or the link would fail on a pthread symbol.
execute_process(
  COMMAND ${FR_MINGW_WIN32_CXX} -print-libgcc-file-name
  OUTPUT_VARIABLE FR_WIN32_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE FR_WIN32_LIBGCC_RESULT)
if(NOT FR_WIN32_LIBGCC_RESULT EQUAL 0 OR NOT EXISTS "${FR_WIN32_LIBGCC}")
  message(FATAL_ERROR "The plug-ins need the -win32 flavour of mingw-w64 (${FR_MINGW_WIN32_CXX})")
endif()
get_filename_component(FR_WIN32_RUNTIME_DIR "${FR_WIN32_LIBGCC}" DIRECTORY)

# Stripped, and without the functions nothing calls (the cross build compiles each into a
# section of its own). std::terminate aborts without the verbose handler, which would bring the
# whole C++ demangler (40 KB) for a text nobody sees in a GUI.
set(FR_PLUGIN_LINK_OPTIONS
  -static -static-libgcc -static-libstdc++ -no-pthread -L${FR_WIN32_RUNTIME_DIR}
  -s -Wl,--gc-sections -Wl,--enable-stdcall-fixup
  -Wl,--defsym,__ZN9__gnu_cxx27__verbose_terminate_handlerEv=_abort)

# What goes into the DLLs throws nothing and catches nothing, so it needs no unwind tables, and
# with plugin_memory_win32.cpp no unwinder: a plug-in is 25 KB smaller, and no exception can
# leave it. The core libraries are the cross build's own, shared only with the Windows tests.
set(FR_PLUGIN_COMPILE_OPTIONS -fno-exceptions -fno-asynchronous-unwind-tables)
target_compile_options(fr_common PRIVATE ${FR_PLUGIN_COMPILE_OPTIONS})
target_compile_options(frsave_core PRIVATE ${FR_PLUGIN_COMPILE_OPTIONS})
target_compile_options(frload_core PRIVATE ${FR_PLUGIN_COMPILE_OPTIONS})

add_library(fr_platform_win32 STATIC common/platform_win32.cpp common/sstp_winsock.cpp)
target_link_libraries(fr_platform_win32 PUBLIC fr_common wsock32)
target_compile_options(fr_platform_win32 PRIVATE ${FR_PLUGIN_COMPILE_OPTIONS})

add_library(frsave SHARED
  frsave/frsave_win32.cpp
  frsave/save_dialog_win32.cpp
  frsave/frsave.rc
  frsave/frsave.def
  common/plugin_memory_win32.cpp
)
target_link_libraries(frsave PRIVATE frsave_core fr_platform_win32 user32 kernel32)
target_compile_options(frsave PRIVATE ${FR_PLUGIN_COMPILE_OPTIONS})
target_link_options(frsave PRIVATE ${FR_PLUGIN_LINK_OPTIONS})
set_target_properties(frsave PROPERTIES PREFIX "" OUTPUT_NAME frsave)

add_library(frload SHARED
  frload/frload_win32.cpp
  frload/frload.def
  common/plugin_memory_win32.cpp
)
target_link_libraries(frload PRIVATE frload_core fr_platform_win32 user32 kernel32)
target_compile_options(frload PRIVATE ${FR_PLUGIN_COMPILE_OPTIONS})
target_link_options(frload PRIVATE ${FR_PLUGIN_LINK_OPTIONS})
set_target_properties(frload PROPERTIES PREFIX "" OUTPUT_NAME frload)
