// The environment: the studio, images read or given, their prefiltering, and the split-sum
// table.

#include <stb_image.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "ovgcpreview.h"
#include "ovgcshade.h"

namespace ovgc::shade {

namespace {

/// atan2 within 1e-5 radians, without the library's care for every last bit.
double fast_atan2(double y, double x) {
  // Folds the angle into the first octant, where the polynomial holds, then unfolds it in order:
  // swapped axes, negative x, negative y. For y = 2, x = -1, t is 0.5 and r about 0.464; ay > ax
  // makes it 1.107, x < 0 makes it 2.034.
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double big = std::max(ax, ay);
  // Avoids 0 / 0 for the zero vector, whose angle is taken as 0.
  if (big == 0) return 0;
  const double t = std::min(ax, ay) / big, t2 = t * t;
  // A minimax polynomial of atan on [0, 1].
  double r =
      ((((-0.0117212 * t2 + 0.05265332) * t2 - 0.11643287) * t2 + 0.19354346) * t2 - 0.33262347) *
          t2 +
      0.99997726;
  r *= t;
  if (ay > ax) r = M_PI / 2 - r;
  if (x < 0) r = M_PI - r;
  return y < 0 ? -r : r;
}

}  // namespace

// Only ratios of the components enter, so `d` need not have unit length. -z lies at u = 0.5 and +x
// at 0.75; v runs from 0 at +y to 1 at -y, so row 0 of a map looks up.
void direction_to_uv(Vec d, double& u, double& v) {
  u = 0.5 + fast_atan2(d.x, -d.z) / (2 * M_PI);
  v = fast_atan2(std::sqrt(d.x * d.x + d.z * d.z), d.y) / M_PI;
}

// The inverse of direction_to_uv, giving a unit vector. The two must change together, since maps
// are filled through one and read through the other.
Vec uv_to_direction(double u, double v) {
  const double phi = (u - 0.5) * 2 * M_PI, theta = v * M_PI;
  return {std::sin(theta) * std::sin(phi), std::cos(theta), -std::sin(theta) * std::cos(phi)};
}

// Every column of an outer row meets at the pole, so one mean colour stands for it. Needs a filled
// map of at least 1 x 1, and must run again whenever the texels change, because at() reads the
// stored means.
void Map::find_poles() {
  const auto mean = [this](int y) {
    Vec sum;
    for (int x = 0; x < width; ++x) {
      const float* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      sum = sum + Vec{p[0], p[1], p[2]};
    }
    return sum * (1.0 / width);
  };
  north = mean(0);
  south = mean(height - 1);
}

// Bilinear lookup with texel centres at half-integer positions. Columns wrap round the seam; rows
// do not, and beyond the centres of the outer rows the colour blends towards the pole's mean.
Vec Map::at(double u, double v) const {
  const double row = v * height - 0.5;
  if (row < 0 || row > height - 1) {
    const bool top = row < 0;
    // With height 128 and v = 1/512, v * height is 0.25 and t is 0.5: halfway between the pole's
    // colour and the first row's. At the row's centre t reaches 1, so the two branches meet
    // without a step.
    const double t = top ? v * height * 2 : (1 - v) * height * 2;  // 0 at the pole
    const Vec edge = at(u, top ? 0.5 / height : 1 - 0.5 / height);
    return (top ? north : south) * (1 - t) + edge * t;
  }
  // u is within [0, 1] give or take a rounding, so one step wraps it.
  double fx = u * width - 0.5;
  // With width 4 and u = 0, fx is -0.5 and wraps to 3.5: columns 3 and 0 are mixed equally, which
  // hides the seam.
  if (fx < 0) fx += width;
  if (fx >= width) fx -= width;
  const int xa = std::min(static_cast<int>(fx), width - 1), xb = xa + 1 == width ? 0 : xa + 1;
  // On the centre of the last row there is no row below, so yb stays on ya; ty is 0 there.
  const int ya = static_cast<int>(row), yb = std::min(ya + 1, height - 1);
  const double tx = fx - xa, ty = row - ya;
  const float* a = &rgb[(static_cast<std::size_t>(ya) * width + xa) * 3];
  const float* b = &rgb[(static_cast<std::size_t>(ya) * width + xb) * 3];
  const float* c = &rgb[(static_cast<std::size_t>(yb) * width + xa) * 3];
  const float* d = &rgb[(static_cast<std::size_t>(yb) * width + xb) * 3];
  const double wa = (1 - tx) * (1 - ty), wb = tx * (1 - ty), wc = (1 - tx) * ty, wd = tx * ty;
  return {a[0] * wa + b[0] * wb + c[0] * wc + d[0] * wd,
          a[1] * wa + b[1] * wb + c[1] * wc + d[1] * wd,
          a[2] * wa + b[2] * wb + c[2] * wc + d[2] * wd};
}

// Box filter that keeps each side at 1 or more, so repeated halving ends at 1 x 1. The block size
// is worked out per axis: 256 x 128 averages blocks of 2 x 2, while 2 x 1 averages 2 x 1.
Map Map::half() const {
  Map out;
  out.width = std::max(1, width / 2);
  out.height = std::max(1, height / 2);
  out.rgb.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0.0f);
  const int sx = width / out.width, sy = height / out.height;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int j = 0; j < sy; ++j)
          for (int i = 0; i < sx; ++i)
            sum += rgb[((static_cast<std::size_t>(y) * sy + j) * width +
                        static_cast<std::size_t>(x) * sx + i) *
                           3 +
                       c];
        out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3 + c] =
            static_cast<float>(sum / (sx * sy));
      }
  out.find_poles();
  return out;
}

