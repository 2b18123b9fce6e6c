#ifndef OVGCSPACE_H
#define OVGCSPACE_H

// Colour values in the spaces of CSS Color 4, converted between one another through CIE
// XYZ, mapped into an RGB gamut, compared by colour difference, mixed, and compared for
// contrast; also over arrays of components.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ovgcdefs.h"
#include "ovgchlscolor_i.h"
#include "ovgcrgbacolor_i.h"
#include "ovgcrgbcolor_i.h"

/// The colour spaces of CSS Color 4. The components each stores, in `OvGcColorValue::c`:
/// - SRGB, SRGB_LINEAR, DISPLAY_P3, A98_RGB, PROPHOTO_RGB, REC2020: red, green, blue, 0 to 1
///   within the gamut (values beyond it are kept);
/// - HSL: hue, saturation, lightness; HWB: hue, whiteness, blackness; saturation,
///   lightness, whiteness and blackness stored 0 to 1 (CSS writes them 0 to 100);
/// - LAB: L 0 to 100, a, b (about -125 to 125); LCH: L, chroma (0 to about 150), hue; both
///   relative to D50, as CSS's `lab()` is;
/// - OKLAB: L 0 to 1, a, b (about -0.4 to 0.4); OKLCH: L, chroma (0 to about 0.4), hue;
/// - XYZ_D65, XYZ_D50: X, Y, Z, Y 1 for the white.
/// Hues are in degrees; a conversion gives them in [0, 360).
enum class OvGcSpace : std::uint8_t {
  SRGB,          ///< sRGB, CSS's `srgb` (hex, `rgb()`)
  SRGB_LINEAR,   ///< sRGB's primaries in linear light
  HSL,           ///< hue, saturation, lightness of sRGB
  HWB,           ///< hue, whiteness, blackness of sRGB
  LAB,           ///< CIE Lab, D50
  LCH,           ///< CIE LCh, D50
  OKLAB,         ///< OKLab
  OKLCH,         ///< OKLCh
  XYZ_D65,       ///< CIE XYZ relative to D65
  XYZ_D50,       ///< CIE XYZ relative to D50
  DISPLAY_P3,    ///< Display P3: P3 primaries, D65, sRGB's transfer
  A98_RGB,       ///< the 1998 RGB space of CSS's `a98-rgb`, a 563/256 power
  PROPHOTO_RGB,  ///< ProPhoto RGB, D50, a 1.8 power with a linear toe
  REC2020,       ///< ITU-R BT.2020 primaries, a pure 2.4 power
};

/// The number of spaces of OvGcSpace.
inline constexpr int OVGC_SPACE_COUNT = 14;

/// The bit of OvGcColorValue::missing for alpha; bits 0 to 2 are the components.
inline constexpr unsigned OVGC_MISSING_ALPHA = 1u << 3;

/// A colour in one space: three components and a straight alpha (not premultiplied), 0 to
/// 1. A missing component (CSS `none`) has its bit in `missing` and counts as 0 in a
/// conversion; a hue that a conversion finds powerless (a grey's) comes out missing, as 0.
/// A plain aggregate: no heap, no virtual table.
struct OvGcColorValue {
  OvGcSpace space = OvGcSpace::SRGB;  ///< the space of the components
  double c[3] = {0.0, 0.0, 0.0};      ///< the components, in the ranges of OvGcSpace
  double alpha = 1.0;                 ///< straight alpha
  unsigned missing = 0;               ///< bit k for component k, OVGC_MISSING_ALPHA for alpha
};

/// CSS's name of `space` ("srgb", "xyz-d65", "display-p3", …).
OVGC_API const char* OvGc_space_name(OvGcSpace space) noexcept;

/// The space CSS names `name` (letters in any case), "xyz" also for XYZ_D65; false, with
/// `space` unchanged, for another name.
OVGC_API bool OvGc_space_named(std::string_view name, OvGcSpace& space) noexcept;

/// The index of the hue among `space`'s components, or -1 for a space without one.
OVGC_API int OvGc_space_hue(OvGcSpace space) noexcept;

/// True for the RGB spaces, and HSL and HWB (sRGB's gamut): the spaces with a gamut.
OVGC_API bool OvGc_space_bounded(OvGcSpace space) noexcept;

/// `value` in `space`, with no gamut mapping; alpha and its missing bit unchanged. A
/// missing component counts as 0; the result's hue is missing where it is powerless: an
/// HSL saturation, an LCh or OKLCh chroma near 0, or HWB whiteness and blackness adding up
/// to 1 or more.
OVGC_API OvGcColorValue OvGc_to_space(const OvGcColorValue& value, OvGcSpace space) noexcept;

/// How a colour is brought into a gamut.
enum class OvGcGamut {
  CSS,   ///< CSS Color 4: OKLCh chroma reduced until clipping it is within ΔE OK 0.02
  CLIP,  ///< each RGB component clamped into 0 to 1
};

/// True when `value` lies within `space`'s gamut (the RGB components 0 to 1, give or take
/// `epsilon`); always for a space without one.
OVGC_API bool OvGc_in_gamut(const OvGcColorValue& value, OvGcSpace space,
                            double epsilon = 0.0) noexcept;

