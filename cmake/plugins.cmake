# What the two plug-in DLLs are built with. They import nothing but Windows' own DLLs: the
# mingw run-time is linked in, and the C run-time is the msvcrt.dll that ships with Windows.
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
# No link time in the PE header either (--no-insert-timestamp): the same sources give the same
# bytes.
set(FR_PLUGIN_LINK_OPTIONS
  -static -static-libgcc -static-libstdc++ -no-pthread -L${FR_WIN32_RUNTIME_DIR}
  -s -Wl,--gc-sections -Wl,--enable-stdcall-fixup -Wl,--no-insert-timestamp
  -Wl,--defsym,__ZN9__gnu_cxx27__verbose_terminate_handlerEv=_abort)

# What goes into the DLLs throws nothing and catches nothing, so it needs no unwind tables, and
# with plugin_memory_win32.cpp no unwinder: a plug-in is 25 KB smaller, and no exception can
# leave it. Every library the DLLs link is compiled so (each links fr_plugin_code); the core
# libraries are the cross build's own, shared only with the Windows tests.
target_compile_options(fr_plugin_code INTERFACE -fno-exceptions -fno-asynchronous-unwind-tables)

# fr_add_plugin(NAME SOURCES... LIBS CORE): the plug-in NAME.dll on the core library CORE, in
# the build's top folder, where the Windows tests and frhost load it from.
function(fr_add_plugin name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_UNPARSED_ARGUMENTS}
    ${PROJECT_SOURCE_DIR}/common/plugin_memory_win32.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} fr_platform_win32 user32 kernel32 fr_warnings
    fr_plugin_code)
  target_link_options(${name} PRIVATE ${FR_PLUGIN_LINK_OPTIONS})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()
