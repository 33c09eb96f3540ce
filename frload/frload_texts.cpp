#include "frload_texts.h"

namespace fr {

const char* MessageFor(DecodeStatus status) {
  switch (status) {
    case DecodeStatus::BadRecordSize: return FRLOAD_RECORD_SIZE_MESSAGE;
    case DecodeStatus::CannotOpen: return FRLOAD_CANNOT_OPEN_MESSAGE;
    case DecodeStatus::NoMemory:
    case DecodeStatus::NoTileMemory: return FRLOAD_NO_MEMORY_MESSAGE;
    // Not an FR file, or a damaged one: the mascot remarks on the damage, no box.
    case DecodeStatus::Loaded:
    case DecodeStatus::NotFr:
    case DecodeStatus::BadMode:
    case DecodeStatus::WrongLength:
    case DecodeStatus::ShortRead: return nullptr;
  }
  return nullptr;
}

}  // namespace fr
