/*
 * Turns pictures into tiles, palettes and tile maps for one target, and turns such data back into
 * pixels. MakeScreen runs a Maker once: it cuts the pictures into 8 x 8 cells, takes their
 * palettes as given or packs the cells' colours into new ones, drops repeated tiles if asked, then
 * writes the maps. The steps share arrays indexed by cell number, so their order is fixed, and a
 * step that fails stores a status and a text in the result and ends the run. The byte functions
 * serialise a finished result; RenderScreen reads the same bytes, with RenderInputOf joining the
 * two.
 */
#include "screen.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace fr::screen {
namespace {

// ---- colour sets -----------------------------------------------------------------------

constexpr unsigned MAX_COLOURS = 256;

// A colour's place in a table of every 12-bit colour, transparency after them.
constexpr size_t TRANSPARENT_SLOT = 4096;
// Bits above the twelve of a colour are dropped, so two colour words that differ only there share
// a slot and later an id. TRANSPARENT_PIXEL is tested first, on the whole word, and gets slot
// 4096, just after 0xFFF.
constexpr size_t SlotOf(uint16_t colour) {
  return colour == TRANSPARENT_PIXEL ? TRANSPARENT_SLOT : size_t(colour & 0xFFF);
}

// A set of colour ids below 256, one bit each: id 70 is bit 6 of bits[1], as 70 >> 6 is 1 and 70 &
// 63 is 6. Ids are not checked, so a caller must stay below MAX_COLOURS.
struct ColourSet {
  uint64_t bits[4] = {};
  void Add(unsigned id) { bits[id >> 6] |= uint64_t{1} << (id & 63); }
  void Remove(unsigned id) { bits[id >> 6] &= ~(uint64_t{1} << (id & 63)); }
  bool Has(unsigned id) const { return (bits[id >> 6] >> (id & 63) & 1) != 0; }
  unsigned Count() const {
    return unsigned(std::popcount(bits[0]) + std::popcount(bits[1]) + std::popcount(bits[2]) +
                    std::popcount(bits[3]));
  }
  unsigned CountWith(const ColourSet& other) const {
    unsigned n = 0;
    for (int k = 0; k < 4; ++k) n += unsigned(std::popcount(bits[k] | other.bits[k]));
    return n;
  }
  // True when no bit is set here that the other lacks. An empty set lies within every other, so a
  // cell of nothing but backdrop or transparency fits any palette of the right kind.
  bool Within(const ColourSet& other) const {
    for (int k = 0; k < 4; ++k)
      if ((bits[k] & ~other.bits[k]) != 0) return false;
    return true;
  }
  void Merge(const ColourSet& other) {
    for (int k = 0; k < 4; ++k) bits[k] |= other.bits[k];
  }
  bool operator==(const ColourSet&) const = default;
};

// Spreads the input bits over the whole word, because TileIndex picks its slot from the low bits
// alone. The shifts bring high bits down, which a multiplication by itself cannot do.
uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 33);
}

struct SetHash {
  size_t operator()(const ColourSet& s) const {
    return size_t(Mix(s.bits[0] ^ Mix(s.bits[1] ^ Mix(s.bits[2] ^ Mix(s.bits[3])))));
  }
};

// ---- tiles as four words ---------------------------------------------------------------

// Row r in bits 32 (r & 1) up of word r / 2, pixel x in the four bits from 4 x.
struct Compact {
  uint64_t w[4];
  bool operator==(const Compact&) const = default;
};

uint64_t HashOf(const Compact& c) {
  return Mix(c.w[0] * 0x9E3779B97F4A7C15ull + c.w[1] * 0xC2B2AE3D27D4EB4Full +
             c.w[2] * 0x165667B19E3779F9ull + (c.w[3] ^ c.w[3] >> 29) * 0x27D4EB2F165667C5ull);
}

// Each row's eight nibbles in reverse order.
uint64_t MirrorRows(uint64_t w) {
  // The nibbles swap inside each byte, then the bytes reverse, which turns a row 0x76543210 into
  // 0x01234567. Reversing all eight bytes also exchanges the word's two rows, so the last line
  // puts them back.
  w = (w >> 4 & 0x0F0F0F0F0F0F0F0Full) | (w & 0x0F0F0F0F0F0F0F0Full) << 4;
  w = __builtin_bswap64(w);
  return w >> 32 | w << 32;
}
uint64_t SwapRows(uint64_t w) { return w >> 32 | w << 32; }

Compact FlipH(const Compact& c) {
  return {{MirrorRows(c.w[0]), MirrorRows(c.w[1]), MirrorRows(c.w[2]), MirrorRows(c.w[3])}};
}
// Word 3 holds rows 6 and 7; with its halves exchanged it gives rows 7 and 6, the new rows 0 and
// 1. Both the words and the halves must change places, or the rows of each pair would end up in
// the wrong order.
Compact FlipV(const Compact& c) {
  return {{SwapRows(c.w[3]), SwapRows(c.w[2]), SwapRows(c.w[1]), SwapRows(c.w[0])}};
}

// Pixel i goes to nibble i & 15 of word i >> 4: pixel 17, in row 2 at x 1, lands in bits 4 to 7 of
// w[1]. Only the low four bits of a pixel are kept, so a larger value cannot spill into its
// neighbour but does not survive the way back through PixelsOf.
Compact CompactOf(const TilePixels& tile) {
  Compact c{};
  for (int i = 0; i < 64; ++i) c.w[i >> 4] |= uint64_t(tile.pixels[i] & 0xF) << (4 * (i & 15));
  return c;
}
TilePixels PixelsOf(const Compact& c) {
  TilePixels tile{};
  for (int i = 0; i < 64; ++i) tile.pixels[i] = uint8_t(c.w[i >> 4] >> (4 * (i & 15)) & 0xF);
  return tile;
}

// The kept tiles by content: open addressing over their hashes, never a pairwise comparison.
class TileIndex {
 public:
  // The size is a power of two so that hash & mask_ can stand for a remainder, and at least twice
  // the capacity: 100 tiles get 256 slots, 1024 get 2048.
  explicit TileIndex(size_t capacity) {
    size_t size = 64;
    while (size < capacity * 2) size <<= 1;
    slots_.assign(size, Slot{0, EMPTY});
    mask_ = size - 1;
  }
  // The index of a kept tile equal to `c`, or -1.
  int32_t Find(const Compact& c, uint64_t hash, const std::vector<Compact>& kept) const {
    // Linear probing from the hash's own slot. The loop needs no count because it ends at the
    // first empty slot, and Insert keeps at least half of them empty. No entry is ever removed, so
    // an empty slot proves that the tile is not further on.
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.tile == EMPTY) return -1;
      if (slot.hash == hash && kept[size_t(slot.tile)] == c) return slot.tile;
    }
  }
  // Adds without looking for an equal tile; the callers try Find first. The count rises before the
  // test, so the table doubles before it would be more than half full: the 1025th tile turns 2048
  // slots into 4096.
  void Insert(uint64_t hash, int32_t tile) {
    if (++used_ * 2 > slots_.size()) Grow();
    Place(hash, tile);
  }

 private:
  static constexpr int32_t EMPTY = -1;
  struct Slot {
    uint64_t hash;
    int32_t tile;
  };
  void Place(uint64_t hash, int32_t tile) {
    size_t i = hash & mask_;
    while (slots_[i].tile != EMPTY) i = (i + 1) & mask_;
    slots_[i] = Slot{hash, tile};
  }
  // The stored hashes are enough to place the entries anew, without the tiles. Each must be placed
  // again, since the wider mask can send it to another slot. used_ stays as it is, because Insert
  // has already counted the newcomer.
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, Slot{0, EMPTY});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old)
      if (slot.tile != EMPTY) Place(slot.hash, slot.tile);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t used_ = 0;
};

