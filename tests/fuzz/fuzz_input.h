// Splits one fuzz input into the values a target needs. Reading past the end yields zeros, so
// every input, however short, is a valid one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fr::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  uint32_t Long() { return Word() | static_cast<uint32_t>(Word()) << 16; }
  // Up to `count` bytes, fewer at the end of the input.
  std::vector<uint8_t> Bytes(size_t count) {
    if (count > size_ - at_) count = size_ - at_;
    std::vector<uint8_t> bytes(data_ + at_, data_ + at_ + count);
    at_ += count;
    return bytes;
  }
  // A text of up to `limit` bytes: it ends at a zero byte (which is consumed) or at the limit.
  std::string Text(size_t limit) {
    std::string text;
    while (at_ < size_ && text.size() < limit) {
      const char c = static_cast<char>(data_[at_++]);
      if (c == '\0') break;
      text.push_back(c);
    }
    return text;
  }
  std::vector<uint8_t> Rest() { return Bytes(size_ - at_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The input in a block of exactly its size, so that the sanitizer sees every read past its
// end. An empty input is no block at all, a null pointer with size 0, as real callers may
// hand over an empty file.
class OwnedInput {
 public:
  OwnedInput(const uint8_t* data, size_t size)
      : bytes_(size > 0 ? new uint8_t[size] : nullptr), size_(size) {
    if (size > 0) std::memcpy(bytes_.get(), data, size);
  }
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_;
};

// A broken invariant: says which, then aborts so that libFuzzer (or the replay) reports it.
[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
  std::abort();
}

// A copy of `text` with its terminator in a block of exactly that size, so that the sanitizer
// sees every read past the terminator.
inline std::unique_ptr<char[]> ExactCopy(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace fr::fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::fr::fuzz::Fail(#condition, __FILE__, __LINE__))
