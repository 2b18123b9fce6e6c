#ifndef OVGCTRANSFORM_H
#define OVGCTRANSFORM_H

// The colour transforms, on components in the ranges of the colour classes. Private to
// the library. A NaN component may give NaN components; it never traps. Inline, so that
// each conversion computes its transform in place.

#include <algorithm>
#include <cmath>

namespace ovgc {

namespace transform {

/// Where a transform changes formula: a lightness or an alpha below it counts as 0, a
/// spread of the channels below it as a grey, a lightness less than it above one half as
/// the lower half, a channel nearer than it to the largest or the smallest as that one.
/// The transforms' own constant: the tolerance of the equality operators is another.
constexpr double kThreshold = 1e-12;
constexpr double kDegreesPerSector = 60.0;
constexpr double kFullCircle = 360.0;
constexpr double kHueWrap = 359.999999999999;

inline bool near(double a, double b) { return std::fabs(a - b) < kThreshold; }

}  // namespace transform

// Both transforms choose among formulas with selects rather than branches where the choice
// depends on the colour (the saturation formula, the hue sector, the lightness formula):
// on varied colours such branches are mispredicted about half the time. Each select picks
// the same operands that the branch would, so the results are the same to the bit.

/// Hue in degrees; a computed hue of 359.999999999999 or more becomes 0.
inline void rgb_to_hls(double r, double g, double b, double hls[3]) noexcept {
  const double min = std::min(std::min(r, g), b);
  const double max = std::max(std::max(r, g), b);
  const double l = (max + min) * 0.5;
  hls[0] = 0.0;
  hls[1] = 0.0;
  hls[2] = 0.0;
  if (l < transform::kThreshold) return;
  hls[1] = l;
  const double d = max - min;
  if (d < transform::kThreshold) return;
  const double denominators[2] = {(2.0 - max) - min, max + min};
  hls[2] = d / denominators[l - 0.5 < transform::kThreshold];
  // The six sectors as offset + sign × (distance of one channel from the largest) / d:
  // red largest: bc + 5 (green smallest) or 1 - gc; green largest: rc + 1 (blue smallest)
  // or 3 - bc; blue largest: gc + 3 (red smallest) or 5 - rc.
  static constexpr double kOffset[6] = {5.0, 1.0, 1.0, 3.0, 3.0, 5.0};
  static constexpr double kSign[6] = {1.0, -1.0, 1.0, -1.0, 1.0, -1.0};
  static constexpr int kChannel[6] = {2, 1, 0, 2, 1, 0};
  const double channel[3] = {r, g, b};
  const int red = transform::near(r, max), green = !red & transform::near(g, max),
            blue = !red & !green;
  const int sector = red * (1 - transform::near(g, min)) + green * (3 - transform::near(b, min)) +
                     blue * (5 - transform::near(r, min));
  const double distance = (max - channel[kChannel[sector]]) / d;
  const double h = (kOffset[sector] + kSign[sector] * distance) * transform::kDegreesPerSector;
  hls[0] = h >= transform::kHueWrap ? 0.0 : h;
}

/// A hue of 360 counts as 0.
inline void hls_to_rgb(double h, double l, double s, double rgb[3]) noexcept {
  if (h == transform::kFullCircle) h = 0.0;
  const double formulas[2] = {(s + l) - s * l, (s + 1.0) * l};
  const double m2 = formulas[l - 0.5 < transform::kThreshold];
  if (m2 < transform::kThreshold) {
    rgb[0] = rgb[1] = rgb[2] = 0.0;
    return;
  }
  const double m1 = (l + l) - m2;
  const double q = (m2 - m1) / m2;
  const double x = h / transform::kDegreesPerSector;
  // A NaN hue takes the last sextant and never reaches the integer conversion.
  const int i = x >= 0.0 && x < 6.0 ? static_cast<int>(x) : 5;
  const double f = x - i;
  const double t = f * (q * m2);
  // Per sextant, which of m1, m2, rise and fall each channel takes.
  static constexpr int kPick[6][3] = {{1, 2, 0}, {3, 1, 0}, {0, 1, 2},
                                      {0, 3, 1}, {2, 0, 1}, {1, 0, 3}};
  const double values[4] = {m1, m2, t + m1, m2 - t};
  for (int k = 0; k < 3; ++k) rgb[k] = values[kPick[i][k]];
}

/// Divides out alpha and caps each quotient at 1. False, with `rgb` unwritten, for an
/// alpha within 1e-12 of 0, whose colour components say nothing.
inline bool rgba_to_rgb(double r, double g, double b, double a, double rgb[3]) noexcept {
  if (!(std::fabs(a) > transform::kThreshold)) return false;
  const double quotients[3] = {r / a, g / a, b / a};
  for (int k = 0; k < 3; ++k) rgb[k] = quotients[k] < 1.0 ? quotients[k] : 1.0;
  return true;
}

}  // namespace ovgc

#endif
