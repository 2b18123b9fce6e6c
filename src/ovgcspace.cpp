/*
 * Names the colour spaces, converts values between them and turns values into colour objects and
 * back. A conversion looks up a path for a pair of spaces and runs it over three components in
 * place. Colour objects are built by first mapping the value into the sRGB gamut, whatever space
 * it starts in.
 */
#include "ovgcspace.h"

#include <cmath>

#include "ovgcnotation.h"
#include "ovgcspaceops.h"
#include "ovgctransform.h"
#include "ovgcutil.h"

namespace {

// The order must match OvGcSpace: names are found by enum value, and a matching index is cast back
// to the enum.
constexpr const char* kNames[OVGC_SPACE_COUNT] = {
    "srgb",  "srgb-linear", "hsl",     "hwb",        "lab",     "lch",          "oklab",
    "oklch", "xyz-d65",     "xyz-d50", "display-p3", "a98-rgb", "prophoto-rgb", "rec2020"};

// Only `a` is folded to lower case, so `b` must already be lower case: "HSL" matches "hsl", but
// not with the arguments swapped.
bool same_letters(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

/// The components of `value` with the missing ones as 0.
void present(const OvGcColorValue& value, double c[3]) noexcept {
  for (int i = 0; i < 3; ++i) c[i] = value.missing & (1u << i) ? 0.0 : value.c[i];
}

}  // namespace

const char* OvGc_space_name(OvGcSpace space) noexcept {
  // As an unsigned number a negative value becomes a large one, so the single upper bound check
  // covers both ends.
  const auto i = static_cast<unsigned>(space);
  return i < OVGC_SPACE_COUNT ? kNames[i] : "";
}

bool OvGc_space_named(std::string_view name, OvGcSpace& space) noexcept {
  // "xyz" is an alias for xyz-d65 and is absent from the table. When no name matches, `space` is
  // left untouched.
  if (same_letters(name, "xyz")) {
    space = OvGcSpace::XYZ_D65;
    return true;
  }
  for (int i = 0; i < OVGC_SPACE_COUNT; ++i)
    if (same_letters(name, kNames[i])) {
      space = static_cast<OvGcSpace>(i);
      return true;
    }
  return false;
}

// Returns the index of the hue among the three components, or -1 for a space without one.
int OvGc_space_hue(OvGcSpace space) noexcept {
  switch (space) {
    case OvGcSpace::HSL:
    case OvGcSpace::HWB:
      return 0;
    case OvGcSpace::LCH:
    case OvGcSpace::OKLCH:
      return 2;
    default:
      return -1;
  }
}

bool OvGc_space_bounded(OvGcSpace space) noexcept {
  switch (space) {
    case OvGcSpace::LAB:
    case OvGcSpace::LCH:
    case OvGcSpace::OKLAB:
    case OvGcSpace::OKLCH:
    case OvGcSpace::XYZ_D65:
    case OvGcSpace::XYZ_D50:
      return false;
    default:
      return true;
  }
}

OvGcColorValue OvGc_to_space(const OvGcColorValue& value, OvGcSpace space) noexcept {
  if (value.space == space) return value;
  OvGcColorValue out;
  out.space = space;
  out.alpha = value.alpha;
  // Only a missing alpha carries over, because the other flags refer to components of the old
  // space; those count as 0 in the conversion. A powerless hue is then flagged anew: for LCH,
  // index 2 sets bit value 4.
  out.missing = value.missing & OVGC_MISSING_ALPHA;
  present(value, out.c);
  const bool powerless = ovgc::space::run(ovgc::space::path(value.space, space), out.c);
  const int hue = OvGc_space_hue(space);
  if (powerless && hue >= 0) out.missing |= 1u << hue;
  return out;
}

OvGcColorValue OvGc_color_value(const OvGcColor& color) noexcept {
  OvGcColorValue value;
  if (const OvGcHLSColor* hls = OvGcHLSColor::cast(&color)) {
    value.space = OvGcSpace::HSL;
    value.c[0] = hls->h();
    value.c[1] = hls->s();
    value.c[2] = hls->l();
    return value;
  }
  OvGc_straight_rgb(color, value.c, value.alpha);
  return value;
}

namespace {

/// `value` as sRGB components in the gamut, by `method`.
void gamut_srgb(const OvGcColorValue& value, OvGcGamut method, double rgb[3]) noexcept {
  const OvGcColorValue mapped = OvGc_to_gamut(value, OvGcSpace::SRGB, method);
  present(mapped, rgb);
}

}  // namespace

OvGcRGBColor OvGc_rgb_color(const OvGcColorValue& value, OvGcGamut method) noexcept {
  double rgb[3];
  gamut_srgb(value, method, rgb);
  return OvGcRGBColor(rgb, "");
}

OvGcRGBAColor OvGc_rgba_color(const OvGcColorValue& value, OvGcGamut method) noexcept {
  double rgb[3];
  gamut_srgb(value, method, rgb);
  const double a = value.missing & OVGC_MISSING_ALPHA ? 0.0 : value.alpha;
  // The components are stored multiplied by alpha: red 0.8 at alpha 0.5 becomes 0.4. A missing
  // alpha counts as 0, which gives transparent black.
  return OvGcRGBAColor(rgb[0] * a, rgb[1] * a, rgb[2] * a, a, "");
}

OvGcHLSColor OvGc_hls_color(const OvGcColorValue& value, OvGcGamut method) noexcept {
  double rgb[3], hls[3];
  gamut_srgb(value, method, rgb);
  ovgc::rgb_to_hls(rgb[0], rgb[1], rgb[2], hls);
  return OvGcHLSColor(hls, "");
}

void OvGc_convert_array(OvGcSpace from, OvGcSpace to, const double* in, double* out,
                        std::size_t count) noexcept {
  // The path depends only on the two spaces, so one lookup serves the whole array.
  const ovgc::space::Path path = ovgc::space::path(from, to);
  for (std::size_t i = 0; i < count; ++i, in += 3, out += 3) {
    // All three inputs are copied before any output is written, so `in` and `out` may be the same
    // array.
    double c[3] = {in[0], in[1], in[2]};
    ovgc::space::run(path, c);
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
  }
}