std::string ColourName(Target target, uint16_t colour) {
  if (colour == TRANSPARENT_PIXEL) return "transparent";
  char text[16];
  if (RulesOf(target).mono)
    std::snprintf(text, sizeof text, "shade %u", unsigned(colour));
  else
    std::snprintf(text, sizeof text, "#%02X%02X%02X", FrColourComponent(colour, 8),
                  FrColourComponent(colour, 4), FrColourComponent(colour, 0));
  return text;
}

std::string CellName(const std::vector<ScreenPicture>& pictures, const Misfit& m) {
  std::string text = "cell " + std::to_string(m.cellX) + "," + std::to_string(m.cellY) +
                     " (pixels " + std::to_string(m.cellX * 8) + "," + std::to_string(m.cellY * 8) +
                     ")";
  if (pictures.size() > 1) text = "picture " + std::to_string(m.picture + 1) + " " + text;
  return text;
}

constexpr size_t MISFITS_LISTED = 8;

// ---- the making ------------------------------------------------------------------------

struct Cell {
  uint32_t picture;
  int32_t x, y;
};

// Good for one Run only: cells_, colourOf_ and the result's lists are appended to and not cleared
// first. It holds references, so the pictures, options and result must outlive it.
class Maker {
 public:
  Maker(const std::vector<ScreenPicture>& pictures, const ScreenOptions& options,
        ScreenResult& result)
      : pictures_(pictures), options_(options), rules_(RulesOf(options.target)), r_(result) {}

  void Run();

 private:
  bool CheckSizes();
  bool Given() const;
  bool TakeGiven();
  bool GatherColours();
  bool PackPalettes();
  void FillPalettes();
  bool Deduplicate();
  void WriteMaps();
  void Refuse(ScreenStatus status, std::string text) {
    r_.status = status;
    r_.refusal = std::move(text);
  }
  unsigned EntriesOf() const { return EntriesPerPalette(options_.target); }
  bool TransparentSlot(unsigned slot) const { return EntryZeroTransparent(options_.target, slot); }
  // How many colours a palette takes besides an entry 0 that is spoken for: 15 at 4 bits, where
  // that entry is the backdrop; otherwise 3 in a slot whose entry 0 is transparent and 4 in any
  // other.
  unsigned CapacityOf(unsigned slot) const {
    return rules_.bitsPerPixel == 4 ? 15 : TransparentSlot(slot) ? 3 : 4;
  }

  const std::vector<ScreenPicture>& pictures_;
  const ScreenOptions& options_;
  const TargetRules& rules_;
  ScreenResult& r_;

  std::vector<Cell> cells_;
  std::vector<uint8_t> cellIds_;  // 64 per cell: colour ids, or palette entries when given
  // Filled by TakeGiven alone. Deduplicate takes a non-empty one as the sign that the palettes
  // were given and that cellIds_ holds entries, not colour ids.
  std::vector<uint8_t> cellPalette_;
  std::vector<uint16_t> colourOf_;  // id -> colour
  int transparentId_ = -1;
  int backdropId_ = -1;  // 4-bit: the id that entry 0 stands for besides transparency
  // Packing
  std::vector<ColourSet> cellSet_;
  std::vector<bool> cellTransparent_;
  std::vector<uint32_t> cellGroup_;
  std::vector<ColourSet> paletteSet_;  // by slot
  std::vector<bool> slotUsed_;
  uint8_t entryOf_[PALETTES][MAX_COLOURS];
  std::vector<std::vector<uint8_t>> groupCandidates_;  // slots, the packed one first
  // Deduplication
  std::vector<uint16_t> cellEntry_;
};

bool Maker::CheckSizes() {
  if (pictures_.empty()) {
    Refuse(ScreenStatus::NoPicture, "no picture given");
    return false;
  }
  for (size_t p = 0; p < pictures_.size(); ++p) {
    const ScreenPicture& picture = pictures_[p];
    if (picture.width <= 0 || picture.height <= 0 || picture.width % 8 != 0 ||
        picture.height % 8 != 0) {
      // What to do: the size in whole cells around it, or within it where there is one.
      const auto size = [](int64_t w, int64_t h) {
        return std::to_string(w) + " x " + std::to_string(h);
      };
      // A size of 20 x 13 gets the advice 24 x 16, or a crop to 16 x 8. Negative sizes count as 0
      // here and the padded size is at least 8, so the advice is never an empty picture; a crop is
      // offered only when a whole cell fits.
      const int64_t w = std::max(picture.width, 0), h = std::max(picture.height, 0);
      const int64_t padW = (w + 7) / 8 * 8, padH = (h + 7) / 8 * 8;
      std::string advice =
          ": draw it " + size(std::max<int64_t>(padW, 8), std::max<int64_t>(padH, 8));
      if (w >= 8 && h >= 8) advice += " (or crop it to " + size(w / 8 * 8, h / 8 * 8) + ")";
      const std::string which =
          pictures_.size() > 1 ? "picture " + std::to_string(p + 1) + " is " : "the picture is ";
      Refuse(ScreenStatus::NotWholeCells,
             which + size(picture.width, picture.height) +
                 " pixels; a screen is made of whole 8 x 8 cells" + advice);
      return false;
    }
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    // Empty pixels mean that the picture comes as indices into indexColours. Later steps index
    // these vectors without a check, so their lengths must match the size here.
    const bool byIndex = picture.pixels.empty();
    if (byIndex ? picture.indices.size() != pixels || picture.indexColours.empty()
                : picture.pixels.size() != pixels) {
      Refuse(ScreenStatus::NoPicture, "internal error: a picture's pixels are not its size");
      return false;
    }
  }
  // The order is by picture, then row, then column. WriteMaps walks cellEntry_ in this order with
  // a running number, so both must change together.
  for (uint32_t p = 0; p < pictures_.size(); ++p)
    for (int32_t y = 0; y < pictures_[p].height / 8; ++y)
      for (int32_t x = 0; x < pictures_[p].width / 8; ++x) cells_.push_back(Cell{p, x, y});
  r_.cellsIn = cells_.size();
  return true;
}

