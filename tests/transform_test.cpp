// The colour transforms choose their formulas by selects; this checks them to the bit
// against the straightforward form, written here branch by branch as the algorithm reads.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "ovgctest.h"
#include "ovgctransform.h"

namespace {

// Shared by both references as the width within which two values count as equal; the edge inputs
// below sit on it and one step to either side.
constexpr double kEps = 1e-12;

void reference_rgb_to_hls(double r, double g, double b, double hls[3]) {
  const double min = std::min(std::min(r, g), b);
  const double max = std::max(std::max(r, g), b);
  const double L = (max + min) * 0.5;
  // Black leaves before the saturation formula, which would divide by max + min.
  if (L < kEps) {
    hls[0] = hls[1] = hls[2] = 0;
    return;
  }
  const double d = max - min;
  // A grey has no hue, and d divides the saturation and hue terms below, so it must leave here.
  if (d < kEps) {
    hls[0] = 0;
    hls[1] = L;
    hls[2] = 0;
    return;
  }
  double S;
  if (L - 0.5 < kEps)
    S = d / (max + min);
  else
    S = d / ((2.0 - max) - min);
  const double rc = (max - r) / d, gc = (max - g) / d, bc = (max - b) / d;
  double H;
  // Ties go to red, then green: yellow (1, 1, 0) takes the red branch, gc is 0 and H = 1, so the
  // hue is 60.
  if (std::fabs(r - max) < kEps) {
    if (std::fabs(g - min) < kEps)
      H = bc + 5.0;
    else
      H = 1.0 - gc;
  } else if (std::fabs(g - max) < kEps) {
    if (std::fabs(b - min) < kEps)
      H = rc + 1.0;
    else
      H = 3.0 - bc;
  } else {
    if (std::fabs(r - min) < kEps)
      H = gc + 3.0;
    else
      H = 5.0 - rc;
  }
  double h = H * 60.0;
  // Keeps the hue below a full turn. Pure red (1, 0, 0) has bc = 1, so H = 6 and h = 360, which
  // becomes 0.
  if (h >= 359.999999999999) h = 0;
  hls[0] = h;
  hls[1] = L;
  hls[2] = S;
}

void reference_hls_to_rgb(double h, double l, double s, double rgb[3]) {
  if (h == 360.0) h = 0.0;
  double m2;
  if (l - 0.5 < kEps)
    m2 = (s + 1.0) * l;
  else
    m2 = (s + l) - s * l;
  // Black again, and m2 divides the next formula.
  if (m2 < kEps) {
    rgb[0] = rgb[1] = rgb[2] = 0;
    return;
  }
  const double m1 = (l + l) - m2;
  const double q = (m2 - m1) / m2;
  const double x = h / 60.0;
  // The sextant of the hue; a hue just above 360 would give 6, so whatever is out of range takes
  // the last case. With h = 210, l = 0.5, s = 1: m2 = 1, m1 = 0, x = 3.5, i = 3, t = 0.5, and the
  // colour is (0, 0.5, 1).
  const int i = x >= 0.0 && x < 6.0 ? static_cast<int>(x) : 5;
  const double f = x - i;
  // Equal on paper to f * (m2 - m1), but rounding may differ, and the comparison is of bits.
  const double t = f * (q * m2);
  const double rise = t + m1, fall = m2 - t;
  switch (i) {
    case 0:
      rgb[0] = m2, rgb[1] = rise, rgb[2] = m1;
      break;
    case 1:
      rgb[0] = fall, rgb[1] = m2, rgb[2] = m1;
      break;
    case 2:
      rgb[0] = m1, rgb[1] = m2, rgb[2] = rise;
      break;
    case 3:
      rgb[0] = m1, rgb[1] = fall, rgb[2] = m2;
      break;
    case 4:
      rgb[0] = rise, rgb[1] = m1, rgb[2] = m2;
      break;
    default:
      rgb[0] = m2, rgb[1] = m1, rgb[2] = fall;
      break;
  }
}

using Transform = void (*)(double, double, double, double[3]);

/// Runs the transform and its reference on each input and counts them; false, after a
/// failure naming the input, at the first whose results differ in any bit.
struct BitCheck {
  Transform transform, reference;
  long checked = 0;
  bool operator()(double x, double y, double z) {
    double got[3], want[3];
    transform(x, y, z, got);
    reference(x, y, z, want);
    ++checked;
    // Stricter than ==: 0.0 and -0.0 count as different.
    if (std::memcmp(got, want, sizeof got) == 0) return true;
    ADD_FAILURE() << x << " " << y << " " << z;
    return false;
  }
};

// Values that sit on or beside the thresholds and ties of the transforms.
std::vector<double> edges() {
  // Twelve values with both neighbouring doubles, less the two that fall outside 0 to 1, make 34
  // entries, so the RGB test tries 34 cubed = 39304 triples.
  std::vector<double> v;
  for (double x : {0.0, 1e-12, 2e-12, 5e-13, 0.5, 0.5 + 1e-12, 0.5 - 1e-12, 0.25, 0.75, 1.0,
                   1.0 - 1e-12, 1.0 / 3.0})
    for (double y : {std::nextafter(x, -1.0), x, std::nextafter(x, 2.0)})
      if (y >= 0.0 && y <= 1.0) v.push_back(y);
  return v;
}

}  // namespace

TEST(Transforms, RGBToHLSMatchesTheStraightforwardFormToTheBit) {
  const std::vector<double> e = edges();
  BitCheck check{ovgc::rgb_to_hls, reference_rgb_to_hls};
  for (double r : e)
    for (double g : e)
      for (double b : e)
        if (!check(r, g, b)) return;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int k = 0; k < 3000000; ++k)
    if (!check(unit(random), unit(random), unit(random))) return;
  std::printf("%ld RGB colours\n", check.checked);
}

TEST(Transforms, HLSToRGBMatchesTheStraightforwardFormToTheBit) {
  std::vector<double> hues = {0, 60, 120, 180, 240, 300, 360, 359.999999999999, 30, 210};
  // n is fixed before the loop so that the appended neighbours get none of their own; indexing
  // stays valid when push_back reallocates.
  for (std::size_t k = 0, n = hues.size(); k < n; ++k) {
    hues.push_back(std::nextafter(hues[k], 0.0));
    hues.push_back(std::nextafter(hues[k], 400.0));
  }
  const std::vector<double> e = edges();
  BitCheck check{ovgc::hls_to_rgb, reference_hls_to_rgb};
  for (double h : hues)
    for (double l : e)
      for (double s : e)
        if (!check(h, l, s)) return;
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0), hue(0.0, 360.0);
  for (int k = 0; k < 3000000; ++k)
    if (!check(hue(random), unit(random), unit(random))) return;
  std::printf("%ld HLS colours\n", check.checked);
}
