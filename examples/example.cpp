#include <memory>
#include <optional>
#include <string>

#include <ovassert.h>
#include <ovgcconvert.h>
#include <ovgchlscolor_i.h>
#include <ovgcnotation.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbamaterial_i.h>
#include <ovgcrgbcolor_i.h>

int main() {
  // The library throws nothing: a broken precondition is reported through this hook (here
  // the ready one, which writes the rule broken, such as "as_hls: the result pointer must
  // be null on entry; it was overwritten"), and the call goes on.
  qrv_assertion_handler = Ov_StderrAssertionHandler;

  // A conversion hands out a new colour that the caller owns, or null when memory ran out.
  const OvGcRGBColor sea(0.25, 0.5, 0.75, "sea");
  OvGcColor* converted = nullptr;  // must be null on entry
  sea.as_hls(converted);
  const std::unique_ptr<OvGcColor> hls(converted);
  const OvGcHLSColor* h = OvGcHLSColor::cast(hls.get());  // (210, 0.5, 0.5), named "sea"

  // Comparison across models converts the other colour into the asker's model.
  const bool same = sea == *hls;  // true, within OVGC_DEFAULT_TOLERANCE (1e-12)

  // The same in one call, by value (empty when memory ran out), and colours as CSS writes them.
  const std::optional<OvGcHLSColor> by_value = OvGc_convert<OvGcHLSColor>(sea);
  const std::unique_ptr<OvGcColor> css = OvGc_parse_color("hsl(210 50% 50%) --name sea");
  const std::string hex = OvGc_format_color(*css, OvGcNotation::HEX);  // "#4080bf --name sea"

  // Four things that surprise people.
  // 1. Every tolerance test is strict: a tolerance of 0 never gives equality.
  const bool never = sea.is_equal_to(sea, 0.0);  // false
  // 2. A negative tolerance acts as its magnitude.
  const bool near = sea.is_equal_to(OvGcRGBColor(0.25, 0.5, 0.8, "sea"), -0.1);  // true
  // 3. Converting an RGBA colour divides by alpha: its components count as premultiplied.
  OvGcColor* clay = nullptr;
  OvGcRGBAColor(0.25, 0.125, 0.0, 0.5, "clay").as_rgb(clay);  // rgb (0.5, 0.25, 0), "clay"
  const std::unique_ptr<OvGcColor> clay_rgb(clay);
  // 4. A transparent RGBA colour converts into unnamed white.
  OvGcColor* glass = nullptr;
  OvGcRGBAColor(0.3, 0.3, 0.3, 0.0, "glass").as_rgb(glass);  // rgb (1, 1, 1), no name
  const std::unique_ptr<OvGcColor> glass_rgb(glass);

  // A material takes a colour of any model and stores it as RGBA; numbers are clamped.
  OvGcRGBAMaterial tile;
  tile.set_name("tile");
  tile.set_diffuse_color(*hls);  // (0.25, 0.5, 0.75, 1)
  tile.set_shininess(300.0);     // clamped to SHININESS_MAX_, 128
  std::unique_ptr<OvDynObj> copy(tile.clone());
  const bool equal = tile == *OvGcMaterial::cast(copy.get());  // true

  const bool as_said =
      h && h->h() == 210.0 && same && by_value && *by_value == sea && hex == "#4080bf --name sea" &&
      !never && near && *clay_rgb == OvGcRGBColor(0.5, 0.25, 0.0, "clay") &&
      *glass_rgb == OvGcRGBColor(1.0, 1.0, 1.0, "") && tile.get_shininess() == 128.0 && equal;
  return as_said ? 0 : 1;
}
