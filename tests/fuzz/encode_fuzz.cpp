// The export, FR file and C header, on arbitrary pictures, options and templates, with files in
// memory and optionally one platform call failing. Every input runs twice: cleanly, where the
// file must be exactly what an encoding written here from the bit layouts gives (and every
// tile walk the processor runs must give the same tile bytes), and with the chosen call failing,
// where a call that the clean run made must end the export with its status, the files as they
// were before, and nothing allocated or open.
//
// Input: a control byte (bit 0 the options source cancels; bit 1 the pixels are taken raw,
// otherwise modulo 17; bit 2 no "format" template; bit 3 earlier files at the destinations;
// bits 4-7 the failing call: 1 host block, 2 create, 3 write, 4 commit, 5 template open,
// 6 template read, 7 template length, else none), the failing call's number, width and height bytes, an options
// byte, 16 colour-table entries (red, green, blue), the pixels top row first, the template.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "csource.h"
#include "encode.h"
#include "frsave_texts.h"
#include "fuzz_input.h"
#include "memory_platform.h"
#include "template_expand.h"

namespace {

using fr::EncodeStatus;
using fr::fuzz::MemoryCall;
using Bytes = std::vector<uint8_t>;

constexpr char DESTINATION[] = "C:\\out\\pic.fr";
constexpr char TEMPLATE[] = "C:\\out\\format";
constexpr char HEADER[] = "C:\\out\\pic.h";

// The host's picture in blocks of exactly their size: the header with its colour table, and
// the bottom-up rows.
struct Picture {
  int32_t width, height;
  std::unique_ptr<uint8_t[]> bitmap;
  std::unique_ptr<uint8_t[]> rows;
  fr::BitmapCell bitmapCell;
  fr::PixelCell pixelCell;
  fr::DPImage image{};
  std::vector<uint8_t> top;  // palette indices, top row first, width * height