// Whether every picture's indices say each cell's palette, with one table for them all.
bool Maker::Given() const {
  // The palette is the part of an index above the entry bits: at 4 bits, 0x25 is entry 5 of
  // palette 2. An empty table fails at the first pixel, since every index lies beyond it. Pictures
  // that fail here are not refused; Run sends them through GatherColours instead.
  const unsigned shift = rules_.bitsPerPixel;
  for (const ScreenPicture& picture : pictures_) {
    if (picture.indices.empty() || picture.table != pictures_[0].table) return false;
    // As the palette pictures of render are: whole palettes.
    if (picture.table.size() > PALETTES * EntriesOf() || picture.table.size() % EntriesOf() != 0)
      return false;
    for (int32_t cy = 0; cy < picture.height / 8; ++cy)
      for (int32_t cx = 0; cx < picture.width / 8; ++cx) {
        const unsigned palette = picture.indices[size_t(cy * 8) * size_t(picture.width) + size_t(cx * 8)] >> shift;
        if (palette < options_.paletteBase) return false;
        for (int y = 0; y < 8; ++y) {
          const uint8_t* row = &picture.indices[size_t(cy * 8 + y) * size_t(picture.width) + size_t(cx * 8)];
          for (int x = 0; x < 8; ++x)
            if (unsigned(row[x] >> shift) != palette || row[x] >= picture.table.size()) return false;
        }
      }
  }
  return true;
}

bool Maker::TakeGiven() {
  const unsigned n = EntriesOf();
  const std::vector<uint16_t>& table = pictures_[0].table;
  cellIds_.resize(cells_.size() * 64);
  cellPalette_.resize(cells_.size());
  // One past the highest palette in use. Palettes between the first and this one are written out
  // even if no cell names them, so that the output stays one unbroken run.
  unsigned end = options_.paletteBase + 1;
  for (size_t c = 0; c < cells_.size(); ++c) {
    const ScreenPicture& picture = pictures_[cells_[c].picture];
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint8_t index = picture.indices[size_t(cells_[c].y * 8 + y) * size_t(picture.width) +
                                              size_t(cells_[c].x * 8 + x)];
        cellIds_[c * 64 + size_t(y * 8 + x)] = uint8_t(index & (n - 1));
        cellPalette_[c] = uint8_t(index / n);
      }
    end = std::max(end, cellPalette_[c] + 1u);
  }
  r_.paletteFirst = options_.paletteBase;
  r_.paletteEnd = end;
  std::vector<uint16_t> shades;
  for (unsigned p = r_.paletteFirst; p < end; ++p)
    for (unsigned e = 0; e < n; ++e) {
      const size_t index = size_t(p) * n + e;
      const uint16_t value = index < table.size() ? table[index] : 0;
      if (rules_.mono) {
        if (std::find(shades.begin(), shades.end(), value) == shades.end()) shades.push_back(value);
      } else {
        r_.words[p][e] = value;
      }
    }
  std::vector<bool> used(PALETTES, false);
  for (uint8_t p : cellPalette_) used[p] = true;
  for (bool u : used) r_.palettesUsed += u;
  if (rules_.mono) {
    std::sort(shades.begin(), shades.end());
    if (shades.size() > SHADE_TABLE_ENTRIES) {
      std::string text = "the palettes use ";
      text += std::to_string(shades.size());
      text += " shades (";
      for (size_t k = 0; k < shades.size(); ++k) {
        if (k > 0) text += ' ';
        text += std::to_string(shades[k]);
      }
      text += "); the shade table holds 8";
      Refuse(ScreenStatus::TooManyShades, text);
      return false;
    }
    // The sorted shades become the table, and each entry becomes its shade's place in it: a single
    // palette of 0, 4, 15, 4 gives the table 0, 4, 15 and the indices 0, 1, 2, 1.
    for (size_t k = 0; k < shades.size(); ++k) r_.shadeTable[k] = uint8_t(shades[k]);
    for (unsigned p = r_.paletteFirst; p < end; ++p)
      for (unsigned e = 0; e < n; ++e) {
        const size_t index = size_t(p) * n + e;
        const uint16_t value = index < table.size() ? table[index] : 0;
        r_.shadeIndex[p][e] =
            uint8_t(std::find(shades.begin(), shades.end(), value) - shades.begin());
      }
  } else if (rules_.bitsPerPixel == 4) {
    r_.backdrop = r_.words[r_.paletteFirst][0];
  }
  return true;
}