/// `value` in `space`, brought into its gamut by `method`; a space without a gamut, and a
/// colour already within it, get the plain conversion. With CSS an OKLab lightness of 1 or
/// more gives white and one of 0 or less black.
OVGC_API OvGcColorValue OvGc_to_gamut(const OvGcColorValue& value, OvGcSpace space,
                                      OvGcGamut method = OvGcGamut::CSS) noexcept;

/// The colour differences.
enum class OvGcDeltaE {
  E76,    ///< CIE 1976: the distance in Lab
  E94,    ///< CIE 1994 with the graphic-arts weights (kL 1, K1 0.045, K2 0.015)
  CMC,    ///< CMC l:c with l 2 and c 1
  E2000,  ///< CIEDE2000, kL = kC = kH = 1
  OK,     ///< the distance in OKLab, lightness 0 to 1
};

/// The difference of `sample` from `reference` (ΔE 94 and CMC are not symmetric: the
/// reference sets the weights). The Lab-based ones compare in CIE Lab D50, where CSS's
/// `lab()` is; alpha plays no part.
OVGC_API double OvGc_delta_e(const OvGcColorValue& reference, const OvGcColorValue& sample,
                             OvGcDeltaE metric = OvGcDeltaE::E2000) noexcept;

/// The CSS named colour nearest `value` by CIEDE2000 (alpha plays no part; `transparent`
/// is not a candidate), the first alphabetically among equals; its difference in
/// `difference` when given.
OVGC_API const char* OvGc_nearest_named(const OvGcColorValue& value,
                                        double* difference = nullptr) noexcept;

/// How a mix interpolates hues, as CSS's hue interpolation methods.
enum class OvGcHueMix {
  SHORTER,     ///< the shorter way round (CSS's default)
  LONGER,      ///< the longer way round
  INCREASING,  ///< with the hue increasing
  DECREASING,  ///< with the hue decreasing
};

/// `a` and `b` mixed in `space`, `amount` of `b` (0 gives `a`, 1 `b`), as CSS
/// interpolates: components premultiplied by alpha, a component missing in one colour
/// taking the other's value (also where it was missing in an analogous component of the
/// colour's own space), hues by `hue`. The result is in `space`, not gamut-mapped.
OVGC_API OvGcColorValue OvGc_mix(const OvGcColorValue& a, const OvGcColorValue& b,
                                 double amount = 0.5, OvGcSpace space = OvGcSpace::OKLAB,
                                 OvGcHueMix hue = OvGcHueMix::SHORTER) noexcept;

/// The relative luminance of WCAG 2: the Y of XYZ D65 of `value` clipped into sRGB (alpha
/// plays no part).
OVGC_API double OvGc_relative_luminance(const OvGcColorValue& value) noexcept;

/// The contrast ratio of WCAG 2 of two relative luminances, the same in either order.
OVGC_API double OvGc_luminance_contrast(double l1, double l2) noexcept;

/// The contrast ratio of WCAG 2, from 1 to 21, the same in either order.
OVGC_API double OvGc_contrast_ratio(const OvGcColorValue& a, const OvGcColorValue& b) noexcept;

/// @{
/// A colour of the library as a value: an RGB colour in SRGB with alpha 1, an HLS colour
/// in HSL (its hue, saturation and lightness as they are), an RGBA colour in SRGB with its
/// components divided by alpha and capped at 1 (transparent black for an alpha within
/// 1e-12 of 0, which left them nothing), any other class as opaque black. The name is not
/// kept.
OVGC_API OvGcColorValue OvGc_color_value(const OvGcColor& color) noexcept;
/// @}

/// @{
/// A value as a colour of the library, unnamed, through sRGB brought into its gamut by
/// `method`: an RGB colour drops alpha; an RGBA colour has its components premultiplied by
/// alpha, as the class counts them (so at alpha 0 the colour is lost); an HLS colour takes
/// the sRGB colour's hue, lightness and saturation.
OVGC_API OvGcRGBColor OvGc_rgb_color(const OvGcColorValue& value,
                                     OvGcGamut method = OvGcGamut::CSS) noexcept;
OVGC_API OvGcRGBAColor OvGc_rgba_color(const OvGcColorValue& value,
                                       OvGcGamut method = OvGcGamut::CSS) noexcept;
OVGC_API OvGcHLSColor OvGc_hls_color(const OvGcColorValue& value,
                                     OvGcGamut method = OvGcGamut::CSS) noexcept;
/// @}

/// @{
/// Over arrays: `count` colours of three components each, one after the other, `in` and
/// `out` the same array or not overlapping. No allocation. A powerless hue comes out as 0
/// (an array has no missing bits).
OVGC_API void OvGc_convert_array(OvGcSpace from, OvGcSpace to, const double* in, double* out,
                                 std::size_t count) noexcept;
OVGC_API void OvGc_to_gamut_array(OvGcSpace from, OvGcSpace to, const double* in, double* out,
                                  std::size_t count, OvGcGamut method = OvGcGamut::CSS) noexcept;
/// `out[i]` is the difference of colour i of `samples` from colour i of `references`,
/// both in `space`.
OVGC_API void OvGc_delta_e_array(OvGcSpace space, const double* references, const double* samples,
                                 double* out, std::size_t count,
                                 OvGcDeltaE metric = OvGcDeltaE::E2000) noexcept;
/// @}

#endif
