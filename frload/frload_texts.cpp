// The import's message boxes; compiled to Shift-JIS like every *_texts.cpp.
#include "frload_texts.h"

namespace fr {

constexpr char FRLOAD_NAME[] = "FR 読込プラグイン";
constexpr char FRLOAD_LONG_NAME[] = "WonderWitch Freya イメージリソース 読込プラグイン";
constexpr char FRLOAD_RECORD_SIZE_MESSAGE[] =
    "このプラグインは 使用されているアプリケーションに対応していません\n"
    "プラグインの新しいバージョンを取得してください\n"
    "\n"
    "ｴﾗｰ:構造体のサイズが不正";
constexpr char FRLOAD_CANNOT_OPEN_MESSAGE[] = "ファイルが見つかりません";
constexpr char FRLOAD_NO_MEMORY_MESSAGE[] = "メモリが不足しています";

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