bool Maker::GatherColours() {
  // Ids in the order of the colours (transparency last), so that the same colours make the
  // same palettes whatever the order of the cells.
  std::vector<int16_t> idOf(TRANSPARENT_SLOT + 1, -1);  // colour slot -> id
  for (const ScreenPicture& picture : pictures_) {
    if (picture.pixels.empty()) {
      // The colours of the entries that the pixels use: an entry no pixel uses is no colour of
      // the picture, whatever it holds.
      bool used[256] = {};
      for (uint8_t index : picture.indices) used[index] = true;
      for (size_t e = 0; e < 256; ++e) {
        if (!used[e]) continue;
        if (e >= picture.indexColours.size()) {
          Refuse(ScreenStatus::NoPicture, "internal error: an index beyond the colours");
          return false;
        }
        idOf[SlotOf(picture.indexColours[e])] = 0;
      }
      continue;
    }
    for (uint16_t colour : picture.pixels) idOf[SlotOf(colour)] = 0;
  }
  // The passes above only marked slots with 0; this one numbers the marked ones upwards, so 0x00F,
  // 0x0F0 and transparency get ids 0, 1 and 2. The limit keeps ids within the uint8_t of cellIds_
  // and the 256 bits of a ColourSet.
  for (size_t slot = 0; slot < idOf.size(); ++slot) {
    if (idOf[slot] < 0) continue;
    if (colourOf_.size() == MAX_COLOURS) {
      Refuse(ScreenStatus::TooManyColours,
             "the pictures use more than 256 colours; 16 palettes hold at most " +
                 std::string(rules_.bitsPerPixel == 4 ? "241 (15 each and the backdrop)" : "64"));
      return false;
    }
    idOf[slot] = int16_t(colourOf_.size());
    colourOf_.push_back(slot == TRANSPARENT_SLOT ? TRANSPARENT_PIXEL : uint16_t(slot));
    if (slot == TRANSPARENT_SLOT) transparentId_ = idOf[slot];
  }
  cellIds_.resize(cells_.size() * 64);
  cellSet_.resize(cells_.size());
  cellTransparent_.assign(cells_.size(), false);
  std::vector<uint32_t> cellsWith(colourOf_.size(), 0);  // id -> cells using it
  std::vector<uint8_t> idOfIndex(256, 0);
  uint32_t lastPicture = UINT32_MAX;
  for (size_t c = 0; c < cells_.size(); ++c) {
    const ScreenPicture& picture = pictures_[cells_[c].picture];
    if (cells_[c].picture != lastPicture && picture.pixels.empty()) {
      // Entries that no pixel uses have no id; nothing reads theirs.
      for (size_t e = 0; e < picture.indexColours.size() && e < 256; ++e)
        idOfIndex[e] = uint8_t(idOf[SlotOf(picture.indexColours[e])]);
    }
    lastPicture = cells_[c].picture;
    ColourSet set;
    uint8_t* ids = &cellIds_[c * 64];
    const size_t first = size_t(cells_[c].y * 8) * size_t(picture.width) + size_t(cells_[c].x * 8);
    for (int y = 0; y < 8; ++y) {
      const size_t at = first + size_t(y) * size_t(picture.width);
      if (picture.pixels.empty()) {
        const uint8_t* row = &picture.indices[at];
        for (int x = 0; x < 8; ++x) ids[y * 8 + x] = idOfIndex[row[x]];
      } else {
        const uint16_t* row = &picture.pixels[at];
        for (int x = 0; x < 8; ++x)
          ids[y * 8 + x] = uint8_t(idOf[SlotOf(row[x])]);
      }
    }
    for (int i = 0; i < 64; ++i) set.Add(ids[i]);
    // Counts cells, not pixels: bits &= bits - 1 clears the lowest set bit, so each id in the cell
    // adds one to cellsWith however many pixels have it.
    for (int k = 0; k < 4; ++k)
      for (uint64_t bits = set.bits[k]; bits != 0; bits &= bits - 1)
        ++cellsWith[size_t(k * 64 + std::countr_zero(bits))];
    cellSet_[c] = set;
  }

  if (rules_.mono) {
    std::vector<uint16_t> shades;
    for (uint16_t colour : colourOf_)
      if (colour != TRANSPARENT_PIXEL) shades.push_back(colour);
    std::sort(shades.begin(), shades.end());
    if (shades.size() > SHADE_TABLE_ENTRIES) {
      std::string text = "the pictures use " + std::to_string(shades.size()) + " shades; the shade table holds 8:";
      for (uint16_t shade : shades) {
        const unsigned id = unsigned(idOf[shade]);
        // The search needs no end test, as an id exists only because some pixel, and so some cell,
        // has the colour.
        size_t first = 0;
        while (!cellSet_[first].Has(id)) ++first;
        Misfit m{cells_[first].picture, cells_[first].x, cells_[first].y, {shade}};
        text += "\n  shade " + std::to_string(shade) + ": " + std::to_string(cellsWith[id]) +
                (cellsWith[id] == 1 ? " cell, " : " cells, the first ") + CellName(pictures_, m);
        r_.misfits.push_back(m);
      }
      Refuse(ScreenStatus::TooManyShades, text);
      return false;
    }
  }

  // Entry 0 of the 4-bit targets: transparency where there is some, else the colour given or
  // the one that the most cells use.
  if (rules_.bitsPerPixel == 4) {
    // A given colour that no pixel has leaves backdropId_ at -1 and still becomes entry 0. With
    // transparency present and no colour given, r_.backdrop is left as it was.
    if (options_.backdrop >= 0) {
      const size_t slot = size_t(options_.backdrop & 0xFFF);
      backdropId_ = idOf[slot];
      r_.backdrop = uint16_t(slot);
    } else if (transparentId_ < 0) {
      // Ties go to the lower id, and so to the lower colour: counts of 5, 9 and 9 choose id 1.
      // Making the commonest colour entry 0 takes it out of the most cell sets, which leaves the
      // packing less to fit.
      unsigned best = 0;
      for (unsigned id = 1; id < colourOf_.size(); ++id)
        if (cellsWith[id] > cellsWith[best]) best = id;
      backdropId_ = int(best);
      r_.backdrop = colourOf_[best];
    }
    r_.backdropTransparent = transparentId_ >= 0;
    // Entry 0 of each 4-bit palette stands for both, so neither may take up one of the 15 places.
    for (ColourSet& set : cellSet_) {
      if (backdropId_ >= 0) set.Remove(unsigned(backdropId_));
      if (transparentId_ >= 0) set.Remove(unsigned(transparentId_));
    }
  } else if (transparentId_ >= 0) {
    // Here entry 0 is transparent in some slots and a colour in others. The need for transparency
    // moves from the set to a flag, since it restricts the choice of slot and takes none of the
    // counted colour places.
    for (size_t c = 0; c < cells_.size(); ++c) {
      cellTransparent_[c] = cellSet_[c].Has(unsigned(transparentId_));
      cellSet_[c].Remove(unsigned(transparentId_));
    }
  }
  return true;
}

