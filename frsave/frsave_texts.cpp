#include "frsave_texts.h"

namespace fr {

const char* MessageFor(EncodeStatus status) {
  switch (status) {
    case EncodeStatus::Written:
    case EncodeStatus::Cancelled: return nullptr;
    case EncodeStatus::BadRecordSize: return FRSAVE_RECORD_SIZE_MESSAGE;
    case EncodeStatus::PictureEmpty: return FRSAVE_EMPTY_MESSAGE;
    case EncodeStatus::PictureTooLarge: return FRSAVE_TOO_LARGE_MESSAGE;
    case EncodeStatus::IndexTooHigh: return FRSAVE_INDEX_MESSAGE;
    case EncodeStatus::NoWorkMemory: return FRSAVE_WORK_MEMORY_MESSAGE;
    case EncodeStatus::CannotWrite: return TEXT_CANNOT_WRITE;
    case EncodeStatus::TemplateMissing: return FRSAVE_TEMPLATE_MISSING_MESSAGE;
    case EncodeStatus::PathTooLong: return FRSAVE_PATH_TOO_LONG_MESSAGE;
  }
  return nullptr;
}

}  // namespace fr
