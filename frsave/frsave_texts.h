// Every text that the export plug-in shows or reports, defined in frsave_texts.cpp.
#pragma once

#include "encode.h"
#include "shared_texts.h"

namespace fr {

extern const char FRSAVE_NAME[];
extern const char FRSAVE_LONG_NAME[];

extern const char FRSAVE_RECORD_SIZE_MESSAGE[];
extern const char FRSAVE_INDEX_MESSAGE[];
extern const char FRSAVE_WORK_MEMORY_MESSAGE[];
extern const char FRSAVE_TOO_LARGE_MESSAGE[];
extern const char FRSAVE_EMPTY_MESSAGE[];
extern const char FRSAVE_TEMPLATE_MISSING_MESSAGE[];
extern const char FRSAVE_PATH_TOO_LONG_MESSAGE[];
// Asked with OK and Cancel before the dialog opens on a picture that uses index 16.
extern const char FRSAVE_INDEX16_QUESTION[];

// The message box for a status, or null where none is shown (written, cancelled).
const char* MessageFor(EncodeStatus status);

}  // namespace fr
