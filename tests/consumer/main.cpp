// Converts one colour and writes one material file with an installed OvGc, and checks
// the results.

#include <cstdio>
#include <memory>
#include <sstream>

#include <ovgchlscolor_i.h>
#include <ovgcmtl.h>
#include <ovgcrgbcolor_i.h>

int main() {
  const OvGcRGBColor sea(0.25, 0.5, 0.75, "sea");
  OvGcColor* result = nullptr;
  sea.as_hls(result);
  const std::unique_ptr<OvGcColor> hls(result);
  const OvGcHLSColor* converted = OvGcHLSColor::cast(hls.get());
  if (!converted || converted->h() != 210.0 || converted->l() != 0.5 || converted->s() != 0.5) {
    std::puts("conversion failed");
    return 1;
  }
  std::ostringstream file;
  OvGcMtl_write(file, OvGcRGBAMaterial());
  if (file.str().rfind("newmtl OvGcMaterial_default\n", 0) != 0) {
    std::puts("material file failed");
    return 1;
  }
  std::puts("rgb 0.25 0.5 0.75 is hls 210 0.5 0.5");
  return 0;
}
