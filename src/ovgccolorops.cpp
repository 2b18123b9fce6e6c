#include "ovgccolorops.h"

namespace ovgc {

void convert_via_rgb(const OvGcColor& source, Conversion then, OvGcColor*& result) {
  OvGcColor* rgb = nullptr;
  source.as_rgb(rgb);
  const std::unique_ptr<OvGcColor> intermediate(rgb);
  if (intermediate) (intermediate.get()->*then)(result);
}

std::unique_ptr<OvGcColor> operand(const OvGcColor& other, Conversion into) {
  OvGcColor* result = nullptr;
  (other.*into)(result);
  OV_CHECK(result);
  return std::unique_ptr<OvGcColor>(result);
}

}  // namespace ovgc
