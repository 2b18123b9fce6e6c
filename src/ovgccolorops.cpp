#include "ovgccolorops.h"

namespace ovgc {

void convert_via_rgb(const OvGcColor& source, Conversion then, OvGcColor*& result) {
  OvGcColor* rgb = nullptr;
  source.as_rgb(rgb);
  const std::unique_ptr<OvGcColor> intermediate(rgb);
  if (intermediate) (intermediate.get()->*then)(result);
}

}  // namespace ovgc
