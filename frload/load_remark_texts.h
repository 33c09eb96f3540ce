// The texts of the import's remarks to the mascot, defined in load_remark_texts.cpp.
#pragma once

namespace fr {

// The load remark: opening, then (except in mode 7) lead-in, size remark and close, then the
// mode remark.
extern const char LOAD_REMARK_OPENING[];
extern const char LOAD_SIZE_LEAD_IN[];
extern const char LOAD_SIZE_CLOSE[];

// The size remarks, by the picture's tiles across and down (18 tiles are 144 pixels, 28 are 224).
extern const char LOAD_SIZE_WIDE[];  // more than 18 across only
extern const char LOAD_SIZE_TALL[];  // more than 18 down only
extern const char LOAD_SIZE_GED_ICON[];  // 2 x 2 in mode 2
extern const char LOAD_SIZE_HUGE[];  // more than 28 each way
extern const char LOAD_SIZE_READABLE[];  // anything else

// The mode remarks, by FrMode code; mode 3 has none. Modes 6 and 7 differ on purpose around
// "パレット０": only mode 6 has a blank before "で". Mode 7 speaks its own size part.
extern const char LOAD_MODE_0[];
extern const char LOAD_MODE_1[];
extern const char LOAD_MODE_2[];
extern const char LOAD_MODE_4[];
extern const char LOAD_MODE_5[];
extern const char LOAD_MODE_6[];
extern const char LOAD_MODE_7[];

// A file whose length disagrees with its header; "%s" receives its path.
extern const char BROKEN_FILE_TEMPLATE[];

}  // namespace fr
