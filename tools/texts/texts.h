// The tools' words in the user's language. Messages are composed in English where they arise;
// what reaches the user goes through Localized, which finds the message's pattern in the
// catalogue (texts_ja.cpp) and puts its pieces (file names, numbers, reasons) into the
// Japanese sentence, so that no message is ever lost for want of a translation: one the
// catalogue lacks is shown as it was composed.
#pragma once

#include <string>

namespace fr::tools {

enum class Language { English, Japanese };

// The user's language: FRCONV_LANG ("ja" or "en") where it is set, else the first of LC_ALL,
// LC_MESSAGES and LANG that is set (Japanese when it begins with "ja"); on Windows, without
// any of them, the user's interface language.
Language UserLanguage();

// A whole message (a line without its line end) in `language`. Where FRCONV_UNTRANSLATED_LOG
// names a file, each message the catalogue lacks is added to it, for the catalogue's tests.
std::string Localized(const std::string& message, Language language);

// The catalogue: an English pattern and its Japanese. In a pattern, {} stands for any text,
// {#} for a number, {*} for a text that is itself a message of the catalogue (pieces are
// taken as short as they can be, so a short pattern of plain words inside {*} could take part
// of a longer phrase: those take {#} where they count something); in the Japanese, {1}, {2}, ...
// place the pieces in the order the English has them ({*} pieces come translated).
struct TextPair {
  const char* english;
  const char* japanese;
};
extern const TextPair JAPANESE_TEXTS[];
extern const size_t JAPANESE_TEXT_COUNT;

}  // namespace fr::tools
