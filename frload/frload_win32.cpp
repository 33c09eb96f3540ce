// The import plug-in's entry points: what D-Pixed calls.
#include <windows.h>

#include "decode.h"
#include "dp_records.h"
#include "frload_texts.h"
#include "load_remarks.h"
#include "platform_win32.h"
#include "plugin_info.h"

extern "C" int DPGetInfo(fr::DPInfo* info) {
  return fr::FillPluginInfo(info, fr::DP_DECODER, fr::FRLOAD_NAME, fr::FRLOAD_LONG_NAME);
}

extern "C" int DPDecode(const char* path, fr::DPImage* image) {
  // The import looks up no window: its message boxes have no owner.
  fr::Win32Platform platform(nullptr);
  fr::SstpLoadRemarks remarks;
  const fr::DecodeStatus status = fr::DecodeImage(path, image, remarks, platform);
  if (const char* message = fr::MessageFor(status)) platform.ShowMessage(message, fr::FRLOAD_NAME);
  return status == fr::DecodeStatus::Loaded ? 1 : 0;
}