namespace {

/// The i-th of n points of the Hammersley set.
void hammersley(unsigned i, unsigned n, double& a, double& b) {
  // Reverses the 32 bits of i by swapping ever different group sizes, then scales by 2^-32, the
  // radical inverse in base 2. For i = 1 and n = 4 the reversed bits are 0x80000000, so a = 0.375
  // and b = 0.5.
  unsigned bits = i;
  bits = (bits << 16u) | (bits >> 16u);
  bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
  bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
  bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
  bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
  // The half step keeps a strictly between 0 and 1, so the numerator 1 - a in ggx_half stays above
  // zero.
  a = (i + 0.5) / n;
  b = bits * 2.3283064365386963e-10;
}

/// A half vector drawn from GGX around `n` for the sample point (a, b).
Vec ggx_half(double a, double b, double alpha, Vec n) {
  // Inverts the GGX distribution: a sets the tilt from `n`, b the turn about it. At a = 0.5, alpha
  // = 1 gives a cosine of 0.707 and alpha = 0.25 gives 0.970, so smaller alphas crowd the samples
  // around `n`.
  const double phi = 2 * M_PI * b;
  const double cos_theta = std::sqrt((1 - a) / (1 + (alpha * alpha - 1) * a));
  const double sin_theta = std::sqrt(std::max(0.0, 1 - cos_theta * cos_theta));
  // Nearly parallel vectors have a cross product near zero that cannot be normalized, so the
  // helper axis changes when `n` is close to the z axis.
  const Vec up = std::fabs(n.z) < 0.999 ? Vec{0, 0, 1} : Vec{1, 0, 0};
  const Vec t = normalized(cross(up, n)), s = cross(n, t);
  return normalized(t * (sin_theta * std::cos(phi)) + s * (sin_theta * std::sin(phi)) +
                    n * cos_theta);
}

/// The largest side of the image the reflections start from.
constexpr int kWidest = 512;

}  // namespace

