#include "csource.h"

namespace fr {

EncodeStatus WriteCSource(const char*, uint8_t* workBuffer, uint32_t, uint32_t, ElementKind,
                          Platform& platform) {
  platform.FreeHostBlock(workBuffer);
  return EncodeStatus::TemplateMissing;
}

}  // namespace fr
