// What the save-options dialog shows and says, defined in save_dialog_texts.cpp.
#pragma once

namespace fr {

// 1009: the picture's size in pixels and (tiles); the first form when it needs extending.
extern const char SIZE_TEXT_CORRECTED[];
extern const char SIZE_TEXT[];
// 1010: palette entries from 0 up to the highest one in use.
extern const char COLOUR_TEXT[];
// 1011: base name and extension of the destination.
extern const char FILE_NAME_TEXT[];
extern const char CSOURCE_EXTENSION[];

// Shown when the dialog cannot be opened at all; the save is abandoned.
extern const char DIALOG_FAILED_MESSAGE[];

// Remarks to the mascot. The size-correction remark takes the dots added on the right and at
// the bottom.
extern const char REMARK_SIZE_CORRECTION[];
extern const char REMARK_PROMPT[];
extern const char REMARK_MONO2[];
extern const char REMARK_GREY3_TRANSPARENT[];
extern const char REMARK_GREY4[];
extern const char REMARK_COLOUR15_TRANSPARENT[];
extern const char REMARK_COLOUR16[];
extern const char REMARK_PACKED[];
extern const char REMARK_PLANAR[];
extern const char REMARK_RED[];
extern const char REMARK_GREEN[];
extern const char REMARK_BLUE[];
extern const char REMARK_CSOURCE[];
extern const char REMARK_BINARY[];
extern const char REMARK_OK_CSOURCE[];
extern const char REMARK_OK_FR[];
extern const char REMARK_CANCEL[];

}  // namespace fr