// Takes the image over and builds what radiance() and diffuse() read: level 0 is the image itself,
// each later level its GGX blur at a rising roughness, and `sh` its irradiance. The image needs
// sides of at least 1.
std::unique_ptr<OvGcEnvironment::Maps> prefilter(Map image) {
  auto maps = std::make_unique<OvGcEnvironment::Maps>();
  image.find_poles();
  while (image.width > kWidest) image = image.half();
  // The image's own chain of halvings, which rough reflections read from.
  std::vector<Map> chain{std::move(image)};
  while (chain.back().width > 1 || chain.back().height > 1) chain.push_back(chain.back().half());
  // A reference into the vector, valid because the chain is complete and no longer grows.
  const Map& top = chain.front();
  // The mean solid angle of a texel, the sphere's 4π shared out evenly; the stretching towards the
  // poles is ignored.
  const double texel_angle = 4 * M_PI / (static_cast<double>(top.width) * top.height);
  maps->levels[0] = top;
  for (int k = 1; k < kLevels; ++k) {
    // Level k stands for roughness k / (kLevels - 1), the spacing radiance() and blended() assume
    // when they turn a roughness back into a level.
    const double roughness = k / double(kLevels - 1), alpha = roughness * roughness;
    // Rougher lobes are wider: fewer texels, more samples.
    const unsigned kSamples =
        k < 3 ? 32u + 16u * static_cast<unsigned>(k) : 64u * static_cast<unsigned>(k - 1);
    Map& level = maps->levels[k];
    // For a top at least 128 wide the widths are 128, 64, then 32 from k = 3 on; a narrower top
    // still gets 32, enough texels for a smooth lookup.
    level.width = std::max(32, std::min(top.width, 128 >> (k - 1)));
    level.height = std::max(8, level.width / 2);
    level.rgb.resize(static_cast<std::size_t>(level.width) * level.height * 3);
    // The samples are the same about every direction: their half vectors about +z, their
    // weights and the halvings they read.
    struct Sample {
      Vec h;
      int l0, l1;
      double t;
    };
    // Built once per level so that the texel loop only has to rotate the half vectors.
    std::vector<Sample> samples;
    for (unsigned i = 0; i < kSamples; ++i) {
      double a, b;
      hammersley(i, kSamples, a, b);
      const Vec h = ggx_half(a, b, alpha, {0, 0, 1});
      // The view is taken along the normal, so N·L is 2(N·H)² - 1. Half vectors tilted 45 degrees
      // or more reflect to or below the horizon and are dropped.
      if (2 * h.z * h.z - 1 <= 0) continue;  // N·L
      // Filtered importance sampling: read the halving whose texels are as large as the
      // sample's share of the lobe.
      const double pdf = ggx(h.z, alpha) / 4;
      // Each halving makes a texel cover four times the solid angle, hence half the log2. A sample
      // whose share is 16 top texels gives 0.5 * 4 + 1 = 3, the extra 1 reading one halving
      // blurrier to calm noise. The clamp keeps the result within the chain.
      const double lod = std::clamp(0.5 * std::log2(1 / (kSamples * pdf * texel_angle)) + 1, 0.0,
                                    static_cast<double>(chain.size()) - 1.0);
      const int l0 = static_cast<int>(lod);
      samples.push_back({h, l0, std::min(l0 + 1, static_cast<int>(chain.size()) - 1), lod - l0});
    }
    for (int y = 0; y < level.height; ++y) {
      for (int x = 0; x < level.width; ++x) {
        const Vec n = uv_to_direction((x + 0.5) / level.width, (y + 0.5) / level.height);
        const Vec up = std::fabs(n.z) < 0.999 ? Vec{0, 0, 1} : Vec{1, 0, 0};
        const Vec t = normalized(cross(up, n)), b = cross(n, t);
        Vec sum;
        double weight = 0;
        for (const Sample& sample : samples) {
          const Vec h = t * sample.h.x + b * sample.h.y + n * sample.h.z;
          // Mirrors the view, which is `n`, about h. In this orthonormal frame n·h is simply
          // sample.h.z.
          const Vec l = h * (2 * sample.h.z) - n;
          // Weighing by N·L and dividing by the sum of the weights leaves an evenly lit image
          // unchanged. The samples kept above all have a positive nl.
          const double nl = 2 * sample.h.z * sample.h.z - 1;
          double u, v;
          direction_to_uv(l, u, v);
          sum = sum + (chain[sample.l0].at(u, v) * (1 - sample.t) +
                       chain[sample.l1].at(u, v) * sample.t) *
                          nl;
          weight += nl;
        }
        float* out = &level.rgb[(static_cast<std::size_t>(y) * level.width + x) * 3];
        const Vec mean = weight > 0 ? sum * (1 / weight) : Vec{};
        out[0] = static_cast<float>(mean.x);
        out[1] = static_cast<float>(mean.y);
        out[2] = static_cast<float>(mean.z);
      }
    }
    // Needed before at() reads this level near its poles.
    level.find_poles();
  }
  // Irradiance as nine spherical harmonics of a small halving, its texels weighed by
  // their solid angle, the weights scaled to sum to the sphere's.
  const Map* small = &chain.front();
  // Takes the first, and so the largest, map no wider than 64; without the break the last one, 1 x
  // 1, would win. Nine harmonics hold only slow changes, so finer texels would add cost and little
  // else.
  for (const Map& m : chain)
    if (m.width <= 64) {
      small = &m;
      break;
    }
  double sh[9][3] = {}, total = 0;
  for (int y = 0; y < small->height; ++y) {
    // Texels of a latitude-longitude map shrink towards the poles with the sine of the polar
    // angle; without this weight the poles would count too much.
    const double w = std::sin((y + 0.5) / small->height * M_PI);
    for (int x = 0; x < small->width; ++x) {
      const Vec d = uv_to_direction((x + 0.5) / small->width, (y + 0.5) / small->height);
      // The order y, z, x, xy, yz, 3z² - 1, xz, x² - y² must match `band`, `constant` and the sum
      // in diffuse().
      const double basis[9] = {0.282095,
                               0.488603 * d.y,
                               0.488603 * d.z,
                               0.488603 * d.x,
                               1.092548 * d.x * d.y,
                               1.092548 * d.y * d.z,
                               0.315392 * (3 * d.z * d.z - 1),
                               1.092548 * d.x * d.z,
                               0.546274 * (d.x * d.x - d.y * d.y)};
      const float* p = &small->rgb[(static_cast<std::size_t>(y) * small->width + x) * 3];
      for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 3; ++c) sh[i][c] += basis[i] * p[c] * w;
      total += w;
    }
  }
  // The cosine lobe's convolution per band (π, 2π/3, π/4), over π.
  const double band[9] = {1, 2 / 3.0, 2 / 3.0, 2 / 3.0, 0.25, 0.25, 0.25, 0.25, 0.25};
  const double constant[9] = {0.282095, 0.488603, 0.488603, 0.488603, 1.092548,
                              1.092548, 0.315392, 1.092548, 0.546274};
  for (int i = 0; i < 9; ++i) {
    // Folding in the basis constants lets diffuse() evaluate bare polynomials. For uniform light
    // L, sh[0] sums to 0.282095 * L * total, and 4π * 0.282095² is 1, so the first coefficient
    // comes out as L.
    const double k = (4 * M_PI / total) * band[i] * constant[i];
    maps->sh[i] = Vec{sh[i][0], sh[i][1], sh[i][2]} * k;
  }
  return maps;
}

