// Colour differences in CIE Lab D50 and in OKLab, and the nearest named colour.

#include <cmath>

#include "ovgcnamed.h"
#include "ovgcspace.h"
#include "ovgcspaceops.h"

namespace {

using ovgc::space::kDegreesPerRadian;

double squared(double x) noexcept { return x * x; }

// The arguments come in atan2's order, b before a. A colour with no chroma gets hue 0 explicitly,
// and delta_2000 relies on that when it adds two hues.
double hue_degrees(double b, double a) noexcept {
  return a == 0.0 && b == 0.0 ? 0.0 : ovgc::space::wrapped(std::atan2(b, a) * kDegreesPerRadian);
}

double cos_degrees(double d) noexcept { return std::cos(d / kDegreesPerRadian); }
double sin_degrees(double d) noexcept { return std::sin(d / kDegreesPerRadian); }

double delta_76(const double* p, const double* q) noexcept {
  return std::sqrt(squared(p[0] - q[0]) + squared(p[1] - q[1]) + squared(p[2] - q[2]));
}

/// The squared difference of hue of two Lab colours, from their a, b and chromas.
double hue_squared(const double* p, const double* q, double c1, double c2) noexcept {
  // What is left of the a, b distance once the chroma part is taken out. For a, b of (3, 4) and
  // (4, 3) both chromas are 5, so the result is 1 + 1 - 0 = 2.
  const double h2 = squared(p[1] - q[1]) + squared(p[2] - q[2]) - squared(c1 - c2);
  // Rounding can bring the difference just below zero when the hues agree, and the caller's square
  // root must not see that.
  return h2 > 0 ? h2 : 0.0;
}

/// CIE 1994 with the graphic-arts weights; `p` the reference.
double delta_94(const double* p, const double* q) noexcept {
  constexpr double k1 = 0.045, k2 = 0.015;
  const double c1 = std::hypot(p[1], p[2]), c2 = std::hypot(q[1], q[2]);
  // Both weights use the reference's chroma alone, so swapping the colours can change the result.
  // A reference chroma of 20 gives sc = 1.9 and sh = 1.3.
  const double sc = 1.0 + k1 * c1, sh = 1.0 + k2 * c1;
  return std::sqrt(squared(p[0] - q[0]) + squared((c1 - c2) / sc) +
                   hue_squared(p, q, c1, c2) / squared(sh));
}

/// CMC l:c 2:1; `p` the reference.
double delta_cmc(const double* p, const double* q) noexcept {
  constexpr double l = 2.0, c = 1.0;
  const double c1 = std::hypot(p[1], p[2]), c2 = std::hypot(q[1], q[2]);
  const double h1 = hue_degrees(p[2], p[1]);
  // The two branches nearly meet: at L = 16 the formula gives about 0.511, the constant used for
  // darker references.
  const double sl = p[0] < 16.0 ? 0.511 : 0.040975 * p[0] / (1.0 + 0.01765 * p[0]);
  const double sc = 0.0638 * c1 / (1.0 + 0.0131 * c1) + 0.638;
  const double c14 = squared(squared(c1));
  // f runs from 0 for a grey reference towards 1 for a vivid one, so sh moves from sc to sc * t
  // and the hue term t fades out near grey.
  const double f = std::sqrt(c14 / (c14 + 1900.0));
  const double t = h1 >= 164.0 && h1 <= 345.0 ? 0.56 + std::fabs(0.2 * cos_degrees(h1 + 168.0))
                                              : 0.36 + std::fabs(0.4 * cos_degrees(h1 + 35.0));
  const double sh = sc * (f * t + 1.0 - f);
  return std::sqrt(squared((p[0] - q[0]) / (l * sl)) + squared((c1 - c2) / (c * sc)) +
                   hue_squared(p, q, c1, c2) / squared(sh));
}

/// CIEDE2000 with kL = kC = kH = 1.
double delta_2000(const double* p, const double* q) noexcept {
  // 25 to the seventh power.
  constexpr double k25to7 = 6103515625.0;
  const double c_mean = (std::hypot(p[1], p[2]) + std::hypot(q[1], q[2])) / 2.0;
  const double c7 = std::pow(c_mean, 7.0);
  // g is 0.5 at zero chroma and falls towards 0 as chroma grows. It stretches the a axis for
  // near-greys, and the chromas and hues below come from the stretched values.
  const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + k25to7)));
  const double a1 = (1.0 + g) * p[1], a2 = (1.0 + g) * q[1];
  const double c1 = std::hypot(a1, p[2]), c2 = std::hypot(a2, q[2]);
  const double h1 = hue_degrees(p[2], a1), h2 = hue_degrees(q[2], a2);
  // With zero chroma on either side the hue difference means nothing. dh is then 0, and h_mean
  // stays the plain sum, which is the other colour's hue because a grey's is 0.
  const bool grey = c1 * c2 == 0.0;
  // Brought to the shorter way round: hues 350 and 10 give -340, then 20.
  double dh = h2 - h1;
  if (grey)
    dh = 0.0;
  else if (dh > 180.0)
    dh -= 360.0;
  else if (dh < -180.0)
    dh += 360.0;
  const double dl = q[0] - p[0], dc = c2 - c1;
  const double dhh = 2.0 * std::sqrt(c1 * c2) * sin_degrees(dh / 2.0);
  const double l_mean = (p[0] + q[0]) / 2.0, cp_mean = (c1 + c2) / 2.0;
  double h_mean = h1 + h2;
  if (!grey) {
    // The mean must lie on the shorter arc too. Hues 300 and 20 sum to 320 and are over 180 apart,
    // so the mean is (320 + 360) / 2 = 340, not 160.
    if (std::fabs(h1 - h2) <= 180.0)
      h_mean /= 2.0;
    else
      h_mean = (h_mean < 360.0 ? h_mean + 360.0 : h_mean - 360.0) / 2.0;
  }
  const double t = 1.0 - 0.17 * cos_degrees(h_mean - 30.0) + 0.24 * cos_degrees(2.0 * h_mean) +
                   0.32 * cos_degrees(3.0 * h_mean + 6.0) - 0.20 * cos_degrees(4.0 * h_mean - 63.0);
  const double dtheta = 30.0 * std::exp(-squared((h_mean - 275.0) / 25.0));
  const double cp7 = std::pow(cp_mean, 7.0);
  const double rc = 2.0 * std::sqrt(cp7 / (cp7 + k25to7));
  const double l50 = squared(l_mean - 50.0);
  const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
  const double sc = 1.0 + 0.045 * cp_mean, sh = 1.0 + 0.015 * cp_mean * t;
  // Never positive, since dtheta is at most 30. It couples the chroma and hue differences, chiefly
  // for hues near 275.
  const double rt = -sin_degrees(2.0 * dtheta) * rc;
  const double x = dl / sl, y = dc / sc, z = dhh / sh;
  return std::sqrt(x * x + y * y + z * z + rt * y * z);
}

