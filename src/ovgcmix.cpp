// Mixing two colours as CSS interpolates them, and the contrast ratio of WCAG 2.

#include <cmath>

#include "ovgcspace.h"
#include "ovgcspaceops.h"
#include "ovgcutil.h"

namespace {

/// What a component stands for, so that one missing in a colour's own space is missing in
/// the space of the mix too (CSS's analogous components).
enum Kind : unsigned char { kNone, kRed, kGreen, kBlue, kLightness, kColourfulness, kHue, kA, kB };

constexpr Kind kKinds[OVGC_SPACE_COUNT][3] = {
    {kRed, kGreen, kBlue},               // srgb
    {kRed, kGreen, kBlue},               // srgb-linear
    {kHue, kColourfulness, kLightness},  // hsl
    {kHue, kNone, kNone},                // hwb
    {kLightness, kA, kB},                // lab
    {kLightness, kColourfulness, kHue},  // lch
    {kLightness, kA, kB},                // oklab
    {kLightness, kColourfulness, kHue},  // oklch
    {kRed, kGreen, kBlue},               // xyz-d65
    {kRed, kGreen, kBlue},               // xyz-d50
    {kRed, kGreen, kBlue},               // display-p3
    {kRed, kGreen, kBlue},               // a98-rgb
    {kRed, kGreen, kBlue},               // prophoto-rgb
    {kRed, kGreen, kBlue},               // rec2020
};

const Kind* kinds(OvGcSpace space) noexcept { return kKinds[static_cast<int>(space)]; }

/// `value` in `space`, its missing components carried over to the analogous ones.
OvGcColorValue carried(const OvGcColorValue& value, OvGcSpace space) noexcept {
  OvGcColorValue out = OvGc_to_space(value, space);
  const Kind* from = kinds(value.space);
  const Kind* to = kinds(space);
  for (int i = 0; i < 3; ++i) {
    if (!(value.missing & (1u << i)) || from[i] == kNone) continue;
    for (int j = 0; j < 3; ++j)
      if (to[j] == from[i]) out.missing |= 1u << j;
  }
  return out;
}

/// The two hues made ready for a straight interpolation by `method`.
void fix_hues(double& h1, double& h2, OvGcHueMix method) noexcept {
  h1 = ovgc::space::wrapped(h1);
  h2 = ovgc::space::wrapped(h2);
  const double d = h2 - h1;
  switch (method) {
    case OvGcHueMix::SHORTER:
      if (d > 180.0)
        h1 += 360.0;
      else if (d < -180.0)
        h2 += 360.0;
      return;
    case OvGcHueMix::LONGER:
      if (d > 0.0 && d < 180.0)
        h1 += 360.0;
      else if (d > -180.0 && d <= 0.0)
        h2 += 360.0;
      return;
    case OvGcHueMix::INCREASING:
      if (d < 0.0) h2 += 360.0;
      return;
    case OvGcHueMix::DECREASING:
      if (d > 0.0) h1 += 360.0;
      return;
  }
}

double lerp(double a, double b, double t) noexcept { return a + (b - a) * t; }

}  // namespace

OvGcColorValue OvGc_mix(const OvGcColorValue& a, const OvGcColorValue& b, double amount,
                        OvGcSpace space, OvGcHueMix hue) noexcept {
  OvGcColorValue p = carried(a, space), q = carried(b, space);
  OvGcColorValue out;
  out.space = space;
  // A component missing in one colour takes the other's; missing in both, it stays so.
  const unsigned both = p.missing & q.missing;
  for (int i = 0; i < 3; ++i) {
    const unsigned bit = 1u << i;
    if (p.missing & bit && !(q.missing & bit)) p.c[i] = q.c[i];
    if (q.missing & bit && !(p.missing & bit)) q.c[i] = p.c[i];
  }
  if (p.missing & OVGC_MISSING_ALPHA && !(q.missing & OVGC_MISSING_ALPHA)) p.alpha = q.alpha;
  if (q.missing & OVGC_MISSING_ALPHA && !(p.missing & OVGC_MISSING_ALPHA)) q.alpha = p.alpha;
  for (int i = 0; i < 3; ++i)
    if (both & (1u << i)) p.c[i] = q.c[i] = 0.0;
  if (both & OVGC_MISSING_ALPHA) p.alpha = q.alpha = 1.0;
  out.missing = both;
  out.alpha = lerp(p.alpha, q.alpha, amount);
  const int h = OvGc_space_hue(space);
  if (h >= 0) fix_hues(p.c[h], q.c[h], hue);
  for (int i = 0; i < 3; ++i) {
    if (i == h) {
      out.c[i] = ovgc::space::wrapped(lerp(p.c[i], q.c[i], amount));
      continue;
    }
    const double mixed = lerp(p.c[i] * p.alpha, q.c[i] * q.alpha, amount);
    out.c[i] = out.alpha != 0.0 ? mixed / out.alpha : mixed;
  }
  if (out.missing & OVGC_MISSING_ALPHA) out.alpha = 0.0;
  return out;
}

double OvGc_relative_luminance(const OvGcColorValue& value) noexcept {
  OvGcColorValue srgb = OvGc_to_gamut(value, OvGcSpace::SRGB, OvGcGamut::CLIP);
  return OvGc_to_space(srgb, OvGcSpace::XYZ_D65).c[1];
}

double OvGc_luminance_contrast(double l1, double l2) noexcept {
  const double lighter = std::fmax(l1, l2), darker = std::fmin(l1, l2);
  return (lighter + 0.05) / (darker + 0.05);
}

double OvGc_contrast_ratio(const OvGcColorValue& a, const OvGcColorValue& b) noexcept {
  return OvGc_luminance_contrast(OvGc_relative_luminance(a), OvGc_relative_luminance(b));
}
