// Texts that both plug-ins report through _DPGetInfo, defined in shared_texts.cpp.
#pragma once

namespace fr {

extern const char TEXT_FILTER[];
extern const char TEXT_EXTENSION[];
extern const char TEXT_NOTICE[];
extern const char TEXT_VERSION[];
extern const char TEXT_CANNOT_WRITE[];

}  // namespace fr
