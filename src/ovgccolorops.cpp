#include "ovgccolorops.h"

namespace ovgc {

void convert_via_rgb(const OvGcColor& source, Conversion then, OvGcColor*& result) {
  OvGcColor* rgb = nullptr;
  source.as_rgb(rgb);
  const std::unique_ptr<OvGcColor> intermediate(rgb);
  if (!intermediate) return;
  // The caller's conversion has checked `result`; the second step starts from null, so a
  // broken precondition is reported once.
  OvGcColor* converted = nullptr;
  (intermediate.get()->*then)(converted);
  result = converted;
}

std::unique_ptr<OvGcColor> operand(const OvGcColor& other, Conversion into, const char* rule) {
  OvGcColor* result = nullptr;
  (other.*into)(result);
  OV_CHECK(result, rule);
  return std::unique_ptr<OvGcColor>(result);
}

}  // namespace ovgc
