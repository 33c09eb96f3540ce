// The import's remarks on arbitrary paths and headers. The broken-file remark is the fixed
// text around the path with each backslash character doubled (the second byte of a double-byte
// character is no backslash); a path too long for the 1024-byte buffer is cut after its last
// whole character that fits. The fixed text is learnt from the remark itself, so that the
// check holds for the texts in any encoding.
//
// Input: tilesAcross, tilesDown and the mode code for the load remark, then the path.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "load_remarks.h"

namespace {

bool LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The path as the mascot should see it, one entry per whole character.
std::vector<std::string> EscapedCharacters(const std::string& path) {
  std::vector<std::string> characters;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (LeadByte(c) && i + 1 < path.size()) {
      characters.push_back(path.substr(i, 2));
      ++i;
    } else {
      characters.push_back(c == '\\' ? "\\\\" : std::string(1, static_cast<char>(c)));
    }
  }
  return characters;
}

std::string Compose(const std::string& path) {
  fr::RemarkBuffer out;
  std::memset(out, 0x7F, sizeof out);
  fr::ComposeBrokenFileRemark(path.c_str(), out);
  const void* end = std::memchr(out, '\0', sizeof out);
  FUZZ_CHECK(end != nullptr);
  return std::string(out, static_cast<size_t>(static_cast<const char*>(end) - out));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fr::fuzz::FuzzInput input(data, size);
  const uint8_t across = input.Byte(), down = input.Byte(), mode = input.Byte();
  const std::string path = input.Text(4096);

  fr::RemarkBuffer load;
  std::memset(load, 0x7F, sizeof load);
  const bool isMode = mode <= 7 && mode != 3;
  FUZZ_CHECK(fr::ComposeLoadRemark(across, down, static_cast<fr::FrMode>(mode), load) == isMode);
  const size_t loadLength = strnlen(load, sizeof load);
  FUZZ_CHECK(loadLength < sizeof load);
  FUZZ_CHECK((loadLength > 0) == isMode);

  // The fixed text: what stands around an empty path and around the single letter A.
  const std::string empty = Compose("");
  const std::string withA = Compose("A");
  FUZZ_CHECK(withA.size() == empty.size() + 1);
  size_t slot = 0;
  while (slot < empty.size() && empty[slot] == withA[slot]) ++slot;
  FUZZ_CHECK(withA[slot] == 'A');
  const std::string before = empty.substr(0, slot), after = empty.substr(slot);
  FUZZ_CHECK(withA == before + "A" + after);

  const std::string remark = Compose(path);
  FUZZ_CHECK(remark.size() < fr::REMARK_BUFFER_SIZE);
  FUZZ_CHECK(remark.compare(0, before.size(), before) == 0);
  FUZZ_CHECK(remark.size() >= before.size() + after.size());
  FUZZ_CHECK(remark.compare(remark.size() - after.size(), after.size(), after) == 0);
  const std::string shown = remark.substr(before.size(), remark.size() - before.size() - after.size());

  // Whole characters from the start, as many as fit the buffer with its terminator.
  const size_t room = fr::REMARK_BUFFER_SIZE - 1 - before.size() - after.size();
  std::string expected;
  for (const std::string& character : EscapedCharacters(path)) {
    if (expected.size() + character.size() > room) break;
    expected += character;
  }
  FUZZ_CHECK(shown == expected);
  return 0;
}
