#ifndef OVGCNOTATION_H
#define OVGCNOTATION_H

// Colours as people write them: CSS colour strings, hexadecimal, the CSS named colours and
// the library's own notation, their numbers in the syntax of ovgcnumber.h, which comes
// with this header; the sRGB transfer functions.

#include <memory>
#include <string>
#include <string_view>

#include "ovgccolor_i.h"
#include "ovgcdefs.h"
#include "ovgcnumber.h"
#include "ovgcspace.h"

/// Reads one colour, with blanks allowed around it, in any of these notations (letters in
/// any case), optionally followed by `--name NAME` (the rest of the text, without the
/// blanks around it):
/// - the library's own: `rgb R G B`, `rgba R G B A` or `hls H L S`, components in the
///   model's scale, clamped by the colour as its constructor does;
/// - CSS hex: `#rgb`, `#rgba`, `#rrggbb`, `#rrggbbaa`;
/// - CSS `rgb()` and `rgba()`, legacy (`rgb(255, 128, 0)`, `rgba(255, 128, 0, 0.5)`: all
///   channels numbers or all percentages) or modern (`rgb(255 128 0 / 50%)`);
/// - CSS `hsl()` and `hsla()`, legacy (`hsl(30, 100%, 50%)`) or modern
///   (`hsl(30deg 100% 50% / 0.5)`), the hue a number of degrees or an angle in `deg`,
///   `rad`, `grad` or `turn`;
/// - CSS `hwb()`, `lab()`, `lch()`, `oklab()`, `oklch()`, and `color()` with one of the
///   spaces `srgb`, `srgb-linear`, `display-p3`, `a98-rgb`, `prophoto-rgb`, `rec2020`,
///   `xyz`, `xyz-d50` and `xyz-d65`, modern only; a percentage stands for its share of
///   each component's reference range (100% is 100 for a Lab lightness, 125 for a or b,
///   150 for an LCh chroma; 1 for an OKLab lightness, 0.4 for a, b or an OKLCh chroma; 1
///   for the components of color(), 255 for rgb(), and 100 for the others);
/// - `none` for any component or the alpha of a modern form;
/// - the 148 CSS named colours and `transparent`.
/// As CSS does, a hue is wrapped into [0, 360), the channels of rgb(), hsl() and hwb(),
/// Lab and OKLab lightness, chroma and alpha are clamped into their ranges, and the
/// others are kept as written. The CSS forms' numbers are CSS numbers (no point without a
/// digit after it); the library's own take the syntax of OvGc_parse_number. In the CSS
/// functions a comment (`/* ... */`) may stand between the tokens, as a blank does.
/// Relative colours (`from`), `color-mix()` and `calc()` are refused, saying so.
/// A colour written without alpha is an OvGcRGBColor, or an OvGcHLSColor for hsl(); one
/// with alpha is an OvGcRGBAColor, its components premultiplied by alpha, as the library's
/// RGBA colours count them (so at alpha 0 its colour is lost: OvGc_parse_value keeps it).
/// A colour of another space is brought into sRGB by CSS's gamut mapping; `none` counts
/// as 0. CSS colours are unnamed unless `--name` follows.
/// Gives a new colour the caller owns, or null: then `error`, when given, says what was
/// not understood, quoting at most 40 bytes of the text (empty when memory ran out).
OVGC_API std::unique_ptr<OvGcColor> OvGc_parse_color(std::string_view text,
                                                     std::string* error = nullptr) noexcept;

/// The ways OvGc_format_color writes a colour.
enum class OvGcNotation {
  OWN,        ///< the library's notation, in the colour's model, numbers in shortest form
  HEX,        ///< `#rrggbb`, or `#rrggbbaa` when the alpha byte is below 255 (`#00000000` for 0)
  CSS_RGB,    ///< `rgb(255 128 0)`, or `rgb(255 128 0 / 0.5)` when alpha is below 1
  CSS_HSL,    ///< `hsl(30 100% 50%)`, or with ` / 0.5` when alpha is below 1
  CSS_NAME,   ///< the first CSS name (alphabetically) of what HEX writes (`transparent` for
              ///< `#00000000`), else as HEX
  CSS,        ///< as CSS serialises a colour: sRGB, HSL and HWB as `rgb(255, 128, 0)` or
              ///< `rgba(255, 128, 0, 0.5)`, an HSL or HWB colour with a component `none` as
              ///< `hsl(30 100 none)`, Lab, LCh, OKLab and OKLCh in their own functions, the
              ///< other spaces in color(); a colour read from color() is written back with
              ///< CSS_COLOR
  CSS_HWB,    ///< `hwb(120 10 20)`, brought into sRGB's gamut
  CSS_LAB,    ///< `lab(50 20 -30)`
  CSS_LCH,    ///< `lch(50 30 120)`
  CSS_OKLAB,  ///< `oklab(0.7 0.1 -0.1)`
  CSS_OKLCH,  ///< `oklch(0.7 0.1 150)`
  CSS_COLOR,  ///< `color(display-p3 1 0 0)`, in the colour's space when color() has it, else
              ///< in srgb
};