// Expects a unit `d`, since its dot products are compared with cosines.
Vec studio_light(Vec d) {
  const auto smooth = [](double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
  };
  // Floor to ceiling, with a soft horizon.
  const double up = smooth(-0.08, 0.12, d.y);
  const Vec floor{0.16, 0.155, 0.15}, ceiling{0.55, 0.56, 0.6};
  // At d.y = 0 the blend is 0.352, still mostly floor; straight up it is 1, and the ceiling gains
  // a further 0.25 per channel.
  Vec light = floor * (1 - up) + ceiling * up + Vec{0.25, 0.25, 0.25} * (up * d.y);
  // Softboxes: a direction, a cosine at which the edge starts and one where it is dark.
  const struct {
    Vec at;
    double inner, outer, power;
  } boxes[] = {
      {normalized({-0.7, 0.65, 0.55}), 0.955, 0.93, 9.0},  // key, upper left in front
      {normalized({0.95, 0.15, -0.1}), 0.985, 0.96, 4.0},  // strip at the right
      {normalized({0.1, 0.8, -0.6}), 0.975, 0.95, 5.0},    // above, behind
  };
  // The outer cosine is the smaller one, so smooth() rises from 0 there to 1 at the inner. The key
  // light is full within about 17 degrees of its axis and gone beyond about 22. Overlapping boxes
  // add up.
  for (const auto& box : boxes)
    light = light + Vec{1, 1, 1} * (box.power * smooth(box.outer, box.inner, dot(d, box.at)));
  return light;
}

// Tabulates, by N·V and roughness, the reflected share as F0 * a + b, plus the sheen's share.
// Splitting Fresnel into F0 * (1 - fc) + fc is what makes the table independent of the material's
// F0.
SplitSum::SplitSum() {
  constexpr unsigned kSamples = 256;
  for (int i = 0; i < kSide; ++i) {
    // Kept off zero so that the view never lies exactly in the surface.
    const double nv = std::max(1e-3, i / double(kSide - 1));
    const Vec v{std::sqrt(1 - nv * nv), 0, nv}, n{0, 0, 1};
    for (int j = 0; j < kSide; ++j) {
      const double roughness = j / double(kSide - 1);
      const double alpha = std::max(kMinAlpha, roughness * roughness);
      double a = 0, b = 0, sheen = 0;
      const double sheen_alpha = std::max(0.07, roughness * roughness);
      for (unsigned s = 0; s < kSamples; ++s) {
        double p, q;
        hammersley(s, kSamples, p, q);
        const Vec h = ggx_half(p, q, alpha, n);
        const double vh = dot(v, h);
        const Vec l = h * (2 * vh) - v;
        const double nl = l.z, nh = h.z;
        // Samples reflected below the surface add nothing but still count in the division by
        // kSamples: that light is lost.
        if (nl > 0 && vh > 0) {
          // The BRDF times N·L over the sample's density. The GGX term stands in both and cancels,
          // leaving only visibility and the cosines.
          const double g = 4 * smith_visibility(nl, nv, alpha) * nl * vh / nh;
          const double fc = schlick(vh);
          a += (1 - fc) * g;
          b += fc * g;
        }
        // Sheen by uniform samples of the hemisphere.
        const double cos_theta = p, phi = 2 * M_PI * q, sin_theta = std::sqrt(1 - p * p);
        const Vec ls{sin_theta * std::cos(phi), sin_theta * std::sin(phi), cos_theta};
        const Vec hs = normalized(ls + v);
        sheen += charlie(hs.z, sheen_alpha) * neubelt(ls.z, nv) * ls.z * 2 * M_PI;
      }
      // Never more light out than in, whatever the sampling's noise.
      const double scale = std::min(1.0, kSamples / std::max(1e-12, a + b));
      table_[i][j][0] = static_cast<float>(a / kSamples * std::min(1.0, scale));
      table_[i][j][1] = static_cast<float>(b / kSamples * std::min(1.0, scale));
      table_[i][j][2] = static_cast<float>(std::min(1.0, sheen / kSamples));
    }
  }
}

