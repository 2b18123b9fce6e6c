#ifndef OVGCSPACEOPS_H
#define OVGCSPACEOPS_H

// The formulas of the colour spaces, each one step between a space and the space it is
// defined on, and the walk from any space to any other along those steps. Private to the
// library; inline, so that an array conversion runs them in place.

#include <cmath>
#include <cstdint>

#include "ovgcspace.h"

namespace ovgc {

namespace space {

using Matrix = double[3][3];

/// `v` = m × `v`.
inline void multiply(const Matrix& m, double v[3]) noexcept {
  const double x = v[0], y = v[1], z = v[2];
  for (int i = 0; i < 3; ++i) v[i] = m[i][0] * x + m[i][1] * y + m[i][2] * z;
}

// The matrices of CSS Color 4 (the D65–D50 Bradford pair with the digits of colorjs.io
// 0.7.1, which differ from older copies by up to 7e-8).
inline constexpr Matrix kSrgbToXyz = {
    {0.41239079926595934, 0.357584339383878, 0.1804807884018343},
    {0.21263900587151027, 0.715168678767756, 0.07219231536073371},
    {0.01933081871559182, 0.11919477979462598, 0.9505321522496607}};
inline constexpr Matrix kXyzToSrgb = {
    {3.2409699419045226, -1.537383177570094, -0.4986107602930034},
    {-0.9692436362808796, 1.8759675015077202, 0.04155505740717559},
    {0.05563007969699366, -0.20397695888897652, 1.0569715142428786}};
inline constexpr Matrix kP3ToXyz = {{0.4865709486482162, 0.26566769316909306, 0.1982172852343625},
                                    {0.2289745640697488, 0.6917385218365064, 0.079286914093745},
                                    {0.0, 0.04511338185890264, 1.043944368900976}};
inline constexpr Matrix kXyzToP3 = {
    {2.493496911941425, -0.9313836179191239, -0.40271078445071684},
    {-0.8294889695615747, 1.7626640603183463, 0.023624685841943577},
    {0.03584583024378447, -0.07617238926804182, 0.9568845240076872}};
inline constexpr Matrix kA98ToXyz = {
    {0.5766690429101305, 0.1855582379065463, 0.1882286462349947},
    {0.29734497525053605, 0.6273635662554661, 0.07529145849399788},
    {0.02703136138641234, 0.07068885253582723, 0.9913375368376388}};
inline constexpr Matrix kXyzToA98 = {
    {2.0415879038107465, -0.5650069742788596, -0.34473135077832956},
    {-0.9692436362808795, 1.8759675015077202, 0.04155505740717557},
    {0.013444280632031142, -0.11836239223101838, 1.0151749943912054}};
inline constexpr Matrix kProPhotoToXyzD50 = {
    {0.79776664490064230, 0.13518129740053308, 0.03134773412839220},
    {0.28807482881940130, 0.71183523424187300, 0.00008993693872564},
    {0.0, 0.0, 0.82510460251046020}};
inline constexpr Matrix kXyzD50ToProPhoto = {
    {1.34578688164715830, -0.25557208737979464, -0.05110186497554526},
    {-0.54463070512490190, 1.50824774284514680, 0.02052744743642139},
    {0.0, 0.0, 1.21196754563894520}};
inline constexpr Matrix kRec2020ToXyz = {
    {0.6369580483012914, 0.14461690358620832, 0.1688809751641721},
    {0.2627002120112671, 0.6779980715188708, 0.05930171646986196},
    {0.0, 0.028072693049087428, 1.060985057710791}};
inline constexpr Matrix kXyzToRec2020 = {
    {1.716651187971268, -0.355670783776392, -0.253366281373660},
    {-0.666684351832489, 1.616481236634939, 0.0157685458139111},
    {0.017639857445311, -0.042770613257809, 0.942103121235474}};
inline constexpr Matrix kD65ToD50 = {
    {1.0479297925449969, 0.022946870601609652, -0.05019226628920524},
    {0.02962780877005599, 0.9904344267538799, -0.017073799063418826},
    {-0.009243040646204504, 0.015055191490298152, 0.7518742814281371}};
inline constexpr Matrix kD50ToD65 = {
    {0.955473421488075, -0.02309845494876471, 0.06325924320057072},
    {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
    {0.012314014864481998, -0.020507649298898964, 1.330365926242124}};
inline constexpr Matrix kXyzToLms = {{0.8190224379967030, 0.3619062600528904, -0.1288737815209879},
                                     {0.0329836539323885, 0.9292868615863434, 0.0361446663506424},
                                     {0.0481771893596242, 0.2642395317527308, 0.6335478284694309}};
inline constexpr Matrix kLmsToXyz = {
    {1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
    {-0.0405757452148008, 1.1122868032803170, -0.0717110580655164},
    {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816}};
inline constexpr Matrix kLmsToOklab = {
    {0.2104542683093140, 0.7936177747023054, -0.0040720430116193},
    {1.9779985324311684, -2.4285922420485799, 0.4505937096174110},
    {0.0259040424655478, 0.7827717124575296, -0.8086757549230774}};
inline constexpr Matrix kOklabToLms = {{1.0, 0.3963377773761749, 0.2158037573099136},
                                       {1.0, -0.1055613458156586, -0.0638541728258133},
                                       {1.0, -0.0894841775298119, -1.2914855480194092}};

/// The D50 white of CIE Lab, from its chromaticity.
inline constexpr double kD50[3] = {0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};

constexpr double kFullCircle = 360.0;
constexpr double kDegreesPerRadian = 57.29577951308232;

/// Below these a hue is powerless: the chroma of LCh and of OKLCh (a hundred-thousandth of
/// the span of their a and b), the spread of sRGB's channels for HSL and HWB.
constexpr double kLchAchromatic = 250.0 / 100000.0;
constexpr double kOklchAchromatic = 0.8 / 100000.0;
constexpr double kHslAchromatic = 1e-12;

/// A hue in degrees wrapped into [0, 360).
inline double wrapped(double degrees) noexcept {
  if (degrees >= 0.0 && degrees < kFullCircle) return degrees;  // as fmod gives it, sooner
  double h = std::fmod(degrees, kFullCircle);
  if (h < 0) h += kFullCircle;
  return h >= kFullCircle ? 0.0 : h;
}

/// @{
/// The sRGB transfer functions of IEC 61966-2-1 on one value, its magnitude mapped and its
/// sign kept.
inline double srgb_decoded(double encoded) noexcept {
  const double magnitude = std::fabs(encoded);
  const double linear =
      magnitude <= 0.04045 ? magnitude / 12.92 : std::pow((magnitude + 0.055) / 1.055, 2.4);
  return std::copysign(linear, encoded);
}
inline double srgb_encoded(double linear) noexcept {
  const double magnitude = std::fabs(linear);
  const double encoded =
      magnitude <= 0.0031308 ? magnitude * 12.92 : 1.055 * std::pow(magnitude, 1.0 / 2.4) - 0.055;
  return std::copysign(encoded, linear);
}
/// @}

/// A pure power on the magnitude, keeping the sign.
inline double signed_power(double v, double exponent) noexcept {
  return std::copysign(std::pow(std::fabs(v), exponent), v);
}

/// @{
/// ProPhoto's transfer: linear near 0 (below 1/512 linear, 16/512 encoded), a 1.8 power.
inline double prophoto_decoded(double v) noexcept {
  const double magnitude = std::fabs(v);
  return magnitude < 16.0 / 512.0 ? v / 16.0 : std::copysign(std::pow(magnitude, 1.8), v);
}
inline double prophoto_encoded(double v) noexcept {
  const double magnitude = std::fabs(v);
  return magnitude >= 1.0 / 512.0 ? std::copysign(std::pow(magnitude, 1.0 / 1.8), v) : 16.0 * v;
}
/// @}

inline constexpr double kA98Gamma = 563.0 / 256.0;
inline constexpr double kRec2020Gamma = 2.4;

/// @{
/// CIE Lab against the D50 white, from XYZ D50 and back.
inline void xyz_to_lab(double v[3]) noexcept {
  constexpr double epsilon = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
  double f[3];
  for (int i = 0; i < 3; ++i) {
    const double x = v[i] / kD50[i];
    f[i] = x > epsilon ? std::cbrt(x) : (kappa * x + 16.0) / 116.0;
  }
  v[0] = 116.0 * f[1] - 16.0;
  v[1] = 500.0 * (f[0] - f[1]);
  v[2] = 200.0 * (f[1] - f[2]);
}
inline void lab_to_xyz(double v[3]) noexcept {
  constexpr double epsilon3 = 24.0 / 116.0, kappa = 24389.0 / 27.0;
  const double l = v[0];
  const double f1 = (l + 16.0) / 116.0, f0 = v[1] / 500.0 + f1, f2 = f1 - v[2] / 200.0;
  v[0] = (f0 > epsilon3 ? f0 * f0 * f0 : (116.0 * f0 - 16.0) / kappa) * kD50[0];
  v[1] = (l > 8.0 ? f1 * f1 * f1 : l / kappa) * kD50[1];
  v[2] = (f2 > epsilon3 ? f2 * f2 * f2 : (116.0 * f2 - 16.0) / kappa) * kD50[2];
}
/// @}

/// @{
/// OKLab from XYZ D65 and back.
inline void xyz_to_oklab(double v[3]) noexcept {
  multiply(kXyzToLms, v);
  for (int i = 0; i < 3; ++i) v[i] = std::cbrt(v[i]);
  multiply(kLmsToOklab, v);
}
inline void oklab_to_xyz(double v[3]) noexcept {
  multiply(kOklabToLms, v);
  for (int i = 0; i < 3; ++i) v[i] = v[i] * v[i] * v[i];
  multiply(kLmsToXyz, v);
}
/// @}

/// @{
/// Polar (lightness, chroma, hue) from rectangular (lightness, a, b) and back; true when
/// the chroma is below `achromatic`, the hue then 0. A negative chroma counts as 0.
inline bool to_polar(double v[3], double achromatic) noexcept {
  const double a = v[1], b = v[2];
  v[1] = std::sqrt(a * a + b * b);
  const bool powerless = v[1] < achromatic;
  v[2] = powerless ? 0.0 : wrapped(std::atan2(b, a) * kDegreesPerRadian);
  return powerless;
}
inline void from_polar(double v[3]) noexcept {
  const double c = v[1] < 0 ? 0.0 : v[1], h = v[2] / kDegreesPerRadian;
  v[1] = c * std::cos(h);
  v[2] = c * std::sin(h);
}
/// @}

/// The hue of sRGB's channels in degrees, as HSL and HWB share it; true when it is
/// powerless (the channels' spread below kHslAchromatic), then 0.
inline bool rgb_hue(const double v[3], double& hue) noexcept {
  const double r = v[0], g = v[1], b = v[2];
  const double max = std::fmax(std::fmax(r, g), b), min = std::fmin(std::fmin(r, g), b);
  const double d = max - min;
  hue = 0.0;
  if (!(d >= kHslAchromatic)) return true;
  if (max == r)
    hue = (g - b) / d + (g < b ? 6.0 : 0.0);
  else if (max == g)
    hue = (b - r) / d + 2.0;
  else
    hue = (r - g) / d + 4.0;
  hue = wrapped(hue * 60.0);
  return false;
}

/// @{
/// HSL (saturation and lightness 0 to 1) from sRGB and back, as CSS writes them: a
/// negative saturation (beyond the gamut) turns the hue half round. True when the hue is
/// powerless, then 0.
inline bool rgb_to_hsl(double v[3]) noexcept {
  double h = 0.0;
  const bool powerless = rgb_hue(v, h);
  const double max = std::fmax(std::fmax(v[0], v[1]), v[2]);
  const double min = std::fmin(std::fmin(v[0], v[1]), v[2]);
  const double l = (min + max) / 2.0;
  double s = powerless || l == 0.0 || l == 1.0 ? 0.0 : (max - l) / std::fmin(l, 1.0 - l);
  if (s < 0) {
    h = wrapped(h + 180.0);
    s = -s;
  }
  v[0] = h;
  v[1] = s;
  v[2] = l;
  return powerless;
}
inline void hsl_to_rgb(double v[3]) noexcept {
  const double h = wrapped(v[0]), s = v[1], l = v[2];
  const double a = s * std::fmin(l, 1.0 - l);
  const auto f = [&](double n) {
    const double k = std::fmod(n + h / 30.0, 12.0);
    return l - a * std::fmax(-1.0, std::fmin(std::fmin(k - 3.0, 9.0 - k), 1.0));
  };
  v[0] = f(0.0);
  v[1] = f(8.0);
  v[2] = f(4.0);
}
/// @}

/// @{
/// HWB (whiteness and blackness 0 to 1) from sRGB and back, the hue never turned;
/// whiteness and blackness
/// adding up to 1 or more give the grey of their proportion. True when the hue is
/// powerless, then 0.
inline bool rgb_to_hwb(double v[3]) noexcept {
  const double white = std::fmin(std::fmin(v[0], v[1]), v[2]);
  const double black = 1.0 - std::fmax(std::fmax(v[0], v[1]), v[2]);
  const bool powerless = rgb_hue(v, v[0]);
  v[1] = white;
  v[2] = black;
  return powerless;
}
inline void hwb_to_rgb(double v[3]) noexcept {
  const double white = v[1], black = v[2];
  if (white + black >= 1.0) {
    const double grey = white / (white + black);
    v[0] = v[1] = v[2] = grey;
    return;
  }
  v[1] = 1.0;
  v[2] = 0.5;
  hsl_to_rgb(v);
  for (int i = 0; i < 3; ++i) v[i] = v[i] * (1.0 - white - black) + white;
}
/// @}

/// The nodes of the tree of spaces: the public spaces, then the linear forms of the
/// wide-gamut RGB spaces, which only conversions pass through.
enum Node : std::uint8_t {
  kP3Linear = OVGC_SPACE_COUNT,
  kA98Linear,
  kProPhotoLinear,
  kRec2020Linear,
  kNodeCount
};

constexpr int node(OvGcSpace s) { return static_cast<int>(s); }

/// The space each node is defined on; XYZ D65 is the root.
inline constexpr std::uint8_t kParent[kNodeCount] = {node(OvGcSpace::SRGB_LINEAR),
                                                     node(OvGcSpace::XYZ_D65),
                                                     node(OvGcSpace::SRGB),
                                                     node(OvGcSpace::SRGB),
                                                     node(OvGcSpace::XYZ_D50),
                                                     node(OvGcSpace::LAB),
                                                     node(OvGcSpace::XYZ_D65),
                                                     node(OvGcSpace::OKLAB),
                                                     node(OvGcSpace::XYZ_D65),
                                                     node(OvGcSpace::XYZ_D65),
                                                     kP3Linear,
                                                     kA98Linear,
                                                     kProPhotoLinear,
                                                     kRec2020Linear,
                                                     node(OvGcSpace::XYZ_D65),
                                                     node(OvGcSpace::XYZ_D65),
                                                     node(OvGcSpace::XYZ_D50),
                                                     node(OvGcSpace::XYZ_D65)};

/// `v` from node `n` into its parent.
inline void to_parent(int n, double v[3]) noexcept {
  switch (n) {
    case node(OvGcSpace::SRGB):
    case node(OvGcSpace::DISPLAY_P3):
      for (int i = 0; i < 3; ++i) v[i] = srgb_decoded(v[i]);
      return;
    case node(OvGcSpace::SRGB_LINEAR):
      return multiply(kSrgbToXyz, v);
    case node(OvGcSpace::HSL):
      return hsl_to_rgb(v);
    case node(OvGcSpace::HWB):
      return hwb_to_rgb(v);
    case node(OvGcSpace::LAB):
      return lab_to_xyz(v);
    case node(OvGcSpace::LCH):
    case node(OvGcSpace::OKLCH):
      return from_polar(v);
    case node(OvGcSpace::OKLAB):
      return oklab_to_xyz(v);
    case node(OvGcSpace::XYZ_D50):
      return multiply(kD50ToD65, v);
    case node(OvGcSpace::A98_RGB):
      for (int i = 0; i < 3; ++i) v[i] = signed_power(v[i], kA98Gamma);
      return;
    case node(OvGcSpace::PROPHOTO_RGB):
      for (int i = 0; i < 3; ++i) v[i] = prophoto_decoded(v[i]);
      return;
    case node(OvGcSpace::REC2020):
      for (int i = 0; i < 3; ++i) v[i] = signed_power(v[i], kRec2020Gamma);
      return;
    case kP3Linear:
      return multiply(kP3ToXyz, v);
    case kA98Linear:
      return multiply(kA98ToXyz, v);
    case kProPhotoLinear:
      return multiply(kProPhotoToXyzD50, v);
    case kRec2020Linear:
      return multiply(kRec2020ToXyz, v);
    default:
      return;
  }
}

/// `v` from the parent of node `n` into `n`; true when `n` has a hue and it came out
/// powerless (then 0).
inline bool from_parent(int n, double v[3]) noexcept {
  switch (n) {
    case node(OvGcSpace::SRGB):
    case node(OvGcSpace::DISPLAY_P3):
      for (int i = 0; i < 3; ++i) v[i] = srgb_encoded(v[i]);
      return false;
    case node(OvGcSpace::SRGB_LINEAR):
      multiply(kXyzToSrgb, v);
      return false;
    case node(OvGcSpace::HSL):
      return rgb_to_hsl(v);
    case node(OvGcSpace::HWB):
      return rgb_to_hwb(v);
    case node(OvGcSpace::LAB):
      xyz_to_lab(v);
      return false;
    case node(OvGcSpace::LCH):
      return to_polar(v, kLchAchromatic);
    case node(OvGcSpace::OKLCH):
      return to_polar(v, kOklchAchromatic);
    case node(OvGcSpace::OKLAB):
      xyz_to_oklab(v);
      return false;
    case node(OvGcSpace::XYZ_D50):
      multiply(kD65ToD50, v);
      return false;
    case node(OvGcSpace::A98_RGB):
      for (int i = 0; i < 3; ++i) v[i] = signed_power(v[i], 1.0 / kA98Gamma);
      return false;
    case node(OvGcSpace::PROPHOTO_RGB):
      for (int i = 0; i < 3; ++i) v[i] = prophoto_encoded(v[i]);
      return false;
    case node(OvGcSpace::REC2020):
      for (int i = 0; i < 3; ++i) v[i] = signed_power(v[i], 1.0 / kRec2020Gamma);
      return false;
    case kP3Linear:
      multiply(kXyzToP3, v);
      return false;
    case kA98Linear:
      multiply(kXyzToA98, v);
      return false;
    case kProPhotoLinear:
      multiply(kXyzD50ToProPhoto, v);
      return false;
    case kRec2020Linear:
      multiply(kXyzToRec2020, v);
      return false;
    default:
      return false;
  }
}

/// The steps from one space to another: up the tree to the nearest common node, then down.
struct Path {
  static constexpr int kMost = 8;
  std::uint8_t up[kMost];
  std::uint8_t down[kMost];
  int n_up = 0;
  int n_down = 0;
};

inline int depth(int n) noexcept {
  int d = 0;
  for (; n != node(OvGcSpace::XYZ_D65); n = kParent[n]) ++d;
  return d;
}

inline Path path(OvGcSpace from, OvGcSpace to) noexcept {
  Path p;
  int a = node(from), b = node(to);
  int da = depth(a), db = depth(b);
  std::uint8_t down_reversed[Path::kMost];
  while (da > db) p.up[p.n_up++] = static_cast<std::uint8_t>(a), a = kParent[a], --da;
  while (db > da) down_reversed[p.n_down++] = static_cast<std::uint8_t>(b), b = kParent[b], --db;
  while (a != b) {
    p.up[p.n_up++] = static_cast<std::uint8_t>(a), a = kParent[a];
    down_reversed[p.n_down++] = static_cast<std::uint8_t>(b), b = kParent[b];
  }
  for (int i = 0; i < p.n_down; ++i) p.down[i] = down_reversed[p.n_down - 1 - i];
  return p;
}

/// `v` along `p`; true when the last step gave a powerless hue.
inline bool run(const Path& p, double v[3]) noexcept {
  for (int i = 0; i < p.n_up; ++i) to_parent(p.up[i], v);
  bool powerless = false;
  for (int i = 0; i < p.n_down; ++i) powerless = from_parent(p.down[i], v);
  return powerless;
}

}  // namespace space

}  // namespace ovgc

#endif