  uint32_t Stride() const { return (static_cast<uint32_t>(width) + 3) & ~3u; }
  const fr::RgbQuad& Colour(int i) const {
    return reinterpret_cast<const fr::RgbQuad*>(bitmap.get() + sizeof(fr::BitmapInfoHeader))[i];
  }
  // SamplePixel: 0 beyond the picture.
  uint8_t At(uint32_t x, uint32_t y) const {
    if (x >= static_cast<uint32_t>(width) || y >= static_cast<uint32_t>(height)) return 0;
    return top[size_t{y} * static_cast<uint32_t>(width) + x];
  }
};

int32_t SideFrom(uint8_t b) {
  if (b == 255) return 2041;  // beyond the tile counts
  if (b == 254) return 2040;
  if (b == 253) return -1;
  return b % 72;
}

unsigned ExpectedMode(const fr::SaveOptions& o) {
  switch (o.elementKind) {
    case fr::ElementKind::Char: return 0;
    case fr::ElementKind::Short: return o.transparent ? 2 : 1;
    case fr::ElementKind::Long: break;
  }
  return 4 + (o.packed ? 1 : 0) + (o.transparent ? 2 : 0);
}

// One tile row of eight pixels in the layout of `mode`, leftmost pixel in the highest bits.
void PackRow(unsigned mode, const uint8_t p[8], uint8_t* out) {
  if (mode == 5 || mode == 7) {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>((p[2 * k] & 15) << 4 | (p[2 * k + 1] & 15));
    return;
  }
  const int planes = mode == 0 ? 1 : mode <= 2 ? 2 : 4;
  for (int plane = 0; plane < planes; ++plane) {
    uint8_t byte = 0;
    for (int x = 0; x < 8; ++x) byte = static_cast<uint8_t>(byte | ((p[x] >> plane) & 1) << (7 - x));
    out[plane] = byte;
  }
}

Bytes Tiles(const Picture& picture, unsigned mode) {
  const size_t rowBytes = mode == 0 ? 1 : mode <= 2 ? 2 : 4;
  const uint32_t across = (static_cast<uint32_t>(picture.width) + 7) / 8;
  const uint32_t down = (static_cast<uint32_t>(picture.height) + 7) / 8;
  Bytes tiles;
  for (uint32_t r = 0; r < down; ++r)
    for (uint32_t c = 0; c < across; ++c)
      for (uint32_t y = 0; y < 8; ++y) {
        uint8_t p[8], packed[4];
        for (uint32_t x = 0; x < 8; ++x) p[x] = picture.At(8 * c + x, 8 * r + y);
        PackRow(mode, p, packed);
        tiles.insert(tiles.end(), packed, packed + rowBytes);
      }
  return tiles;
}

Bytes ExpectedFrFile(const Picture& picture, const fr::SaveOptions& options) {
  const unsigned mode = ExpectedMode(options);
  const uint32_t across = (static_cast<uint32_t>(picture.width) + 7) / 8;
  const uint32_t down = (static_cast<uint32_t>(picture.height) + 7) / 8;
  const Bytes tiles = Tiles(picture, mode);
  const bool colour = mode >= 4;
  const uint32_t length = (colour ? 48 : 16) + static_cast<uint32_t>(tiles.size());
  const unsigned units = (length & 0xFFFF) >> 4;
  Bytes file = {'F', 'R', 'B', 'M', static_cast<uint8_t>(units), static_cast<uint8_t>(units >> 8),
                0, 0, static_cast<uint8_t>(across), static_cast<uint8_t>(down),
                static_cast<uint8_t>(mode), 0, 0, 0, 0, 0};
  if (colour) {
    for (int i = 0; i < 16; ++i) {
      const fr::RgbQuad& c = picture.Colour(i);
      const unsigned word = (c.rgbRed >> 4) << 8 | (c.rgbGreen >> 4) << 4 | c.rgbBlue >> 4;
      file.push_back(static_cast<uint8_t>(word));
      file.push_back(static_cast<uint8_t>(word >> 8));
    }
  } else {
    for (int i = 0; i < 4; ++i) {
      const fr::RgbQuad& c = picture.Colour(i);
      const uint8_t level = options.greyChannel == fr::GreyChannel::Red     ? c.rgbRed
                            : options.greyChannel == fr::GreyChannel::Green ? c.rgbGreen
                                                                            : c.rgbBlue;
      file[12 + static_cast<size_t>(i)] = static_cast<uint8_t>(255 - level);
    }
  }
  file.insert(file.end(), tiles.begin(), tiles.end());
  return file;
}

// The header text: the expanded template, one line per tile with a blank line after each tile
// row, and the closing brace.
Bytes ExpectedHeader(const Picture& picture, const fr::SaveOptions& options, const Bytes& templateBytes) {
  const uint32_t across = (static_cast<uint32_t>(picture.width) + 7) / 8;
  const uint32_t down = (static_cast<uint32_t>(picture.height) + 7) / 8;
  static const char* const names[] = {"char", "short", "long"};
  const size_t kind = static_cast<size_t>(options.elementKind);
  const fr::TemplateArgs args{"pic", across, down, names[kind]};
  std::vector<char> opening(fr::TEMPLATE_OUTPUT_LIMIT);
  const size_t read = templateBytes.size() < fr::TEMPLATE_TEXT_LIMIT ? templateBytes.size()
                                                                    : fr::TEMPLATE_TEXT_LIMIT;
  std::vector<char> text(templateBytes.begin(), templateBytes.begin() + static_cast<std::ptrdiff_t>(read));
  text.push_back('\0');
  const size_t openingLength = fr::ExpandTemplate(text.data(), read, args, opening.data(), opening.size());
  std::string out(opening.data(), openingLength);

  // The tile bytes are those of the FR encoding; modes of one element width write the same.
  const unsigned mode = kind == 0 ? 0 : kind == 1 ? 1 : (options.packed ? 5 : 4);
  const Bytes tiles = Tiles(picture, mode);
  const size_t element = size_t{1} << kind;
  const uint8_t* tile = tiles.data();
  for (uint32_t r = 0; r < down; ++r) {
    for (uint32_t c = 0; c < across; ++c) {
      out += '\t';
      for (int row = 0; row < 8; ++row) {
        uint32_t value = 0;
        for (size_t b = element; b-- > 0;) value = value << 8 | tile[b];
        char number[16];
        std::snprintf(number, sizeof number, element == 1 ? "0x%.2X," : element == 2 ? "0x%.4X," : "0x%.8X,", value);
        if (row > 0) out += ' ';
        out += number;
        tile += element;
      }
      out += "\r\n";
    }
    out += "\r\n";
  }
  out += "};\r\n";
  return Bytes(out.begin(), out.end());
}

struct Run {
  EncodeStatus status;
  std::map<std::string, Bytes> files;
  int calls[static_cast<int>(MemoryCall::Count_)];
};

Run Export(Picture& picture, const fr::SaveOptions& chosen, bool cancel,
           const std::map<std::string, Bytes>& files, MemoryCall failing, int nth) {
  fr::fuzz::MemoryPlatform platform;
  platform.files = files;
  if (failing != MemoryCall::Count_) platform.FailNth(failing, nth);

  class Source : public fr::SaveOptionsSource {
   public:
    Source(const fr::SaveOptions& value, bool cancel) : value_(value), cancel_(cancel) {}
    bool Choose(const fr::SaveRequest& request, fr::SaveOptions& options) override {
      FUZZ_CHECK(std::strcmp(request.path, DESTINATION) == 0);
      if (cancel_) return false;
      options = value_;
      return true;
    }

   private:
    fr::SaveOptions value_;
    bool cancel_;
  } source(chosen, cancel);

  // The module's options keep what the last confirmation wrote.
  fr::SaveOptions options{fr::ElementKind::Long, 1, 1, fr::GreyChannel::Blue, 0};
  const EncodeStatus status = fr::EncodeImage(DESTINATION, &picture.image, source, options, platform);
  FUZZ_CHECK(platform.LiveHostBlocks() == 0);
  FUZZ_CHECK(platform.LiveScratch() == 0);
  FUZZ_CHECK(platform.OpenFiles() == 0);
  FUZZ_CHECK(platform.messages.empty());  // the edge shows them, from the status
  Run run{status, platform.files, {}};
  for (int k = 0; k < static_cast<int>(MemoryCall::Count_); ++k)
    run.calls[k] = platform.CallCount(static_cast<MemoryCall>(k));
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fr::fuzz::FuzzInput input(data, size);
  const uint8_t control = input.Byte();
  const int nth = input.Byte() % 8 + 1;
  Picture picture;
  picture.width = SideFrom(input.Byte());
  picture.height = SideFrom(input.Byte());
  // One side at the tile limit is enough; both would make every run take a second.
  if (picture.width >= 2040 && picture.height >= 2040) picture.height = 8;
  const uint8_t optionBits = input.Byte();
  const fr::SaveOptions chosen{static_cast<fr::ElementKind>(optionBits % 3),
                               static_cast<uint8_t>(optionBits >> 2 & 1),
                               static_cast<uint8_t>(optionBits >> 3 & 1),
                               static_cast<fr::GreyChannel>((optionBits >> 4) % 3),
                               static_cast<uint8_t>(optionBits >> 6 & 1)};

  const size_t tableBytes = sizeof(fr::BitmapInfoHeader) + 256 * sizeof(fr::RgbQuad);
  picture.bitmap.reset(new uint8_t[tableBytes]());
  auto* header = reinterpret_cast<fr::BitmapInfoHeader*>(picture.bitmap.get());
  *header = fr::BitmapInfoHeader{40, picture.width, picture.height, 1, 8, 0, 0, 0, 0, 0, 0};
  auto* colours = reinterpret_cast<fr::RgbQuad*>(picture.bitmap.get() + sizeof(fr::BitmapInfoHeader));
  for (int i = 0; i < 16; ++i) {
    colours[i].rgbRed = input.Byte();
    colours[i].rgbGreen = input.Byte();
    colours[i].rgbBlue = input.Byte();
  }
  const bool usable = picture.width > 0 && picture.height > 0;
  const size_t pixelCount = usable ? size_t(picture.width) * size_t(picture.height) : 0;
  const size_t rowBytes = usable ? size_t{picture.Stride()} * size_t(picture.height) : 0;
  picture.rows.reset(new uint8_t[rowBytes]);
  picture.top.resize(pixelCount);
  uint8_t highest = 0;
  for (size_t i = 0; i < pixelCount; ++i) {
    const uint8_t b = input.Byte();
    picture.top[i] = control & 2 ? b : b % 17;
    highest = std::max(highest, picture.top[i]);
  }
  const bool indexTooHigh = highest >= 17;
  if (usable) {
    // The bytes after each row up to the stride are no pixels: fill them with what is refused.
    std::memset(picture.rows.get(), 0xEE, rowBytes);
    for (int32_t y = 0; y < picture.height; ++y)
      std::memcpy(picture.rows.get() + size_t(picture.height - 1 - y) * picture.Stride(),
                  picture.top.data() + size_t(y) * size_t(picture.width), size_t(picture.width));
  }
  picture.bitmapCell = header;
  picture.pixelCell = picture.rows.get();
  picture.image = fr::DPImage{28, 0, 255, 255, 0, &picture.bitmapCell, &picture.pixelCell};
  const Bytes templateBytes = input.Rest();

  std::map<std::string, Bytes> files;
  if (!(control & 4)) files[TEMPLATE] = templateBytes;
  if (control & 8) files[DESTINATION] = files[HEADER] = Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  const bool cancel = control & 1;

  EncodeStatus expected = EncodeStatus::Written;
  if (!usable) expected = EncodeStatus::PictureEmpty;
  else if (picture.width > 2040 || picture.height > 2040) expected = EncodeStatus::PictureTooLarge;
  else if (indexTooHigh) expected = EncodeStatus::IndexTooHigh;
  else if (cancel) expected = EncodeStatus::Cancelled;
  else if (chosen.cSource && (control & 4)) expected = EncodeStatus::TemplateMissing;

  const Run clean = Export(picture, chosen, cancel, files, MemoryCall::Count_, 0);
  FUZZ_CHECK(clean.status == expected);
  std::map<std::string, Bytes> after = files;
  if (expected == EncodeStatus::Written) {
    if (chosen.cSource)
      after[HEADER] = ExpectedHeader(picture, chosen, templateBytes);
    else
      after[DESTINATION] = ExpectedFrFile(picture, chosen);
  }
  FUZZ_CHECK(clean.files == after);
  if (expected == EncodeStatus::Written) {
    // Every tile walk the processor runs, each taken by name, gives the same tile bytes.
    const unsigned mode = ExpectedMode(chosen);
    const Bytes tiles = Tiles(picture, mode);
    const size_t workBytes = size_t{(static_cast<uint32_t>(picture.width) + 7) & ~7u} *
                             ((static_cast<uint32_t>(picture.height) + 7) & ~7u) / 2;
    for (const fr::WalkPath path : fr::ALL_WALK_PATHS) {
      if (!fr::ProcessorRuns(path)) continue;  // it would run as Words, already checked
      const std::unique_ptr<uint8_t[]> work(new uint8_t[workBytes]());
      FUZZ_CHECK(fr::EncodeTilesBy(path, picture.image, static_cast<fr::FrMode>(mode), highest,
                                   work.get()) == tiles.size());
      FUZZ_CHECK(std::memcmp(work.get(), tiles.data(), tiles.size()) == 0);
    }
  }
  if (expected != EncodeStatus::Written && expected != EncodeStatus::TemplateMissing)
    FUZZ_CHECK(clean.calls[static_cast<int>(MemoryCall::AllocHostBlock)] == 0);
  const char* message = fr::MessageFor(clean.status);
  FUZZ_CHECK((message == nullptr) ==
             (clean.status == EncodeStatus::Written || clean.status == EncodeStatus::Cancelled));

  // The same export with one of the calls it made failing.
  struct Fault {
    MemoryCall call;
    EncodeStatus status;
  };
  static const Fault faults[] = {
      {MemoryCall::AllocHostBlock, EncodeStatus::NoWorkMemory},
      {MemoryCall::CreateBeside, EncodeStatus::CannotWrite},
      {MemoryCall::Write, EncodeStatus::CannotWrite},
      {MemoryCall::Commit, EncodeStatus::CannotWrite},
      {MemoryCall::OpenRead, EncodeStatus::TemplateMissing},
      {MemoryCall::Read, EncodeStatus::TemplateMissing},
      {MemoryCall::Length, EncodeStatus::TemplateMissing},
  };
  const unsigned choice = control >> 4;
  if (choice == 0 || choice > sizeof faults / sizeof faults[0]) return 0;
  const Fault& fault = faults[choice - 1];
  const Run failed = Export(picture, chosen, cancel, files, fault.call, nth);
  // A call the clean run did not make cannot fail; nor can a read of an empty template, which
  // loses nothing.
  const bool harmless = fault.call == MemoryCall::Read && templateBytes.empty();
  if (nth > clean.calls[static_cast<int>(fault.call)] || harmless) {
    FUZZ_CHECK(failed.status == clean.status && failed.files == clean.files);
    return 0;
  }
  FUZZ_CHECK(failed.status == fault.status);
  FUZZ_CHECK(failed.files == files);
  FUZZ_CHECK(fr::MessageFor(failed.status) != nullptr);
  return 0;
}