const SplitSum& SplitSum::instance() {
  // Computed on first use, once, and then shared; the language makes concurrent first callers wait
  // for it.
  static const SplitSum table;
  return table;
}

void SplitSum::at(double nv, double roughness, double& a, double& b, double& sheen) const {
  const double fi = std::clamp(nv, 0.0, 1.0) * (kSide - 1);
  const double fj = std::clamp(roughness, 0.0, 1.0) * (kSide - 1);
  // Stopping at kSide - 2 keeps the neighbour at +1 inside the table; at nv = 1 the weight ti is
  // then 1 and the last row is read alone.
  const int i0 = std::min(static_cast<int>(fi), kSide - 2),
            j0 = std::min(static_cast<int>(fj), kSide - 2);
  const double ti = fi - i0, tj = fj - j0;
  double out[3];
  for (int c = 0; c < 3; ++c)
    out[c] = (table_[i0][j0][c] * (1 - tj) + table_[i0][j0 + 1][c] * tj) * (1 - ti) +
             (table_[i0 + 1][j0][c] * (1 - tj) + table_[i0 + 1][j0 + 1][c] * tj) * ti;
  a = out[0], b = out[1], sheen = out[2];
}

}  // namespace ovgc::shade

using ovgc::shade::Map;
using ovgc::shade::Vec;

Vec OvGcEnvironment::Maps::radiance(Vec d, double roughness) const {
  double u, v;
  ovgc::shade::direction_to_uv(d, u, v);
  // Mixes the two levels around the roughness. At roughness 1, k is kLevels - 2 and t is 1; when t
  // is 0, as for a mirror, a single lookup is enough.
  const double f = std::clamp(roughness, 0.0, 1.0) * (ovgc::shade::kLevels - 1);
  const int k = std::min(static_cast<int>(f), ovgc::shade::kLevels - 2);
  const double t = f - k;
  if (t == 0) return levels[k].at(u, v);
  return levels[k].at(u, v) * (1 - t) + levels[k + 1].at(u, v) * t;
}

// Bakes the mix radiance() would make into one map of level k's size, so that later lookups read
// one map instead of two. For a roughness below 1 / (kLevels - 1) it returns false and leaves
// `out` untouched.
bool OvGcEnvironment::Maps::blended(double roughness, Map& out) const {
  const double f = std::clamp(roughness, 0.0, 1.0) * (ovgc::shade::kLevels - 1);
  const int k = std::min(static_cast<int>(f), ovgc::shade::kLevels - 2);
  if (k == 0) return false;
  const double t = f - k;
  out = levels[k];
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      float* p = &out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3];
      // Read by position, not by index, as the next level may have fewer texels.
      const Vec next = levels[k + 1].at((x + 0.5) / out.width, (y + 0.5) / out.height);
      p[0] = static_cast<float>(p[0] * (1 - t) + next.x * t);
      p[1] = static_cast<float>(p[1] * (1 - t) + next.y * t);
      p[2] = static_cast<float>(p[2] * (1 - t) + next.z * t);
    }
  // The copied pole colours are still level k's, so they are taken again from the mixed texels.
  out.find_poles();
  return true;
}

