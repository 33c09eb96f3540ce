// The export plug-in's entry points: what D-Pixed calls.
#include <windows.h>

#include "dp_records.h"
#include "encode.h"
#include "frsave_texts.h"
#include "platform_win32.h"
#include "plugin_info.h"
#include "save_dialog_win32.h"

namespace {

HINSTANCE moduleHandle = nullptr;
HWND hostWindow = nullptr;
fr::SaveOptions saveOptions = {};  // the last confirmed choices, while the DLL is loaded

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) moduleHandle = instance;
  if (reason == DLL_PROCESS_DETACH) moduleHandle = nullptr;
  return TRUE;
}

extern "C" int DPGetInfo(fr::DPInfo* info) {
  return fr::FillPluginInfo(info, fr::DP_ENCODER, fr::FRSAVE_NAME, fr::FRSAVE_LONG_NAME);
}

extern "C" int DPEncode(const char* path, const fr::DPImage* image) {
  // Looked up first, so that even the record-size message has the editor as its owner.
  hostWindow = FindWindowA(fr::DP_FRAME_CLASS, fr::DP_FRAME_TITLE);
  fr::Win32Platform platform(hostWindow);
  fr::SaveDialog dialog(moduleHandle, hostWindow);
  const fr::EncodeStatus status = fr::EncodeImage(path, image, dialog, saveOptions, platform);
  if (const char* message = fr::MessageFor(status))
    platform.ShowMessage(message, fr::FRSAVE_NAME);
  return status == fr::EncodeStatus::Written ? 1 : 0;
}