bool Maker::PackPalettes() {
  // The distinct needs, largest first: those that fit anywhere come last.
  struct Group {
    ColourSet set;
    bool transparent;
    unsigned count;
    uint32_t firstCell;
    int slot = -1;
  };
  std::vector<Group> groups;
  std::unordered_map<ColourSet, uint32_t, SetHash> opaqueGroups, transparentGroups;
  cellGroup_.resize(cells_.size());
  // Cells with the same colours and the same need of transparency share one group, so the search
  // below runs once per distinct need. try_emplace is offered the index that a new group will
  // have; a need already known keeps its own.
  for (size_t c = 0; c < cells_.size(); ++c) {
    auto& table = cellTransparent_[c] ? transparentGroups : opaqueGroups;
    const auto [it, added] = table.try_emplace(cellSet_[c], uint32_t(groups.size()));
    if (added) groups.push_back(Group{cellSet_[c], cellTransparent_[c], cellSet_[c].Count(), uint32_t(c)});
    cellGroup_[c] = it->second;
  }
  std::vector<uint32_t> order(groups.size());
  for (uint32_t g = 0; g < order.size(); ++g) order[g] = g;
  // The stable sort leaves equal needs in the order of their first cells, so the same pictures
  // pack the same way each time. At equal counts the transparent needs go first, as they can use
  // only transparent slots while opaque ones may use either kind.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (groups[a].count != groups[b].count) return groups[a].count > groups[b].count;
    return groups[a].transparent && !groups[b].transparent;
  });

  paletteSet_.assign(PALETTES, ColourSet{});
  slotUsed_.assign(PALETTES, false);
  const unsigned limit = std::min(options_.paletteLimit, PALETTES);
  unsigned opened = 0;
  std::vector<uint32_t> misfitGroups;
  for (uint32_t g : order) {
    Group& group = groups[g];
    int best = -1;
    unsigned bestAdded = 0;
    // Picks the open palette that grows least; at a tie the lowest slot stays. With four places,
    // {1, 2, 3} joins {1, 2, 5}, which gains one colour, rather than {3, 6}, which would gain two.
    // A need already within a palette adds 0.
    for (unsigned slot = options_.paletteBase; slot < PALETTES; ++slot) {
      if (!slotUsed_[slot]) continue;
      if (group.transparent && !TransparentSlot(slot)) continue;
      if (group.set.CountWith(paletteSet_[slot]) > CapacityOf(slot)) continue;
      const unsigned added = group.set.CountWith(paletteSet_[slot]) - paletteSet_[slot].Count();
      if (best < 0 || added < bestAdded) {
        best = int(slot);
        bestAdded = added;
      }
    }
    if (best < 0 && int(opened) < int(limit)) {
      // A new palette: of the kind the cell needs, an opaque one where either serves. It opens
      // only for cells that fit none before it, and palettes only grow, so no two ever fit
      // together later.
      for (int pass = 0; pass < 2 && best < 0; ++pass)
        for (unsigned slot = options_.paletteBase; slot < PALETTES; ++slot) {
          if (slotUsed_[slot]) continue;
          const bool transparentSlot = TransparentSlot(slot);
          // Pass 0 wants a slot of exactly the needed kind. Pass 1 admits transparent slots to an
          // opaque need, which must then have at most 3 colours; for a transparent need it looks
          // at the same slots again. At 4 bits the kind does not matter.
          if (rules_.bitsPerPixel == 2 && transparentSlot != (group.transparent || pass == 1))
            continue;
          if (group.count > CapacityOf(slot)) continue;
          best = int(slot);
          slotUsed_[slot] = true;
          ++opened;
          break;
        }
    }
    // Packing goes on after a misfit, so that the refusal can report every cell without a palette.
    if (best < 0) {
      misfitGroups.push_back(g);
      continue;
    }
    paletteSet_[size_t(best)].Merge(group.set);
    group.slot = best;
  }

  if (!misfitGroups.empty()) {
    std::vector<bool> misfit(groups.size(), false);
    for (uint32_t g : misfitGroups) misfit[g] = true;
    size_t count = 0;
    std::string list;
    for (size_t c = 0; c < cells_.size(); ++c) {
      if (!misfit[cellGroup_[c]]) continue;
      Misfit m{cells_[c].picture, cells_[c].x, cells_[c].y, {}};
      // Colours come in id order, with transparency last. At 4 bits the backdrop is not listed,
      // having left the sets in GatherColours.
      for (unsigned id = 0; id < colourOf_.size(); ++id)
        if (cellSet_[c].Has(id) || (cellTransparent_[c] && int(id) == transparentId_))
          m.colours.push_back(colourOf_[id]);
      if (count < MISFITS_LISTED) {
        list += "\n  " + CellName(pictures_, m) + ":";
        for (uint16_t colour : m.colours) list += " " + ColourName(options_.target, colour);
      }
      ++count;
      r_.misfits.push_back(std::move(m));
    }
    if (count > MISFITS_LISTED) list += "\n  and " + std::to_string(count - MISFITS_LISTED) + " more";
    unsigned available = 0;
    for (unsigned slot = options_.paletteBase; slot < PALETTES; ++slot) ++available;
    Refuse(ScreenStatus::PalettesFull,
           std::to_string(count) + (count == 1 ? " cell fits" : " cells fit") + " no palette (" +
               std::to_string(std::min(limit, available)) + " palettes of " +
               (rules_.bitsPerPixel == 4 ? "15 colours and the backdrop"
                                         : "4 colours, or 3 and transparent") +
               "):" + list);
    return false;
  }

  // Every palette that holds a need, the one it was packed into first.
  groupCandidates_.resize(groups.size());
  // This waits until all packing is done, because a palette can come to hold a need through later
  // merges. Deduplicate tries these candidates in turn: through another palette the cell may get
  // the very entries of a tile already kept.
  for (uint32_t g = 0; g < groups.size(); ++g) {
    groupCandidates_[g].push_back(uint8_t(groups[g].slot));
    for (unsigned slot = options_.paletteBase; slot < PALETTES; ++slot) {
      if (!slotUsed_[slot] || int(slot) == groups[g].slot) continue;
      if (groups[g].transparent && !TransparentSlot(slot)) continue;
      if (groups[g].set.Within(paletteSet_[slot])) groupCandidates_[g].push_back(uint8_t(slot));
    }
  }
  return true;
}

void Maker::FillPalettes() {
  // 0xFF stands for a colour that the palette lacks. Deduplicate does not meet it, since a
  // candidate palette holds each colour of the cell's set and entry 0 covers what was taken out of
  // the set.
  std::memset(entryOf_, 0xFF, sizeof entryOf_);
  std::vector<uint16_t> shades;
  if (rules_.mono) {
    for (uint16_t colour : colourOf_)
      if (colour != TRANSPARENT_PIXEL) shades.push_back(colour);
    std::sort(shades.begin(), shades.end());
    for (size_t k = 0; k < shades.size(); ++k) r_.shadeTable[k] = uint8_t(shades[k]);
  }
  r_.paletteFirst = options_.paletteBase;
  r_.paletteEnd = options_.paletteBase + 1;
  for (unsigned slot = options_.paletteBase; slot < PALETTES; ++slot) {
    if (rules_.bitsPerPixel == 4) {
      // Written before the test for use, so that unused slots inside the final range hold the
      // backdrop too; the loop at the end clears those from paletteEnd on.
      r_.words[slot][0] = r_.backdrop;
      if (backdropId_ >= 0) entryOf_[slot][backdropId_] = 0;
      if (transparentId_ >= 0) entryOf_[slot][transparentId_] = 0;
    }
    if (!slotUsed_[slot]) continue;
    ++r_.palettesUsed;
    r_.paletteEnd = slot + 1;
    std::vector<unsigned> ids;
    for (unsigned id = 0; id < colourOf_.size(); ++id)
      if (paletteSet_[slot].Has(id)) ids.push_back(id);
    std::sort(ids.begin(), ids.end(),
              [&](unsigned a, unsigned b) { return colourOf_[a] < colourOf_[b]; });
    // Entry 0 is passed over where it is the backdrop or transparent, even if no cell here needs
    // transparency, as a colour put there would not show as itself. CapacityOf counts the same
    // way, so entry cannot run past the palette.
    unsigned entry = rules_.bitsPerPixel == 4 || TransparentSlot(slot) ? 1 : 0;
    if (transparentId_ >= 0 && TransparentSlot(slot)) entryOf_[slot][transparentId_] = 0;
    for (unsigned id : ids) {
      entryOf_[slot][id] = uint8_t(entry);
      if (rules_.mono)
        r_.shadeIndex[slot][entry] =
            uint8_t(std::find(shades.begin(), shades.end(), colourOf_[id]) - shades.begin());
      else
        r_.words[slot][entry] = colourOf_[id];
      ++entry;
    }
  }
  if (rules_.bitsPerPixel == 4)
    for (unsigned slot = r_.paletteEnd; slot < PALETTES; ++slot) r_.words[slot][0] = 0;
}

