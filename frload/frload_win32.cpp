// The import plug-in's entry points: what D-Pixed calls.
#include <windows.h>

#include "decode.h"
#include "dp_records.h"
#include "frload_texts.h"
#include "load_remarks.h"
#include "platform_win32.h"

extern "C" int DPGetInfo(fr::DPInfo* info) {
  info->pluginKind = fr::DP_DECODER;
  info->name = fr::FRLOAD_NAME;
  info->filterText = fr::TEXT_FILTER;
  info->extension = fr::TEXT_EXTENSION;
  info->notice = fr::TEXT_NOTICE;
  info->version = fr::TEXT_VERSION;
  info->longName = fr::FRLOAD_LONG_NAME;
  return 1;
}

extern "C" int DPDecode(const char* path, fr::DPImage* image) {
  // The import looks up no window: its message boxes have no owner.
  fr::Win32Platform platform(nullptr);
  fr::SstpLoadRemarks remarks;
  const fr::DecodeStatus status = fr::DecodeImage(path, image, remarks, platform);
  if (const char* message = fr::MessageFor(status)) platform.ShowMessage(message, fr::FRLOAD_NAME);
  return status == fr::DecodeStatus::Loaded ? 1 : 0;
}