/// The components of `value`, those missing as 0.
void components(const OvGcColorValue& value, double c[3]) noexcept {
  for (int i = 0; i < 3; ++i) c[i] = value.missing & (1u << i) ? 0.0 : value.c[i];
}

/// The space a metric compares in.
OvGcSpace space_of(OvGcDeltaE metric) noexcept {
  return metric == OvGcDeltaE::OK ? OvGcSpace::OKLAB : OvGcSpace::LAB;
}

/// The difference of two colours already in the metric's space.
double delta(OvGcDeltaE metric, const double* p, const double* q) noexcept {
  switch (metric) {
    case OvGcDeltaE::E94:
      return delta_94(p, q);
    case OvGcDeltaE::CMC:
      return delta_cmc(p, q);
    case OvGcDeltaE::E2000:
      return delta_2000(p, q);
    // Also serves OKLab, where the difference is the plain distance.
    default:
      return delta_76(p, q);
  }
}

}  // namespace

double OvGc_delta_e(const OvGcColorValue& reference, const OvGcColorValue& sample,
                    OvGcDeltaE metric) noexcept {
  const OvGcSpace space = space_of(metric);
  double a[3], b[3];
  components(OvGc_to_space(reference, space), a);
  components(OvGc_to_space(sample, space), b);
  // The reference must stay first, because delta_94 and delta_cmc weight by their first argument.
  return delta(metric, a, b);
}

// Tries each name by CIEDE2000. On a tie the earlier name stays; an empty table gives null and an
// infinite difference.
const char* OvGc_nearest_named(const OvGcColorValue& value, double* difference) noexcept {
  std::size_t count = 0;
  const ovgc::NamedColor* names = ovgc::named_colors(count);
  double lab[3];
  components(OvGc_to_space(value, OvGcSpace::LAB), lab);
  const ovgc::space::Path path = ovgc::space::path(OvGcSpace::SRGB, OvGcSpace::LAB);
  const char* best = nullptr;
  double best_difference = INFINITY;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t rgb = names[i].rgb;
    // Unpacks 0xRRGGBB: 0xff8000 becomes 1, 128 / 255 and 0. Red is not masked, so the bits above
    // it must be zero.
    double c[3] = {(rgb >> 16) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
    ovgc::space::run(path, c);
    const double d = delta_2000(lab, c);
    if (!best || d < best_difference) best = names[i].name, best_difference = d;
  }
  if (difference) *difference = best_difference;
  return best;
}

void OvGc_delta_e_array(OvGcSpace space, const double* references, const double* samples,
                        double* out, std::size_t count, OvGcDeltaE metric) noexcept {
  const ovgc::space::Path path = ovgc::space::path(space, space_of(metric));
  for (std::size_t i = 0; i < count; ++i, references += 3, samples += 3) {
    // run converts in place, so it works on copies and the caller's arrays stay unchanged.
    double p[3] = {references[0], references[1], references[2]};
    double q[3] = {samples[0], samples[1], samples[2]};
    ovgc::space::run(path, p);
    ovgc::space::run(path, q);
    out[i] = delta(metric, p, q);
  }
}
