#include "csource.h"

#include <cstring>

#include "platform_owners.h"
#include "template_expand.h"

namespace fr {

namespace {

// Collects the header's bytes and hands them to the platform in large pieces. After the first
// failing write it writes nothing more and remembers the failure.
class HeaderWriter {
 public:
  explicit HeaderWriter(PendingReplacement& file) : file_(file) {}
  void Put(const char* bytes, size_t count) {
    while (count > 0) {
      if (used_ == sizeof buffer_) Flush();
      size_t piece = sizeof buffer_ - used_;
      if (piece > count) piece = count;
      std::memcpy(buffer_ + used_, bytes, piece);
      used_ += piece;
      bytes += piece;
      count -= piece;
    }
  }
  void Put(const char* text) { Put(text, std::strlen(text)); }
  // True when every byte so far has reached the file.
  bool Flush() {
    if (used_ > 0 && ok_) ok_ = file_.Write(buffer_, used_);
    used_ = 0;
    return ok_;
  }

 private:
  PendingReplacement& file_;
  char buffer_[8192];
  size_t used_ = 0;
  bool ok_ = true;
};

size_t ElementBytes(ElementKind kind) { return TraitsOf(kind).bytes; }

// One tile line: a tab, then "0x" and 2, 4 or 8 upper-case digits with a comma for each of
// the eight little-endian elements, blanks between them, CR LF.
size_t FormatTileLine(const uint8_t* tile, size_t elementBytes, char* line) {
  static const char digits[] = "0123456789ABCDEF";
  size_t n = 0;
  line[n++] = '\t';
  for (size_t row = 0; row < 8; ++row) {
    if (row > 0) line[n++] = ' ';
    line[n++] = '0';
    line[n++] = 'x';
    const uint8_t* element = tile + row * elementBytes;
    for (size_t byte = elementBytes; byte-- > 0;) {  // the highest byte first
      line[n++] = digits[element[byte] >> 4];
      line[n++] = digits[element[byte] & 0x0F];
    }
    line[n++] = ',';
  }
  line[n++] = '\r';
  line[n++] = '\n';
  return n;
}

}  // namespace

bool ComposeCSourcePaths(const char* path, CSourcePaths& paths, PathRules rules) {
  PathParts parts;
  if (!SplitPath(path, parts, rules)) return false;
  std::memcpy(paths.baseName, parts.base, sizeof paths.baseName);
  return JoinPath(parts.drive, parts.folder, "format", "", paths.templatePath, rules) &&
         JoinPath(parts.drive, parts.folder, parts.base, "h", paths.outputPath, rules);
}

const char* ElementTypeName(ElementKind kind) { return TraitsOf(kind).cType; }

EncodeStatus WriteCSource(const char* path, const uint8_t* workBuffer, uint32_t padW,
                          uint32_t padH, ElementKind kind, Platform& platform, PathRules rules) {
  // Both paths are composed before anything is opened, so that a refused destination leaves
  // every file alone.
  CSourcePaths paths;
  if (!ComposeCSourcePaths(path, paths, rules)) return EncodeStatus::PathTooLong;

  char templateText[TEMPLATE_BUFFER_SIZE] = {};
  size_t templateLength = 0;
  {
    ReadingFile templateFile(platform, paths.templatePath);
    if (!templateFile.IsOpen()) return EncodeStatus::TemplateMissing;
    templateLength = templateFile.Read(templateText, TEMPLATE_TEXT_LIMIT);
    // Less than the file holds means the read failed: the header would lack its opening text.
    const int64_t templateSize = templateFile.Length();
    if (templateSize < 0 ||
        templateLength != (templateSize < int64_t{TEMPLATE_TEXT_LIMIT}
                               ? static_cast<size_t>(templateSize)
                               : TEMPLATE_TEXT_LIMIT))
      return EncodeStatus::TemplateMissing;
  }

  PendingReplacement output(platform, paths.outputPath);
  if (!output.IsCreated()) return EncodeStatus::CannotWrite;

  const uint32_t tilesAcross = padW / FR_TILE_SIZE;
  const uint32_t tilesDown = padH / FR_TILE_SIZE;
  const TemplateArgs args{paths.baseName, tilesAcross, tilesDown, ElementTypeName(kind)};
  char opening[TEMPLATE_OUTPUT_LIMIT];
  const size_t openingLength =
      ExpandTemplate(templateText, templateLength, args, opening, sizeof opening);

  HeaderWriter writer(output);
  writer.Put(opening, openingLength);
  const size_t elementBytes = ElementBytes(kind);
  const size_t tileBytes = 8 * elementBytes;
  const uint8_t* tile = workBuffer;
  for (uint32_t r = 0; r < tilesDown; ++r) {
    for (uint32_t c = 0; c < tilesAcross; ++c) {
      char line[128];
      writer.Put(line, FormatTileLine(tile, elementBytes, line));
      tile += tileBytes;
    }
    writer.Put("\r\n");
  }
  writer.Put("};\r\n");

  if (!writer.Flush()) return EncodeStatus::CannotWrite;
  return output.Commit() ? EncodeStatus::Written : EncodeStatus::CannotWrite;
}

}  // namespace fr