bool Maker::Deduplicate() {
  const bool given = !cellPalette_.empty();
  std::vector<Compact> kept;
  kept.reserve(options_.existingTiles.size() + 1024);
  TileIndex index(options_.existingTiles.size() + 1024);
  // An existing tile must keep its number, so each is kept even when it repeats another. The index
  // gets only the first of equal ones, so a match names the lowest number.
  for (const TilePixels& tile : options_.existingTiles) {
    const Compact c = CompactOf(tile);
    const uint64_t hash = HashOf(c);
    if (index.Find(c, hash, kept) < 0) index.Insert(hash, int32_t(kept.size()));
    kept.push_back(c);
  }
  cellEntry_.resize(cells_.size());
  uint8_t candidatesGiven[1];
  for (size_t c = 0; c < cells_.size(); ++c) {
    const uint8_t* ids = &cellIds_[c * 64];
    const uint8_t* candidates;
    size_t candidateCount;
    if (given) {
      candidatesGiven[0] = cellPalette_[c];
      candidates = candidatesGiven;
      candidateCount = 1;
    } else {
      const std::vector<uint8_t>& list = groupCandidates_[cellGroup_[c]];
      candidates = list.data();
      // The packed palette is the first candidate. Without dedupe no other is tried, because only
      // a match with a kept tile could favour it.
      candidateCount = options_.dedupe ? list.size() : 1;
    }
    Compact first{};
    bool found = false;
    for (size_t k = 0; k < candidateCount && !found; ++k) {
      const unsigned slot = candidates[k];
      Compact tile{};
      if (given) {
        for (int i = 0; i < 64; ++i) tile.w[i >> 4] |= uint64_t(ids[i]) << (4 * (i & 15));
      } else {
        const uint8_t* entries = entryOf_[slot];
        for (int i = 0; i < 64; ++i) tile.w[i >> 4] |= uint64_t(entries[ids[i]]) << (4 * (i & 15));
      }
      if (k == 0) first = tile;
      if (!options_.dedupe) break;
      // The tile, then its mirror images, each made only when the one before is not kept.
      for (int f = 0; f < (options_.flips ? 4 : 1); ++f) {
        // Bit 0 of f mirrors left to right and bit 1 top to bottom. A mirroring undoes itself, so
        // if the flipped tile is a kept one, drawing that one with the same flips gives the cell
        // back.
        const Compact flipped = f == 0 ? tile : f == 1 ? FlipH(tile) : f == 2 ? FlipV(tile) : FlipH(FlipV(tile));
        const int32_t hit = index.Find(flipped, HashOf(flipped), kept);
        if (hit >= 0) {
          cellEntry_[c] = MapEntry(options_.tileBase + unsigned(hit), slot, (f & 1) != 0, (f & 2) != 0);
          found = true;
          break;
        }
      }
    }
    if (found) continue;
    const unsigned slot = candidates[0];
    // The next position in kept is the new tile's number, so it is read before the push. With
    // tileBase 100 and 20 tiles kept, the map entry names tile 120.
    const int32_t number = int32_t(kept.size());
    if (options_.dedupe) index.Insert(HashOf(first), number);
    kept.push_back(first);
    cellEntry_[c] = MapEntry(options_.tileBase + unsigned(number), slot, false, false);
  }
  // The test waits for the last cell so that the text can give the full count. A refusal here ends
  // Run before WriteMaps, so no map is written from numbers past the limit.
  if (options_.tileBase + kept.size() > rules_.tileLimit) {
    Refuse(ScreenStatus::TooManyTiles,
           std::to_string(kept.size()) + " tiles" +
               (options_.existingTiles.empty() ? std::string()
                                               : " (" + std::to_string(options_.existingTiles.size()) +
                                                     " of the tileset extended)") +
               (options_.tileBase > 0 ? " from tile " + std::to_string(options_.tileBase) : "") +
               "; the " + rules_.name + " target holds " + std::to_string(rules_.tileLimit) +
               (options_.tileBase > 0 ? ", so " + std::to_string(rules_.tileLimit > options_.tileBase ? rules_.tileLimit - options_.tileBase : 0) + " from there" : std::string()));
    return false;
  }
  r_.tiles.resize(kept.size());
  for (size_t t = 0; t < kept.size(); ++t) r_.tiles[t] = PixelsOf(kept[t]);
  return true;
}

void Maker::WriteMaps() {
  size_t c = 0;
  for (const ScreenPicture& picture : pictures_) {
    const int32_t across = picture.width / 8, down = picture.height / 8;
    r_.cellsAcross.push_back(across);
    r_.cellsDown.push_back(down);
    std::vector<uint16_t> map;
    if (options_.screens) {
      // Whole screens of 32 x 32 entries, each stored complete before the next. A map of 40 x 20
      // cells takes 2 x 1 screens, or 2048 entries, and cell 33,2 goes to 1024 + 2 * 32 + 1 =
      // 1089. Places past the picture's edge stay 0.
      const size_t screensAcross = (size_t(across) + 31) / 32, screensDown = (size_t(down) + 31) / 32;
      map.assign(screensAcross * screensDown * 1024, 0);
      for (int32_t y = 0; y < down; ++y)
        for (int32_t x = 0; x < across; ++x)
          map[((size_t(y) / 32) * screensAcross + size_t(x) / 32) * 1024 + size_t(y % 32) * 32 +
              size_t(x % 32)] = cellEntry_[c++];
    } else {
      map.assign(cellEntry_.begin() + ptrdiff_t(c), cellEntry_.begin() + ptrdiff_t(c) + across * down);
      c += size_t(across) * size_t(down);
    }
    r_.maps.push_back(std::move(map));
  }
}

void Maker::Run() {
  r_.target = options_.target;
  if (options_.paletteBase >= PALETTES) {
    Refuse(ScreenStatus::PalettesFull, "the first palette must be 0 to 15");
    return;
  }
  if (!CheckSizes()) return;
  // Either path leaves cellIds_ and at least one palette for each cell, which is what Deduplicate
  // works from. The given path does no packing and so keeps the caller's palette numbers and entry
  // order.
  if (Given()) {
    r_.given = true;
    if (!TakeGiven()) return;
  } else {
    if (!GatherColours() || !PackPalettes()) return;
    FillPalettes();
  }
  if (!Deduplicate()) return;
  WriteMaps();
}

}  // namespace

// The caller must look at the status before using tiles or maps, because a refused run returns
// without having filled them.
ScreenResult MakeScreen(const std::vector<ScreenPicture>& pictures, const ScreenOptions& options) {
  ScreenResult result;
  Maker(pictures, options, result).Run();
  return result;
}

std::vector<uint8_t> TileBytes(const ScreenResult& result) {
  const FrMode mode = RulesOf(result.target).tileMode;
  const size_t rowBytes = TraitsOf(mode).bytesPerTileRow;
  std::vector<uint8_t> bytes(result.tiles.size() * BytesPerTile(mode));
  uint8_t* out = bytes.data();
  for (const TilePixels& tile : result.tiles)
    for (int y = 0; y < 8; ++y, out += rowBytes) {
      // Four bytes hold the longest row, eight pixels of 4 bits. Only the mode's own rowBytes are
      // copied on, so the tiles follow each other without gaps.
      uint8_t row[4];
      PackRow(mode, tile.pixels + y * 8, row);
      std::memcpy(out, row, rowBytes);
    }
  return bytes;
}

