# The two plug-in DLLs. They import nothing but Windows' own DLLs: the mingw run-time is linked
# in, and the C run-time is the msvcrt.dll that ships with Windows.
set(FR_PLUGIN_LINK_OPTIONS -static -static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup)

add_library(fr_platform_win32 STATIC common/platform_win32.cpp common/sstp_winsock.cpp)
target_link_libraries(fr_platform_win32 PUBLIC fr_common wsock32)

add_library(frsave SHARED
  frsave/frsave_win32.cpp
  frsave/save_dialog_win32.cpp
  frsave/frsave.rc
  frsave/frsave.def
)
target_link_libraries(frsave PRIVATE frsave_core fr_platform_win32 user32 kernel32)
target_link_options(frsave PRIVATE ${FR_PLUGIN_LINK_OPTIONS})
set_target_properties(frsave PROPERTIES PREFIX "" OUTPUT_NAME frsave)

add_library(frload SHARED
  frload/frload_win32.cpp
  frload/frload.def
)
target_link_libraries(frload PRIVATE frload_core fr_platform_win32 user32 kernel32)
target_link_options(frload PRIVATE ${FR_PLUGIN_LINK_OPTIONS})
set_target_properties(frload PROPERTIES PREFIX "" OUTPUT_NAME frload)
