// The import plug-in's entry points: what D-Pixed calls.
#include <windows.h>

#include "dp_records.h"
#include "frload_texts.h"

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

extern "C" int DPDecode(const char*, fr::DPImage*) { return 0; }