std::vector<uint8_t> TilesetFr(const ScreenResult& result) {
  const TargetRules& rules = RulesOf(result.target);
  FrHead head{};
  head.mode = rules.tileMode;
  const unsigned across = TilesetAcross(result.tiles.size());
  // Rounds the rows up: 40 tiles at 16 across need (40 + 15) / 16 = 3 rows, and the 8 places left
  // over stay zero from the vector's fill. The test for 0 avoids a division by zero.
  const unsigned down = across == 0 ? 0 : unsigned((result.tiles.size() + across - 1) / across);
  head.tilesAcross = uint8_t(across);
  head.tilesDown = uint8_t(down);
  const unsigned first = result.paletteFirst;
  // The head takes a single palette, the first of the result. Mono goes from entry to index to
  // shade to grey; a colour's grey is the plain mean of its three components.
  for (unsigned e = 0; e < FR_SHADE_COUNT; ++e) {
    if (rules.mono) {
      head.greyLevels[e] = GreyOfShade(result.shadeTable[result.shadeIndex[first][e] & 7]);
    } else {
      const uint16_t word = result.words[first][e];
      head.greyLevels[e] = uint8_t((FrColourComponent(word, 8) + FrColourComponent(word, 4) +
                                    FrColourComponent(word, 0)) / 3);
    }
  }
  for (unsigned e = 0; e < FR_PALETTE_ENTRIES; ++e) head.colourWords[e] = result.words[first][e];
  std::vector<uint8_t> bytes(FrFileLength(head.mode, across, down), 0);
  WriteFrHeader(head, bytes.data());
  if (TraitsOf(head.mode).hasColourPalette) WriteFrPalette(head, bytes.data() + FR_HEADER_SIZE);
  const std::vector<uint8_t> tiles = TileBytes(result);
  std::copy(tiles.begin(), tiles.end(), bytes.begin() + ptrdiff_t(FrDataOffset(head.mode)));
  return bytes;
}

std::vector<uint8_t> MapBytes(const ScreenResult& result, size_t picture) {
  const std::vector<uint16_t>& map = result.maps[picture];
  std::vector<uint8_t> bytes(map.size() * 2);
  for (size_t i = 0; i < map.size(); ++i) WriteLe16(&bytes[2 * i], map[i]);
  return bytes;
}

std::vector<uint8_t> PaletteBytes(const ScreenResult& result) {
  const TargetRules& rules = RulesOf(result.target);
  std::vector<uint8_t> bytes;
  if (rules.mono) {
    // Two shades or two indices share a byte, the even one in the low four bits. Shades 0 and 4
    // make 0x40; a palette's indices 0, 1, 2, 1 make 0x10 and 0x12.
    for (unsigned k = 0; k < SHADE_TABLE_BYTES; ++k)
      bytes.push_back(uint8_t(result.shadeTable[2 * k] | result.shadeTable[2 * k + 1] << 4));
    for (unsigned p = result.paletteFirst; p < result.paletteEnd; ++p) {
      bytes.push_back(uint8_t(result.shadeIndex[p][0] | result.shadeIndex[p][1] << 4));
      bytes.push_back(uint8_t(result.shadeIndex[p][2] | result.shadeIndex[p][3] << 4));
    }
    return bytes;
  }
  const unsigned words = rules.paletteBytes / 2;
  // Starts at paletteFirst, so the first bytes belong to that palette and not to palette 0.
  // Whoever reads them needs the base as well, which RenderInput carries as paletteBase.
  for (unsigned p = result.paletteFirst; p < result.paletteEnd; ++p)
    for (unsigned e = 0; e < words; ++e) {
      bytes.push_back(uint8_t(result.words[p][e]));
      bytes.push_back(uint8_t(result.words[p][e] >> 8));
    }
  return bytes;
}

// The inverse of TileBytes for one tile; bytes must hold eight full rows of the target's mode.
TilePixels TileFromBytes(Target target, const uint8_t* bytes) {
  const FrMode mode = RulesOf(target).tileMode;
  const size_t rowBytes = TraitsOf(mode).bytesPerTileRow;
  TilePixels tile{};
  for (int y = 0; y < 8; ++y) UnpackRow(mode, bytes + size_t(y) * rowBytes, tile.pixels + y * 8);
  return tile;
}

// ---- render ----------------------------------------------------------------------------

