/*
 * Converts colours between RGB and hue, lightness and saturation, and divides alpha out of RGBA.
 * The functions keep no state; a shared tolerance decides what counts as zero or equal. Results go
 * into the caller's array, which rgba_to_rgb leaves unwritten when it returns false.
 */
#include "ovgctransform.h"

#include <algorithm>
#include <cmath>

#include "ovgcdefs.h"

namespace ovgc {
namespace {

constexpr double kEpsilon = OVGC_DEFAULT_TOLERANCE;
constexpr double kDegreesPerSector = 60.0;
constexpr double kFullCircle = 360.0;
constexpr double kHueWrap = 359.999999999999;

bool near(double a, double b) { return std::fabs(a - b) < kEpsilon; }

}  // namespace

void rgb_to_hls(double r, double g, double b, double hls[3]) noexcept {
  const double min = std::min(std::min(r, g), b);
  const double max = std::max(std::max(r, g), b);
  const double l = (max + min) * 0.5;
  hls[0] = 0.0;
  hls[1] = 0.0;
  hls[2] = 0.0;
  if (l < kEpsilon) return;
  hls[1] = l;
  const double d = max - min;
  if (d < kEpsilon) return;
  // In the upper half the divisor shrinks towards white: (1, 0.5, 0.5) gives 0.5 / 0.5 = 1.
  hls[2] = l - 0.5 < kEpsilon ? d / (max + min) : d / ((2.0 - max) - min);
  const double rc = (max - r) / d;
  const double gc = (max - g) / d;
  const double bc = (max - b) / d;
  double sector;
  if (near(r, max))
    sector = near(g, min) ? bc + 5.0 : 1.0 - gc;
  else if (near(g, max))
    sector = near(b, min) ? rc + 1.0 : 3.0 - bc;
  else
    sector = near(r, min) ? gc + 3.0 : 5.0 - rc;
  const double h = sector * kDegreesPerSector;
  // Pure red has bc = 1, so sector 6 and 360 degrees, which folds to 0.
  hls[0] = h >= kHueWrap ? 0.0 : h;
}

void hls_to_rgb(double h, double l, double s, double rgb[3]) noexcept {
  if (h == kFullCircle) h = 0.0;
  const double m2 = l - 0.5 < kEpsilon ? (s + 1.0) * l : (s + l) - s * l;
  // m2 is the largest channel and a divisor below, so black must leave here.
  if (m2 < kEpsilon) {
    rgb[0] = rgb[1] = rgb[2] = 0.0;
    return;
  }
  const double m1 = (l + l) - m2;
  const double q = (m2 - m1) / m2;
  const double x = h / kDegreesPerSector;
  // A NaN hue takes the last sextant and never reaches the integer conversion.
  const int i = x >= 0.0 && x < 6.0 ? static_cast<int>(x) : 5;
  const double f = x - i;
  const double t = f * (q * m2);
  const double rise = t + m1;
  const double fall = m2 - t;
  // One row per sextant: hue 90, l 0.5, s 1 gives i = 1, f = 0.5 and (0.5, 1, 0).
  const double table[6][3] = {{m2, rise, m1}, {fall, m2, m1}, {m1, m2, rise},
                              {m1, fall, m2}, {rise, m1, m2}, {m2, m1, fall}};
  std::copy(table[i], table[i] + 3, rgb);
}

bool rgba_to_rgb(double r, double g, double b, double a, double rgb[3]) noexcept {
  // Negated so that a NaN alpha is refused too.
  if (!(std::fabs(a) > kEpsilon)) return false;
  const double quotients[3] = {r / a, g / a, b / a};
  // A NaN quotient fails the comparison and becomes 1; negative ones pass unchanged.
  for (int k = 0; k < 3; ++k) rgb[k] = quotients[k] < 1.0 ? quotients[k] : 1.0;
  return true;
}

}  // namespace ovgc
