// Gamut mapping: CSS Color 4's chroma reduction in OKLCh, and clipping.

#include <cmath>

#include "ovgcspace.h"
#include "ovgcspaceops.h"
#include "ovgcutil.h"

namespace {

/// The just noticeable difference in ΔE OK, and how near it a clipped colour must come.
constexpr double kJnd = 0.02;
constexpr double kEpsilon = 0.0001;

/// The RGB space that holds `space`'s gamut (sRGB for HSL and HWB).
OvGcSpace rgb_of(OvGcSpace space) noexcept {
  return space == OvGcSpace::HSL || space == OvGcSpace::HWB ? OvGcSpace::SRGB : space;
}

bool within(const OvGcColorValue& rgb, double epsilon) noexcept {
  for (int i = 0; i < 3; ++i)
    if (!(rgb.c[i] >= -epsilon && rgb.c[i] <= 1.0 + epsilon)) return false;
  return true;
}

/// `value` in the RGB space `rgb`, each component clamped into 0 to 1.
OvGcColorValue clipped(const OvGcColorValue& value, OvGcSpace rgb) noexcept {
  OvGcColorValue out = OvGc_to_space(value, rgb);
  for (double& c : out.c) c = ovgc::clamp(c, 0.0, 1.0);
  return out;
}

/// ΔE OK between a colour and one in OKLCh.
double delta_ok(const OvGcColorValue& a, const OvGcColorValue& oklch) noexcept {
  return OvGc_delta_e(a, oklch, OvGcDeltaE::OK);
}

/// CSS Color 4's gamut mapping into the RGB space `rgb`.
OvGcColorValue css_mapped(const OvGcColorValue& value, OvGcSpace rgb) noexcept {
  OvGcColorValue current = OvGc_to_space(value, OvGcSpace::OKLCH);
  current.missing &= OVGC_MISSING_ALPHA;
  const double lightness = current.c[0];
  if (lightness >= 1.0 || lightness <= 0.0) {
    const double level = lightness >= 1.0 ? 1.0 : 0.0;
    OvGcColorValue white_or_black{
        OvGcSpace::SRGB, {level, level, level}, value.alpha, value.missing & OVGC_MISSING_ALPHA};
    return OvGc_to_space(white_or_black, rgb);
  }
  const OvGcColorValue direct = OvGc_to_space(current, rgb);
  if (within(direct, 0.0)) return direct;
  OvGcColorValue clip = clipped(current, rgb);
  if (delta_ok(clip, current) < kJnd) return clip;
  double min = 0.0, max = current.c[1];
  bool min_in_gamut = true;
  while (max - min > kEpsilon) {
    const double chroma = (min + max) / 2.0;
    current.c[1] = chroma;
    if (min_in_gamut && within(OvGc_to_space(current, rgb), 0.0)) {
      min = chroma;
      continue;
    }
    clip = clipped(current, rgb);
    const double e = delta_ok(clip, current);
    if (e < kJnd) {
      if (kJnd - e < kEpsilon) break;
      min_in_gamut = false;
      min = chroma;
    } else {
      max = chroma;
    }
  }
  return clip;
}

}  // namespace

bool OvGc_in_gamut(const OvGcColorValue& value, OvGcSpace space, double epsilon) noexcept {
  if (!OvGc_space_bounded(space)) return true;
  return within(OvGc_to_space(value, rgb_of(space)), epsilon);
}

OvGcColorValue OvGc_to_gamut(const OvGcColorValue& value, OvGcSpace space,
                             OvGcGamut method) noexcept {
  // A colour within the gamut (any, for a space without one) is converted straight, not
  // round through OKLCh, so that one already in `space` comes back as it is.
  if (OvGc_in_gamut(value, space)) return OvGc_to_space(value, space);
  const OvGcSpace rgb = rgb_of(space);
  const OvGcColorValue mapped =
      method == OvGcGamut::CLIP ? clipped(value, rgb) : css_mapped(value, rgb);
  return OvGc_to_space(mapped, space);
}

void OvGc_to_gamut_array(OvGcSpace from, OvGcSpace to, const double* in, double* out,
                         std::size_t count, OvGcGamut method) noexcept {
  for (std::size_t i = 0; i < count; ++i, in += 3, out += 3) {
    const OvGcColorValue mapped =
        OvGc_to_gamut(OvGcColorValue{from, {in[0], in[1], in[2]}, 1.0, 0}, to, method);
    for (int k = 0; k < 3; ++k) out[k] = mapped.c[k];
  }
}