RenderResult RenderScreen(const RenderInput& in) {
  RenderResult out;
  const TargetRules& rules = RulesOf(in.target);
  const unsigned n = EntriesPerPalette(in.target);
  const size_t tileSize = TileBytesOf(in.target);
  // ok turns true only after the last cell, so a failure midway returns the error text together
  // with whatever was drawn up to then.
  auto fail = [&](std::string text) {
    out.error = std::move(text);
    return out;
  };
  if (in.tileBytes % tileSize != 0)
    return fail("the tiles are " + std::to_string(in.tileBytes) + " bytes, not a whole number of " +
                std::to_string(tileSize) + "-byte tiles of the " + rules.name + " target");
  const size_t tileCount = in.tileBytes / tileSize;
  if (in.paletteBase >= PALETTES) return fail("the first palette must be 0 to 15");
  // The palettes: colour words, or shades through the shade table.
  size_t palettes;
  // Indexed by the palette number that map entries use, not by the place in the file: the file's
  // first palette goes to colour[paletteBase].
  uint32_t colour[PALETTES][16] = {};
  if (rules.mono) {
    if (in.paletteBytes < SHADE_TABLE_BYTES || (in.paletteBytes - SHADE_TABLE_BYTES) % 2 != 0)
      return fail("a mono palettes file is the 4 bytes of the shade table and 2 bytes a palette; this one is " +
                  std::to_string(in.paletteBytes) + " bytes");
    palettes = (in.paletteBytes - SHADE_TABLE_BYTES) / 2;
  } else {
    if (in.paletteBytes % rules.paletteBytes != 0)
      return fail("a " + std::string(rules.name) + " palettes file is " +
                  std::to_string(rules.paletteBytes) + " bytes a palette; this one is " +
                  std::to_string(in.paletteBytes) + " bytes");
    palettes = in.paletteBytes / rules.paletteBytes;
  }
  if (palettes == 0) return fail("the palettes file holds no palette");
  if (in.paletteBase + palettes > PALETTES)
    return fail("the palettes file holds " + std::to_string(palettes) + " palettes from palette " +
                std::to_string(in.paletteBase) + "; there are 16");
  auto rgb = [](uint16_t word) {
    return 0xFF000000u | uint32_t(FrColourComponent(word, 8)) << 16 |
           uint32_t(FrColourComponent(word, 4)) << 8 | FrColourComponent(word, 0);
  };
  auto grey = [](unsigned shade) {
    const uint32_t g = GreyOfShade(shade);
    return 0xFF000000u | g << 16 | g << 8 | g;
  };
  for (size_t p = 0; p < palettes; ++p)
    for (unsigned e = 0; e < n; ++e) {
      if (rules.mono) {
        // Entry 3 of the file's palette 1 is the high half of byte 4 + 2 + 1 = 7. If the index
        // there is 5, its shade is the high half of byte 2 of the shade table.
        const uint8_t pair = in.palettes[SHADE_TABLE_BYTES + 2 * p + e / 2];
        const unsigned index = (e % 2 == 0 ? pair : pair >> 4) & 7;
        const uint8_t table = in.palettes[index / 2];
        colour[in.paletteBase + p][e] = grey((index % 2 == 0 ? table : table >> 4) & 0xF);
      } else {
        colour[in.paletteBase + p][e] = rgb(ReadLe16(in.palettes + p * rules.paletteBytes + 2 * e));
      }
    }
  const uint32_t backdrop = colour[in.paletteBase][0];

  // The map's shape.
  if (in.mapBytes % 2 != 0) return fail("the map is an odd number of bytes");
  const size_t entries = in.mapBytes / 2;
  int32_t across = in.cellsAcross, down = in.cellsDown;
  size_t screensAcross = 0;
  if (in.screens) {
    if (entries % 1024 != 0 || entries == 0)
      return fail("the map is " + std::to_string(in.mapBytes) + " bytes, not whole screens of 2048");
    // A width or height of 0 asks for the default: one screen across, and all the rows that the
    // map holds. Two screens at 40 cells across form one row of screens, hence 32 rows of cells. A
    // smaller height cuts the picture short; a larger one fails.
    if (across == 0) across = 32;
    screensAcross = (size_t(across) + 31) / 32;
    const size_t screens = entries / 1024;
    if (screens % screensAcross != 0)
      return fail("the map's " + std::to_string(screens) + " screens are no rows of " +
                  std::to_string(screensAcross));
    const int32_t rows = int32_t(screens / screensAcross * 32);
    if (down == 0) down = rows;
    if (down > rows) return fail("the map holds " + std::to_string(rows) + " rows of cells");
  } else {
    if (across == 0) return fail("give the map's width in cells");
    if (entries % size_t(across) != 0)
      return fail("the map's " + std::to_string(entries) + " entries are no rows of " +
                  std::to_string(across));
    const int32_t rows = int32_t(entries / size_t(across));
    if (down == 0) down = rows;
    if (down > rows) return fail("the map holds " + std::to_string(rows) + " rows of cells");
  }
  if (across <= 0 || down <= 0 || across > 255 || down > 255)
    return fail("the picture would be " + std::to_string(across) + " x " + std::to_string(down) +
                " cells; at most 255 each way");

  out.width = across * 8;
  out.height = down * 8;
  out.rgba.assign(size_t(out.width) * size_t(out.height), 0);
  out.indices.assign(out.rgba.size(), 0);
  const size_t tableSize = (in.paletteBase + palettes) * n;
  // The table starts at palette 0 even if paletteBase is higher, because out.indices hold palette
  // * n + entry. This is the form that Given looks for: whole palettes, and an index whose high
  // part is the palette.
  out.table.assign(tableSize, rules.mono ? backdrop : 0xFF000000u);
  for (size_t p = in.paletteBase; p < in.paletteBase + palettes; ++p)
    for (unsigned e = 0; e < n; ++e) out.table[p * n + e] = colour[p][e];
  for (int32_t cy = 0; cy < down; ++cy)
    for (int32_t cx = 0; cx < across; ++cx) {
      // The same arithmetic as in WriteMaps, so a cell is read from where it was written; a plain
      // map is simply row after row.
      const size_t at = in.screens ? ((size_t(cy) / 32) * screensAcross + size_t(cx) / 32) * 1024 +
                                         size_t(cy % 32) * 32 + size_t(cx % 32)
                                   : size_t(cy) * size_t(across) + size_t(cx);
      const uint16_t entry = ReadLe16(in.map + 2 * at);
      const unsigned tile = MapTile(entry), palette = MapPalette(entry);
      const std::string where = "the map entry of cell " + std::to_string(cx) + "," + std::to_string(cy);
      // The lower bound is tested first, as the unsigned subtraction would wrap round below it.
      // With no tiles at all, every entry fails here.
      if (tile < in.tileBase || tile - in.tileBase >= tileCount)
        return fail(where + " names tile " + std::to_string(tile) + "; the tiles are " +
                    std::to_string(in.tileBase) + " to " + std::to_string(in.tileBase + tileCount - 1));
      if (!rules.bankBit && (entry & MAP_BANK) != 0)
        return fail(where + " sets the bank bit, which the mono target has not");
      if (palette < in.paletteBase || palette >= in.paletteBase + palettes)
        return fail(where + " names palette " + std::to_string(palette) + "; the palettes are " +
                    std::to_string(in.paletteBase) + " to " + std::to_string(in.paletteBase + palettes - 1));
      const TilePixels pixels = TileFromBytes(in.target, in.tiles + (tile - in.tileBase) * tileSize);
      const bool transparent0 = EntryZeroTransparent(in.target, palette);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          // The flips mirror the place read from, not the place written: under MAP_HFLIP, x 0 of
          // the cell takes pixel 7 of the tile's row.
          const int sx = (entry & MAP_HFLIP) ? 7 - x : x, sy = (entry & MAP_VFLIP) ? 7 - y : y;
          const uint8_t e = pixels.pixels[sy * 8 + sx];
          const size_t pixel = size_t(cy * 8 + y) * size_t(out.width) + size_t(cx * 8 + x);
          out.indices[pixel] = uint8_t(palette * n + e);
          // The index keeps the entry as it is, while rgba holds what is to be seen: entry 0 of a
          // transparent palette becomes either fully clear or the backdrop, whatever colour its
          // own palette has there.
          out.rgba[pixel] = e == 0 && transparent0 ? (in.showTransparent ? 0 : backdrop)
                                                   : colour[palette][e];
        }
    }
  out.ok = true;
  return out;
}

// The returned input holds bare pointers into files, so files must stay alive and unchanged for as
// long as it is used. The options must be those the result was made with, since the bases and the
// screen layout are read from them.
RenderInput RenderInputOf(const ScreenResult& result, const ScreenOptions& options, size_t picture,
                          ScreenFiles& files) {
  files = {TileBytes(result), MapBytes(result, picture), PaletteBytes(result)};
  RenderInput in;
  in.target = result.target;
  in.tiles = files.tiles.data();
  in.tileBytes = files.tiles.size();
  in.map = files.map.data();
  in.mapBytes = files.map.size();
  in.palettes = files.palettes.data();
  in.paletteBytes = files.palettes.size();
  in.tileBase = options.tileBase;
  in.paletteBase = options.paletteBase;
  in.screens = options.screens;
  in.cellsAcross = result.cellsAcross[picture];
  in.cellsDown = result.cellsDown[picture];
  // At 4 bits without transparency in the pictures, entry 0 is the backdrop colour and has to be
  // drawn as such.
  in.showTransparent = RulesOf(result.target).bitsPerPixel == 2 || result.backdropTransparent;
  return in;
}

}  // namespace fr::screen