// Irradiance over π for a unit normal: uniform light L gives back L. The short series can dip
// below zero opposite a strong light, hence the clamp.
Vec OvGcEnvironment::Maps::diffuse(Vec n) const {
  const Vec e = sh[0] + sh[1] * n.y + sh[2] * n.z + sh[3] * n.x + sh[4] * (n.x * n.y) +
                sh[5] * (n.y * n.z) + sh[6] * (3 * n.z * n.z - 1) + sh[7] * (n.x * n.z) +
                sh[8] * (n.x * n.x - n.y * n.y);
  return {std::max(0.0, e.x), std::max(0.0, e.y), std::max(0.0, e.z)};
}

OvGcEnvironment::OvGcEnvironment(std::unique_ptr<Maps> maps) noexcept : maps_(std::move(maps)) {}
// Defaulted here, where Maps is a complete type, as deleting it through the unique_ptr requires.
OvGcEnvironment::~OvGcEnvironment() = default;

namespace {

std::shared_ptr<const OvGcEnvironment> make_environment(Map image);

}  // namespace

namespace {

std::shared_ptr<const OvGcEnvironment> make_studio() {
  Map image;
  image.width = 256;
  image.height = 128;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Vec light = ovgc::shade::studio_light(
          ovgc::shade::uv_to_direction((x + 0.5) / image.width, (y + 0.5) / image.height));
      float* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
      p[0] = static_cast<float>(light.x);
      p[1] = static_cast<float>(light.y);
      p[2] = static_cast<float>(light.z);
    }
  return make_environment(std::move(image));
}

}  // namespace

// All callers share one environment, and the first pays for the prefiltering. Only a failed
// allocation becomes nullptr; being noexcept, any other exception would end the program.
std::shared_ptr<const OvGcEnvironment> OvGcEnvironment::studio() noexcept {
  try {
    // Made by the first call that finds the memory; a call that does not is tried again.
    static const std::shared_ptr<const OvGcEnvironment> made = make_studio();
    return made;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Copies width * height * 3 packed floats, the top row first, so the caller's buffer may go once
// the call returns. Gives nullptr for a null pointer, a side outside 1 to 16384, or lack of
// memory.
std::shared_ptr<const OvGcEnvironment> OvGcEnvironment::from_pixels(const float* rgb, int width,
                                                                    int height) noexcept {
  if (!rgb || width < 1 || height < 1 || width > 16384 || height > 16384) return nullptr;
  try {
    Map image;
    image.width = width;
    image.height = height;
    image.rgb.assign(rgb, rgb + static_cast<std::size_t>(width) * height * 3);
    // NaN fails the comparison and becomes 0, as negatives do, and infinity becomes FLT_MAX. A
    // single NaN would otherwise spread through the halvings into every blurred level and the
    // harmonics.
    for (float& value : image.rgb) value = value > 0 ? std::min(value, FLT_MAX) : 0.0f;
    return make_environment(std::move(image));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::shared_ptr<const OvGcEnvironment> OvGcEnvironment::read_hdr(const std::string& path,
                                                                 std::string& problem) noexcept {
  try {
    problem.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      problem = "cannot open '" + path + "': " + std::strerror(errno);
      return nullptr;
    }
    // Closes the file on each return below.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> open(file, std::fclose);
    // stb_image puts the file position back after this test, so the load that follows starts from
    // the same place.
    if (!stbi_is_hdr_from_file(file)) {
      problem = "'" + path + "' is not a Radiance HDR image";
      return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    // The final 3 asks for three floats per pixel whatever the file holds, the layout from_pixels
    // expects.
    float* pixels = stbi_loadf_from_file(file, &width, &height, &channels, 3);
    if (!pixels) {
      problem = "cannot read '" + path + "' (" + stbi_failure_reason() + ")";
      return nullptr;
    }
    // Frees the decoded pixels on leaving; from_pixels has made its own copy by then.
    const std::unique_ptr<float, void (*)(void*)> owned(pixels, stbi_image_free);
    auto made = from_pixels(pixels, width, height);
    if (!made) problem = "'" + path + "' is too large an environment";
    return made;
  } catch (const std::bad_alloc&) {
    problem = "out of memory";
    return nullptr;
  }
}

namespace {

// The one way from an image to an environment, for the studio and given pixels alike. Allocation
// failures pass through to the callers, which turn them into nullptr.
std::shared_ptr<const OvGcEnvironment> make_environment(Map image) {
  return std::make_shared<const OvGcEnvironment>(ovgc::shade::prefilter(std::move(image)));
}

}  // namespace