/// Reads one colour as OvGc_parse_color does (without `--name`) into a value in its own
/// space, alpha straight as written, `none` as a missing component (so
/// `rgba(0, 255, 0, 0)` keeps its green); the library's own notation gives the value of the
/// colour OvGc_parse_color makes. `notation`, when given, receives the notation the text
/// is in: OWN, HEX, CSS_NAME, CSS_RGB (`rgb()`), CSS_HSL, CSS_HWB, CSS_LAB, CSS_LCH,
/// CSS_OKLAB, CSS_OKLCH or CSS_COLOR. False, `value` unchanged and `error` as for
/// OvGc_parse_color, when it is not a colour.
OVGC_API bool OvGc_parse_value(std::string_view text, OvGcColorValue& value,
                               std::string* error = nullptr,
                               OvGcNotation* notation = nullptr) noexcept;

/// Writes `value` in `notation` into `out`, whose storage is reused. The 8-bit notations
/// and CSS_HSL write it brought into sRGB by CSS's gamut mapping, and keep the colour of
/// a transparent one (`#00ff0000`); CSS and the CSS functions write their numbers to six
/// significant digits, as browsers serialise them, a missing component as `none` (as 0
/// where the form has no `none`), and alpha only below 1. OWN writes the colour that
/// OvGc_parse_color would make of it. A NaN component counts as 0. False, with `out`
/// empty, when memory ran out.
OVGC_API bool OvGc_format_value(const OvGcColorValue& value, OvGcNotation notation,
                                std::string& out) noexcept;

/// The same text as a new string; empty when memory ran out.
OVGC_API std::string OvGc_format_value(const OvGcColorValue& value, OvGcNotation notation) noexcept;

/// Writes `color` in `notation`, followed by ` --name NAME` when it has a name: line breaks
/// in it written as blanks, so that the text stays on one line, and without the blanks
/// around it, which OvGc_parse_color would not keep (a name of blanks is left out). The CSS
/// notations write the colour's straight sRGB values: an HLS colour converted, an RGBA
/// colour divided by its alpha and capped at 1 as its conversions do, and one whose alpha
/// is within 1e-12 of 0 as transparent black. HEX, CSS_RGB and CSS_NAME round each channel
/// to 8 bits as CSS does (value × 255 to the nearest, halves up, and a value within 1e-12
/// of a half step up, so that 0.1 computed as 0.09999999999999998 still gives 26);
/// CSS_HSL writes hue, percentages and alpha to 12 significant digits. In every notation a
/// NaN component counts as 0, before any conversion (OWN writes `0`), so that each text
/// reads back. Empty when memory ran out.
OVGC_API std::string OvGc_format_color(const OvGcColor& color, OvGcNotation notation) noexcept;

/// The same text written into `out`, whose storage is reused, so that formatting colour
/// after colour into one string allocates nothing once it has grown. False, with `out`
/// empty, when memory ran out.
OVGC_API bool OvGc_format_color(const OvGcColor& color, OvGcNotation notation,
                                std::string& out) noexcept;

/// The straight red, green and blue of any colour, and its alpha, as the CSS notations
/// write them: an RGB colour's components with alpha 1, an HLS colour converted, an RGBA
/// colour's divided by its alpha and capped at 1 (transparent black for an alpha within
/// 1e-12 of 0), and opaque black for a class of colour the library does not know. A NaN
/// component goes through as the conversions take it (the notations count it as 0 first).
OVGC_API void OvGc_straight_rgb(const OvGcColor& color, double rgb[3], double& alpha) noexcept;

/// A channel in [0, 1] as 8 bits, as HEX and CSS_RGB round it (above); NaN is 0.
OVGC_API int OvGc_channel_byte(double channel) noexcept;

/// @{
/// The sRGB transfer functions of IEC 61966-2-1, on one component: decoding an encoded
/// value (what CSS and hexadecimal colours mean) into linear light, and encoding it back.
/// Piecewise, with the standard's constants: linear below 0.04045 encoded (0.0031308
/// linear), a 2.4 power above. A negative value is mapped as its magnitude, keeping its
/// sign; NaN stays NaN.
OVGC_API double OvGc_srgb_to_linear(double encoded) noexcept;
OVGC_API double OvGc_linear_to_srgb(double linear) noexcept;
/// @}

/// @{
/// The transfer functions on a colour's red, green and blue: a new colour of the same model
/// and name that the caller owns, or null when memory ran out. An RGBA colour's straight
/// components are transformed (its alpha stays); an HLS colour goes through RGB and back.
OVGC_API std::unique_ptr<OvGcColor> OvGc_srgb_to_linear(const OvGcColor& color) noexcept;
OVGC_API std::unique_ptr<OvGcColor> OvGc_linear_to_srgb(const OvGcColor& color) noexcept;
/// @}

#endif
