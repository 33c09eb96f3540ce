// Every text that the import plug-in shows or reports, defined in frload_texts.cpp.
#pragma once

#include "decode.h"
#include "shared_texts.h"

namespace fr {

extern const char FRLOAD_NAME[];
extern const char FRLOAD_LONG_NAME[];

extern const char FRLOAD_RECORD_SIZE_MESSAGE[];
extern const char FRLOAD_CANNOT_OPEN_MESSAGE[];
extern const char FRLOAD_NO_MEMORY_MESSAGE[];

// The message box for a status, or null where none is shown.
const char* MessageFor(DecodeStatus status);

}  // namespace fr
