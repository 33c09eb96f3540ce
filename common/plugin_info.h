// What _DPGetInfo reports: the two plug-ins differ only in their kind and names.
#pragma once

#include "dp_records.h"
#include "shared_texts.h"

namespace fr {

// Writes the seven fields after `reserved`, which stays the host's.
inline int FillPluginInfo(DPInfo* info, uint32_t kind, const char* name, const char* longName) {
  info->pluginKind = kind;
  info->name = name;
  info->filterText = TEXT_FILTER;
  info->extension = TEXT_EXTENSION;
  info->notice = TEXT_NOTICE;
  info->version = TEXT_VERSION;
  info->longName = longName;
  return 1;
}

}  // namespace fr
