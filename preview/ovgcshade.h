#ifndef OVGCSHADE_H
#define OVGCSHADE_H

// The numbers of physically based shading: vectors, the GGX microfacet terms, the
// environment's prefiltered maps and the split-sum table. Private to the preview library.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ovgcpreview.h"

namespace ovgc::shade {

struct Vec {
  double x = 0, y = 0, z = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec operator*(Vec a, Vec b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec normalized(Vec a) {
  const double length = std::sqrt(dot(a, a));
  return length > 0 ? a * (1 / length) : Vec{0, 0, 1};
}
inline double largest(Vec a) { return std::max({a.x, a.y, a.z}); }

/// The smallest GGX alpha (roughness squared) shaded, so that a mirror's key light stays
/// finite.
constexpr double kMinAlpha = 1e-3;

/// GGX's normal distribution for `nh` = N·H.
inline double ggx(double nh, double alpha) {
  const double a2 = alpha * alpha, d = nh * nh * (a2 - 1) + 1;
  return a2 / (M_PI * d * d);
}
/// Smith's height-correlated masking-shadowing, divided by 4 N·L N·V.
inline double smith_visibility(double nl, double nv, double alpha) {
  const double a2 = alpha * alpha;
  const double v =
      nl * std::sqrt(nv * nv * (1 - a2) + a2) + nv * std::sqrt(nl * nl * (1 - a2) + a2);
  return v > 0 ? 0.5 / v : 0.0;
}
/// Schlick's Fresnel weight (1 − cos)^5.
inline double schlick(double cosine) {
  const double m = std::clamp(1 - cosine, 0.0, 1.0), m2 = m * m;
  return m2 * m2 * m;
}
/// The Charlie sheen distribution and Neubelt's visibility, for sheen roughness `alpha`.
inline double charlie(double nh, double alpha) {
  const double inverse = 1 / alpha, sin2 = std::max(0.0, 1 - nh * nh);
  return (2 + inverse) * std::pow(sin2, 0.5 * inverse) / (2 * M_PI);
}
inline double neubelt(double nl, double nv) { return 1 / (4 * (nl + nv - nl * nv)); }

/// Direction (y up, the viewer on +z) to equirectangular coordinates in [0, 1]: the middle
/// column looks along −z, the top row straight up; and back.
void direction_to_uv(Vec d, double& u, double& v);
Vec uv_to_direction(double u, double v);

/// An equirectangular image of linear RGB floats.
struct Map {
  int width = 0, height = 0;
  std::vector<float> rgb;
  Vec north, south;  // the means of the top and the bottom row
  /// Bilinear, wrapping around; past the first and last rows' centres, toward the pole's
  /// mean, so that a direction crossing a pole finds no seam.
  Vec at(double u, double v) const;
  /// Halved each way (at least 1), each texel the mean of those it covers.
  Map half() const;
  /// Sets the poles' means from the rows.
  void find_poles();
};

/// The studio's light along `d`.
Vec studio_light(Vec d);

/// The number of roughnesses the reflections are prefiltered for, evenly from 0 to 1.
constexpr int kLevels = 6;

/// The split-sum table of GGX with Smith's height-correlated term: for N·V and roughness,
/// the scale and bias of F0 (F0 × a + F90 × b) and the directional albedo of the Charlie
/// sheen; computed once.
class SplitSum {
 public:
  static const SplitSum& instance();
  void at(double nv, double roughness, double& a, double& b, double& sheen) const;

 private:
  SplitSum();
  static constexpr int kSide = 32;
  float table_[kSide][kSide][3];
};

/// The prefiltered maps of an environment image.
std::unique_ptr<OvGcEnvironment::Maps> prefilter(Map image);

}  // namespace ovgc::shade

/// The environment as the renderer reads it.
struct OvGcEnvironment::Maps {
  ovgc::shade::Map levels[ovgc::shade::kLevels];  // level 0 the image itself
  /// Irradiance over π, as the nine spherical harmonics' coefficients times their basis
  /// constants, in the order 1, y, z, x, xy, yz, 3z² − 1, xz, x² − y².
  ovgc::shade::Vec sh[9];
  /// The prefiltered light arriving along `d` reflected by a surface of `roughness`.
  ovgc::shade::Vec radiance(ovgc::shade::Vec d, double roughness) const;
  /// The reflections for one roughness as one map, so that a surface of that roughness
  /// reads one map and not two; false, `out` untouched, where the two maps for it are the
  /// largest (below the first step of roughness), whose blend would cost more than it saves.
  bool blended(double roughness, ovgc::shade::Map& out) const;
  /// The light that a white Lambertian surface of normal `n` sends back (irradiance / π).
  ovgc::shade::Vec diffuse(ovgc::shade::Vec n) const;
};

#endif
