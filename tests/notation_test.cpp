// Colours and numbers as people write them: the number syntax that the program and the
// material reader share, CSS and hexadecimal colours, and the sRGB transfer functions.

#include <ovgchlscolor_i.h>
#include <ovgcnotation.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbcolor_i.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "ovgctest.h"

// The whole word must be a number. Forms that strtod would take are refused: leading blanks, inf,
// nan and hexadecimal. Too small a value becomes 0 with its sign, too large a one is OUT_OF_RANGE.
// What counts is the value and not the exponent as written: 0.01e311 is 1e309 and too large, while
// 0.001e311 is 1e308 and fits.
TEST(OvGcNumber, OneSyntax) {
  using E = OvGcNumberError;
  const struct {
    const char* word;
    E error;
    // Compared only where error is NONE; the 0 in the other rows just fills the place.
    double value;
  } rows[] = {
      {"0.5", E::NONE, 0.5},
      {"+0.5", E::NONE, 0.5},
      {"-.5", E::NONE, -0.5},
      {"+.5", E::NONE, 0.5},
      {"5.", E::NONE, 5.0},
      {"1e3", E::NONE, 1000.0},
      {"1E+3", E::NONE, 1000.0},
      {"2.5e-3", E::NONE, 0.0025},
      {"-0", E::NONE, -0.0},
      {"3e-320", E::NONE, 3e-320},  // subnormal
      {"1e-400", E::NONE, 0.0},     // rounds to 0, as strtod does
      {"-1e-400", E::NONE, -0.0},
      {"0.0000001e-330", E::NONE, 0.0},
      {"0e99999", E::NONE, 0.0},
      {"1e309", E::OUT_OF_RANGE, 0},
      {"-1e309", E::OUT_OF_RANGE, 0},
      {"12345678901234567890e300", E::OUT_OF_RANGE, 0},
      {"0.01e311", E::OUT_OF_RANGE, 0},
      {"0.001e311", E::NONE, 1e308},
      {"", E::NOT_A_NUMBER, 0},
      {"+", E::NOT_A_NUMBER, 0},
      {"-", E::NOT_A_NUMBER, 0},
      {".", E::NOT_A_NUMBER, 0},
      {"+-1", E::NOT_A_NUMBER, 0},
      {"++1", E::NOT_A_NUMBER, 0},
      {"--1", E::NOT_A_NUMBER, 0},
      {"1e", E::NOT_A_NUMBER, 0},
      {"1.5abc", E::NOT_A_NUMBER, 0},
      {" 1", E::NOT_A_NUMBER, 0},
      {"1 ", E::NOT_A_NUMBER, 0},
      {"inf", E::NOT_A_NUMBER, 0},
      {"-inf", E::NOT_A_NUMBER, 0},
      {"+nan", E::NOT_A_NUMBER, 0},
      {"infinity", E::NOT_A_NUMBER, 0},
      {"0x1p3", E::NOT_A_NUMBER, 0},
      {"1,5", E::NOT_A_NUMBER, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.word);
    // A value that no row expects, so that a write on failure would show.
    double value = 42.0;
    EXPECT_EQ(OvGc_parse_number(r.word, value), r.error);
    const double want = r.error == E::NONE ? r.value : 42.0;  // untouched on failure
    // Compares the bits, because == holds between 0.0 and -0.0 and would not notice a lost sign in
    // rows such as "-1e-400".
    EXPECT_EQ(std::memcmp(&value, &want, sizeof value), 0) << value;
  }
}

// The limits passed below are -10 and 9, both allowed, so "10" and "-11" lie just outside. A
// number too long for a long is reported in the same way. "5.0" and "1e1" have whole values but
// are not written as integers and are refused.
TEST(OvGcNumber, Integers) {
  using E = OvGcNumberError;
  const struct {
    const char* word;
    E error;
    long value;
  } rows[] = {
      {"5", E::NONE, 5},
      {"+5", E::NONE, 5},
      {"-7", E::NONE, -7},
      {"007", E::NONE, 7},
      {"10", E::OUT_OF_RANGE, 0},
      {"-11", E::OUT_OF_RANGE, 0},
      {"5.0", E::NOT_A_NUMBER, 0},
      {"+-5", E::NOT_A_NUMBER, 0},
      {"1e1", E::NOT_A_NUMBER, 0},
      {"", E::NOT_A_NUMBER, 0},
      {"99999999999999999999", E::OUT_OF_RANGE, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.word);
    long value = 42;
    EXPECT_EQ(OvGc_parse_integer(r.word, value, -10, 9), r.error);
    EXPECT_EQ(value, r.error == E::NONE ? r.value : 42);
  }
}

namespace {

/// The text's colour written as hex, or "error: " and the message.
std::string as_hex(const std::string& text) {
  // Joining the colour and the error in one string lets the tables below mix rows that read with
  // rows that fail. A null colour is the sign of failure, and only then is the message used.
  std::string error;
  const std::unique_ptr<OvGcColor> color = OvGc_parse_color(text, &error);
  return color ? OvGc_format_color(*color, OvGcNotation::HEX) : "error: " + error;
}

}  // namespace

// In the short forms each digit is doubled, so #f80 is ff 88 00. In "#ff80" the fourth digit is
// the alpha, which is why the row loses its colour. An opaque result is written without alpha
// digits, and a name after the colour is carried through.
TEST(OvGcNotationParse, HexForms) {
  const struct {
    const char* text;
    const char* hex;
  } rows[] = {
      {"#f80", "#ff8800"},
      {"#F80", "#ff8800"},
      {"#f808", "#ff880088"},
      {"#ff8000", "#ff8000"},
      {"#FF8000", "#ff8000"},
      {"#ff800080", "#ff800080"},
      {"#00000000", "#00000000"},
      {"  #abc  ", "#aabbcc"},
      {"#ff8000 --name sunset", "#ff8000 --name sunset"},
      {"#ff80", "#00000000"},  // alpha 0: premultiplied, the colour says nothing more
      {"#", "error: '#' is not a hex colour (#rgb, #rgba, #rrggbb or #rrggbbaa)"},
      {"#12", "error: '#12' is not a hex colour (#rgb, #rgba, #rrggbb or #rrggbbaa)"},
      {"#12345", "error: '#12345' is not a hex colour (#rgb, #rgba, #rrggbb or #rrggbbaa)"},
      {"#ggg", "error: '#ggg' is not a hex colour (#rgb, #rgba, #rrggbb or #rrggbbaa)"},
      {"#fff junk", "error: '#fff junk' is not a hex colour (#rgb, #rgba, #rrggbb or #rrggbbaa)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(as_hex(r.text), r.hex);
  }
}

// Commas select the legacy form, which wants three numbers or three percentages; blanks select the
// modern form, with its alpha after a slash. Values outside the range are clamped and not refused.
// Percentages are taken of 255: 50% is 127.5 and rounds up to 128, which is 80 in hex, and an
// alpha of 0.25 is 63.75, which gives 40.
TEST(OvGcNotationParse, RgbFunctions) {
  const struct {
    const char* text;
    const char* hex;
  } rows[] = {
      {"rgb(255, 128, 0)", "#ff8000"},
      {"rgb(255,128,0)", "#ff8000"},
      {"RGB( 255 , 128 , 0 )", "#ff8000"},
      {"rgba(255, 128, 0, 0.5)", "#ff800080"},
      {"rgba(255, 128, 0, 50%)", "#ff800080"},
      {"rgb(255, 128, 0, 1)", "#ff8000"},
      {"rgb(100%, 50%, 0%)", "#ff8000"},
      {"rgb(255 128 0)", "#ff8000"},
      {"rgb(255 128 0 / 0.25)", "#ff800040"},
      {"rgb(255 128 0 / 25%)", "#ff800040"},
      {"rgb(255 128 0/0.25)", "#ff800040"},
      {"rgba(255 128 0)", "#ff8000"},
      {"rgb(100% 128 0%)", "#ff8000"},    // the modern form mixes numbers and percentages
      {"rgb(300 -20 127.5)", "#ff0080"},  // clamped; 127.5 rounds up
      {"rgb(150% 50% 0%)", "#ff8000"},
      {"rgb(255 0 0 / 2)", "#ff0000"},
      {"rgb(255 0 0 / -1)", "#00000000"},
      {"rgb(1e2 0 0)", "#640000"},
      {"rgb(255, 50%, 0)", "error: legacy rgb() takes three numbers or three percentages"},
      {"rgb(255 128)", "error: rgb() takes three values, got 2"},
      {"rgb(255 128 0 0)",
       "error: rgb() takes three values, then / and an alpha; cannot place '0'"},
      {"rgb(255, 128)", "error: rgb() takes three values, got 2"},
      {"rgb(255, 128, 0, 1, 1)",
       "error: 'rgb(255, 128, 0, 1, 1)' takes three or four values separated by commas"},
      {"rgb(255, , 0)", "error: 'rgb(255, , 0)' takes three or four values separated by commas"},
      {"rgb(255 128 0 /)", "error: rgb() takes one alpha after /"},
      {"rgb(255 128 0 / 1 2)", "error: rgb() takes one alpha after /"},
      {"rgb(255 128 0", "error: 'rgb(' has no closing parenthesis"},
      {"rgb(255 128 0) x", "error: cannot place 'x' after the colour"},
      {"rgb(none 255 0)", "#00ff00"},  // none counts as 0 in a colour of the library
      {"rgb(none, 255, 0)", "error: the legacy form with commas takes no 'none'"},
      {"rgba(255, 0, 0, 1.)", "error: '1.' is not a number"},  // CSS's number syntax
      {"hsl(0, 100.%, 50%)", "error: '100.' is not a number"},
      {"rgb(-1e50, 255, 0)", "#00ff00"},
      {"rgb(red 0 0)", "error: 'red' is not a number"},
      {"rgb(1e999 0 0)", "error: '1e999' is out of the range of a double"},
      {"lab(100 0 0)", "#ffffff"},
      {"color(srgb 1 0 0)", "#ff0000"},
      {"color(srgb 1 0.5 0 / 0.5)", "#ff800080"},
      {"cmyk(0 0 0 0)",
       "error: 'cmyk()' is not a colour function this library reads (rgb(), rgba(), hsl(), "
       "hsla(), hwb(), lab(), lch(), oklab(), oklch(), color())"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(as_hex(r.text), r.hex);
  }
}

// The angle units rows all mean 30 degrees: 0.5236 rad, 33.33 grad × 0.9 and 1/12 turn. Hues wrap
// while saturation is clamped: 390 − 360 and -330 + 360 are both 30, and 780 − 720 is 60. In the
// row with 80% the channels are 0.9 and 0.1, that is 229.5 and 25.5, which round up to e6 and 1a.
TEST(OvGcNotationParse, HslFunctions) {
  const struct {
    const char* text;
    const char* hex;
  } rows[] = {
      {"hsl(30 100% 50%)", "#ff8000"},
      {"hsl(30, 100%, 50%)", "#ff8000"},
      {"hsla(30, 100%, 50%, 0.5)", "#ff800080"},
      {"hsl(30deg 100% 50%)", "#ff8000"},
      {"hsl(30DEG 100% 50%)", "#ff8000"},
      {"hsl(0.5235987755982988rad 100% 50%)", "#ff8000"},
      {"hsl(33.333333333333336grad 100% 50%)", "#ff8000"},
      {"hsl(0.08333333333333333turn 100% 50%)", "#ff8000"},
      {"hsl(390 100% 50%)", "#ff8000"},    // wrapped
      {"hsl(-330 100% 50%)", "#ff8000"},   // wrapped
      {"hsl(780 100% 37.5%)", "#bfbf00"},  // the colour of hsl(60 100% 37.5%)
      {"hsl(360 100% 50%)", "#ff0000"},
      {"hsl(30 150% 50%)", "#ff8000"},  // clamped
      {"hsl(30 100 50)", "#ff8000"},    // the modern form takes numbers too
      {"hsl(0 80% 50%)", "#e61a1a"},    // 0.1 × 255 = 25.5 rounds up
      {"hsl(120 100% 25% / 50%)", "#00800080"},
      {"hsl(30, 100, 50)", "error: legacy hsl() takes its saturation and lightness as percentages"},
      {"hsl(30% 100% 50%)", "error: the hue of hsl() is a number or an angle, not '30%'"},
      {"hsl(30px 100% 50%)", "error: '30px' is not a number"},
      {"hsl(30 100% 50%) 1", "error: cannot place '1' after the colour"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(as_hex(r.text), r.hex);
  }
}

// Names of colours and of models are matched whatever their case. In the library's own form the
// components follow the model's name and are separated by blanks, tabs and vertical tabs included.
// --name counts only as a whole word, so "x--name" is taken as a surplus component, and after the
// first --name the rest of the text is the name, even another --name.
TEST(OvGcNotationParse, NamedColoursAndTheLibrarysOwn) {
  const struct {
    const char* text;
    const char* hex;
  } rows[] = {
      {"rebeccapurple", "#663399"},
      {"RebeccaPurple", "#663399"},
      {"CORNFLOWERBLUE", "#6495ed"},
      {"gray", "#808080"},
      {"grey", "#808080"},
      {"green", "#008000"},
      {"aliceblue", "#f0f8ff"},
      {"yellowgreen", "#9acd32"},
      {"transparent", "#00000000"},
      {"  red  --name  warning  ", "#ff0000 --name warning"},
      {"rgb 1 0.5 0", "#ff8000"},
      {"RGB 1 0.5 0", "#ff8000"},
      {"hls 30 0.5 1", "#ff8000"},
      {"rgba 0.5 0.25 0 0.5", "#ff800080"},  // premultiplied: straight (1, 0.5, 0)
      {"rgb 2 -1 0.5 --name deep sea", "#ff0080 --name deep sea"},
      {"reddish",
       "error: 'reddish' is not a colour (expected rgb, rgba or hls and components, "
       "#hex, rgb(), hsl() or a CSS colour name)"},
      {"red green",
       "error: 'red green' is not a colour (expected rgb, rgba or hls and "
       "components, #hex, rgb(), hsl() or a CSS colour name)"},
      {"",
       "error: no colour given (expected a colour such as rgb 1 0.5 0, #ff8000 or hsl(30 "
       "100% 50%))"},
      {"red --name", "error: --name needs a name"},
      {"red\t--name\tx--name --name", "#ff0000 --name x--name --name"},  // the first word only
      {"red --names x",
       "error: 'red --names x' is not a colour (expected rgb, rgba or hls and "
       "components, #hex, rgb(), hsl() or a CSS colour name)"},
      {"rgb 1 0 0 x--name y", "error: rgb takes 3 components; cannot place 'x--name'"},
      {"--name x",
       "error: no colour given (expected a colour such as rgb 1 0.5 0, #ff8000 or "
       "hsl(30 100% 50%))"},
      {"rgb 1 0", "error: rgb takes 3 components, got 2"},
      {"rgb 1 0 0 1", "error: rgb takes 3 components; cannot place '1'"},
      // A component is the whole word: a number must end at a blank or the end.
      {"rgb 1.5x 0 0", "error: '1.5x' is not a number"},
      {"rgb 1e 0 0", "error: '1e' is not a number"},
      {"rgb 1e999x 0 0", "error: '1e999x' is not a number"},
      {"rgb 0 1e999 0", "error: '1e999' is out of the range of a double"},
      {"rgb +1\t1e-400\v0", "#ff0000"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(as_hex(r.text), r.hex);
  }
}

// The model follows the notation: hsl() gives an HLS colour, hex, names and rgb() give RGB, and an
// alpha below 1 gives RGBA with its components already multiplied by it.
TEST(OvGcNotationParse, ModelsAndPremultipliedAlpha) {
  const auto parsed = [](const char* text) { return OvGc_parse_color(text); };
  EXPECT_NE(OvGcRGBColor::cast(parsed("#ff8000").get()), nullptr);
  EXPECT_NE(OvGcRGBColor::cast(parsed("red").get()), nullptr);
  EXPECT_NE(OvGcRGBColor::cast(parsed("rgb(1 2 3)").get()), nullptr);
  EXPECT_NE(OvGcHLSColor::cast(parsed("hsl(30 100% 50%)").get()), nullptr);
  // Held in a variable because rgba below points into this object.
  const std::unique_ptr<OvGcColor> alpha = parsed("rgb(255 128 0 / 0.5)");
  const auto* rgba = OvGcRGBAColor::cast(alpha.get());
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->r(), 0.5);
  EXPECT_EQ(rgba->g(), 128 / 255.0 * 0.5);
  EXPECT_EQ(rgba->a(), 0.5);
  OvGcColor* straight = nullptr;
  alpha->as_rgb(straight);  // the straight colour comes back when converted
  // as_rgb hands over a new object through its pointer argument, so the unique_ptr takes ownership
  // here. Dividing by the alpha gives back the colour as written: 0.5 / 0.5 = 1.
  EXPECT_TRUE(*std::unique_ptr<OvGcColor>(straight) == OvGcRGBColor(1, 128 / 255.0, 0, ""));
  const std::unique_ptr<OvGcColor> hls = parsed("hsl(780 100% 37.5%)");
  EXPECT_EQ(OvGcHLSColor::cast(hls.get())->h(), 60.0);
  const std::unique_ptr<OvGcColor> named = parsed("rgb 1 0 0 --name a\nb");
  // Reading keeps a line break within a name; it is OvGc_format_color that writes it as a blank.
  EXPECT_EQ(named->get_name(), "a\nb");
  EXPECT_EQ(parsed("hsl(").get(), nullptr);  // no error asked for
}

// glass is stored premultiplied, so the CSS notations divide first: 0.5 / 0.5 = 1 and 0.25 / 0.5 =
// 0.5, hence 255 and 128, while OWN writes the components as stored. dusk shows the order of the
// components: the own form puts lightness before saturation, hsl() the reverse. A name made only
// of blanks is left out.
TEST(OvGcNotationFormat, EveryNotation) {
  const OvGcRGBColor orange(1, 0.5, 0, "");
  const OvGcRGBAColor glass(0.5, 0.25, 0, 0.5, "glass");
  const OvGcHLSColor dusk(210, 0.5, 0.25, "");
  const OvGcRGBAColor clear(0.3, 0.3, 0.3, 0, "");
  const struct {
    // A reference, since the colours are of different classes. Temporaries written in the rows
    // live as long as the array, because braces initialise the aggregate directly; a constructor
    // taking the reference would not extend their life.
    const OvGcColor& color;
    OvGcNotation notation;
    const char* text;
  } rows[] = {
      {orange, OvGcNotation::OWN, "rgb 1 0.5 0"},
      {orange, OvGcNotation::HEX, "#ff8000"},
      {orange, OvGcNotation::CSS_RGB, "rgb(255 128 0)"},
      {orange, OvGcNotation::CSS_HSL, "hsl(30 100% 50%)"},
      {orange, OvGcNotation::CSS_NAME, "#ff8000"},
      {glass, OvGcNotation::OWN, "rgba 0.5 0.25 0 0.5 --name glass"},
      {glass, OvGcNotation::HEX, "#ff800080 --name glass"},
      {glass, OvGcNotation::CSS_RGB, "rgb(255 128 0 / 0.5) --name glass"},
      {glass, OvGcNotation::CSS_HSL, "hsl(30 100% 50% / 0.5) --name glass"},
      {dusk, OvGcNotation::OWN, "hls 210 0.5 0.25"},
      {dusk, OvGcNotation::HEX, "#60809f"},
      {dusk, OvGcNotation::CSS_HSL, "hsl(210 25% 50%)"},
      {clear, OvGcNotation::HEX, "#00000000"},
      {OvGcRGBAColor(0.001, 0.001, 0.001, 0.001, ""), OvGcNotation::HEX,
       "#00000000"},  // alpha byte 0
      {OvGcRGBAColor(0.001, 0.001, 0.001, 0.001, ""), OvGcNotation::CSS_RGB,
       "rgb(255 255 255 / 0.001)"},
      {OvGcRGBColor(0, 0, 0, "  padded  "), OvGcNotation::HEX, "#000000 --name padded"},
      {OvGcRGBColor(0, 0, 0, " \n "), OvGcNotation::HEX, "#000000"},
      {clear, OvGcNotation::CSS_NAME, "transparent"},
      {OvGcRGBColor(0, 1, 1, ""), OvGcNotation::CSS_NAME, "aqua"},  // also cyan
      {OvGcRGBColor(0.4, 0.2, 0.6, ""), OvGcNotation::CSS_NAME, "rebeccapurple"},
      {OvGcRGBColor(kNaN, 0, 0, ""), OvGcNotation::HEX, "#000000"},
      {OvGcRGBColor(0.1, 0.2, 0.3, "two\nlines"), OvGcNotation::HEX, "#1a334d --name two lines"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(OvGc_format_color(r.color, r.notation), r.text);
  }
}

// Values beyond 0 and 1 are clamped. As doubles, 0.5 - 0.4 falls just short of 0.1, so × 255 it is
// slightly below 25.5; it must still give 26 as 0.1 does, while 25.49 gives 25.
TEST(OvGcNotationFormat, EightBitRoundingIsCss) {
  // × 255, nearest, halves up; a half that double arithmetic misses by a hair still goes up.
  const struct {
    double value;
    int byte;
  } rows[] = {{0.0, 0},   {1.0, 255},         {0.5, 128},        {127.5 / 255, 128},
              {0.1, 26},  {0.5 - 0.4, 26},    {25.49 / 255, 25}, {-0.1, 0},
              {1.5, 255}, {1.0 / 255 * 3, 3}, {254.5 / 255, 255}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    // Room for "#", six digits and the terminating null.
    char want[8];
    std::snprintf(want, sizeof want, "#%02x0000", r.byte);
    EXPECT_EQ(OvGc_format_color(OvGcRGBColor(r.value, 0, 0, ""), OvGcNotation::HEX), want);
  }
}

// The 1e-12 is measured on the channel, before the multiplication by 255. A channel 0.9e-12 below
// 0.5 misses 127.5 by about 2.3e-10 after it and still rounds up to 80 in hex; one 1.1e-12 below
// gives 7f.
TEST(OvGcNotationFormat, HalfStepsRoundByTheirOwnNudge) {
  // The bytes of values at and around half steps are fixed, whatever the tolerance of the
  // equality operators: a half missed by up to 1e-12 rounds up, one missed by more down.
  const struct {
    double value;
    const char* hex;
  } rows[] = {
      {0.5, "#800000"},
      {0.5 - 0.9e-12, "#800000"},
      {0.5 - 1.1e-12, "#7f0000"},
      {0.5 - 1e-9, "#7f0000"},
      {0.5 + 1e-9, "#800000"},
      {0.5 / 255, "#010000"},
      {0.5 / 255 - 2e-12, "#000000"},
      {1.5 / 255, "#020000"},
      {254.5 / 255, "#ff0000"},
      {254.5 / 255 - 2e-12, "#fe0000"},
      {0.5 - 0.4, "#1a0000"},
      {0.2, "#330000"},
      {0.2 - 1e-13, "#330000"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(OvGc_format_color(OvGcRGBColor(r.value, 0, 0, ""), OvGcNotation::HEX), r.hex);
  }
  // Every half step as double arithmetic computes it rounds up, also where it falls short.
  for (int k = 0; k < 255; ++k) {
    SCOPED_TRACE(k);
    // For k = 127 this is 127.5 / 255, which must give 128.
    EXPECT_EQ(OvGc_channel_byte((k + 0.5) / 255), k + 1);
    // Taking 1e-6 off in units of a byte lowers the channel by about 3.9e-9, far more than the
    // nudge makes up for, so the result stays at k.
    EXPECT_EQ(OvGc_channel_byte((k + 0.5 - 1e-6) / 255), k);
  }
}

// The function has a straight piece near 0 and a power curve above it. The exact comparisons at
// 0.04045 and 0.0031308 show that each break point itself belongs to the straight piece, which
// only divides or multiplies by 12.92.
TEST(OvGcSrgb, BreakPointsAndInverse) {
  // The standard's constants: 0.04045 encoded is 0.0031308 linear within its rounding.
  EXPECT_EQ(OvGc_srgb_to_linear(0.04045), 0.04045 / 12.92);
  EXPECT_NEAR(OvGc_srgb_to_linear(0.04045), 0.0031308, 1e-7);
  EXPECT_EQ(OvGc_linear_to_srgb(0.0031308), 0.0031308 * 12.92);
  EXPECT_NEAR(OvGc_linear_to_srgb(0.0031308), 0.04045, 1e-7);
  EXPECT_EQ(OvGc_srgb_to_linear(0.0), 0.0);
  EXPECT_EQ(OvGc_srgb_to_linear(1.0), 1.0);
  EXPECT_NEAR(OvGc_linear_to_srgb(1.0), 1.0, 1e-15);  // 1.055 - 0.055 in doubles
  EXPECT_NEAR(OvGc_srgb_to_linear(0.5), 0.21404114048223255, 1e-15);
  EXPECT_NEAR(OvGc_linear_to_srgb(0.5), 0.7353569830524495, 1e-15);
  // Just either side of the break, both pieces agree to within the standard's own gap.
  const double below = std::nextafter(0.04045, 0.0), above = std::nextafter(0.04045, 1.0);
  EXPECT_NEAR(OvGc_srgb_to_linear(above) - OvGc_srgb_to_linear(below), 0.0, 1e-8);
  // Negative inputs are mirrored: the sign is kept and the curve is applied to the magnitude.
  EXPECT_EQ(OvGc_srgb_to_linear(-0.5), -OvGc_srgb_to_linear(0.5));
  EXPECT_TRUE(std::isnan(OvGc_srgb_to_linear(kNaN)));
  // Each is the other's inverse, but for the standard's own gap between its break points
  // (0.0031308 × 12.92 is 0.040449936, not 0.04045).
  double worst = 0, worst_at_break = 0;
  for (int i = 0; i <= 100000; ++i) {
    const double v = i / 100000.0;
    // Both orders are tried, encoded to linear and back and the reverse, because near a break
    // point one of them may go out by one piece and return by the other.
    const double error = std::max(std::fabs(OvGc_linear_to_srgb(OvGc_srgb_to_linear(v)) - v),
                                  std::fabs(OvGc_srgb_to_linear(OvGc_linear_to_srgb(v)) - v));
    // Errors near the two break points are collected apart, so that their wider bound of 1e-7 does
    // not loosen the bound of 1e-15 for the rest of the range.
    double& into =
        (v > 0.0031 && v < 0.0032) || (v > 0.0404 && v < 0.0405) ? worst_at_break : worst;
    into = std::max(into, error);
  }
  EXPECT_LT(worst, 1e-15);
  EXPECT_LT(worst_at_break, 1e-7);
  // Uses the overloads that take whole colours. The results are compared as hex, since what has to
  // survive is the byte and not the last bit of the double.
  for (int k = 0; k < 256; ++k) {  // every 8-bit value comes back
    SCOPED_TRACE(k);
    const OvGcRGBColor c(k / 255.0, 0, 0, "");
    const std::unique_ptr<OvGcColor> there = OvGc_srgb_to_linear(c);
    const std::unique_ptr<OvGcColor> back = OvGc_linear_to_srgb(*there);
    EXPECT_EQ(OvGc_format_color(*back, OvGcNotation::HEX), OvGc_format_color(c, OvGcNotation::HEX));
  }
}

// A premultiplied colour has to be divided by its alpha before the curve is applied: red 0.25 at
// alpha 0.5 is straight 0.5, is converted, and is then multiplied by 0.5 again. Green 0.5 is
// straight 1, which the curve leaves alone, so it stays 0.5.
TEST(OvGcSrgb, ColoursOfEveryModelKeepModelNameAndAlpha) {
  const std::unique_ptr<OvGcColor> rgb = OvGc_srgb_to_linear(OvGcRGBColor(0.5, 1, 0, "n"));
  ASSERT_NE(OvGcRGBColor::cast(rgb.get()), nullptr);
  EXPECT_EQ(OvGcRGBColor::cast(rgb.get())->r(), OvGc_srgb_to_linear(0.5));
  EXPECT_EQ(rgb->get_name(), "n");
  const std::unique_ptr<OvGcColor> rgba = OvGc_srgb_to_linear(OvGcRGBAColor(0.25, 0.5, 0, 0.5, ""));
  const auto* a = OvGcRGBAColor::cast(rgba.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->a(), 0.5);
  EXPECT_EQ(a->r(), OvGc_srgb_to_linear(0.5) * 0.5);  // the straight value, premultiplied again
  EXPECT_EQ(a->g(), 0.5);
  const std::unique_ptr<OvGcColor> hls = OvGc_linear_to_srgb(OvGcHLSColor(0, 0.25, 1, ""));
  const auto* h = OvGcHLSColor::cast(hls.get());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->h(), 0.0);
  // Lightness 0.25 at full saturation and hue 0 is the RGB colour 0.5, 0, 0. Only red changes, and
  // the new lightness is the mean of the largest and the smallest channel, hence half the
  // converted red.
  EXPECT_EQ(h->l(), OvGc_linear_to_srgb(0.5) / 2);
}

// The digits and the exponent have to be weighed together before a value is called too large or
// too small. With 100001 zeros after the 1, an exponent of -100001 gives exactly 1; with as many
// after the point, the 1 stands for 1e-100002, so e100010 gives 1e8. An exponent of 30 nines fits
// no 64-bit integer and must not wrap round, and a 0 stays 0 whatever its exponent.
TEST(OvGcNumber, DigitsAndExponentsOfAnyLength) {
  using E = OvGcNumberError;
  const std::string zeros(100001, '0'), nines(30, '9');
  const struct {
    std::string word;
    E error;
    double value;
  } rows[] = {
      {"0." + zeros + "1e1000000", E::OUT_OF_RANGE, 0},  // 1e899998
      {"-0." + zeros + "1e1000000", E::OUT_OF_RANGE, 0},
      {"1e-800000", E::NONE, 0.0},
      {"-1e-800000", E::NONE, -0.0},
      {"1" + zeros + "e-800000", E::NONE, 0.0},  // 1e-699999
      {"-1" + zeros + "e-800000", E::NONE, -0.0},
      {"1" + zeros + "e-100001", E::NONE, 1.0},
      {"0." + zeros + "1e100010", E::NONE, 1e8},
      {"1e" + zeros + "1", E::NONE, 10.0},
      {"1e" + nines, E::OUT_OF_RANGE, 0},
      {"1e+" + nines, E::OUT_OF_RANGE, 0},
      {"1e-" + nines, E::NONE, 0.0},
      {"1" + zeros + "e-" + nines, E::NONE, 0.0},
      {"0." + zeros + "1e" + nines, E::OUT_OF_RANGE, 0},
      {"0e" + nines, E::NONE, 0.0},
  };
  for (const auto& r : rows) {
    // The words have over 100000 characters, so the trace shows only the first and last twelve.
    // The limit of 24 keeps the two pieces from overlapping.
    SCOPED_TRACE(r.word.size() > 24
                     ? r.word.substr(0, 12) + "..." + r.word.substr(r.word.size() - 12)
                     : r.word);
    double value = 42.0;
    EXPECT_EQ(OvGc_parse_number(r.word, value), r.error);
    const double want = r.error == E::NONE ? r.value : 42.0;
    EXPECT_EQ(std::memcmp(&value, &want, sizeof value), 0) << value;
  }
  // The same numbers where a colour's components are read in place.
  const std::string huge = "0." + zeros + "1e1000000", tiny = "1" + zeros + "e-800000";
  // The message quotes 40 bytes of the word: "0." and 38 zeros.
  EXPECT_EQ(as_hex("rgb " + huge + " 0.5 0.5"),
            "error: '0." + std::string(38, '0') + "...' is out of the range of a double");
  EXPECT_EQ(as_hex("rgb " + tiny + " 0.5 0.5"), "#008080");
  EXPECT_EQ(as_hex("rgb(" + tiny + " 128 0)"), "#008000");
  // The number ends where its unit begins, so a very long one followed by deg must still be split
  // correctly; its value of 0 gives red.
  EXPECT_EQ(as_hex("hsl(" + tiny + "deg 100% 50%)"), "#ff0000");
}

// The number reader refuses nan, so a NaN written as such could not be read back. With hue 0 the
// first colour has the channels 0.75 and 0.25, that is 191.25 and 63.75, hence bf and 40. A NaN
// alpha counts as fully transparent: OWN still writes the stored components, while the CSS forms
// have no straight colour left to show.
TEST(OvGcNotationFormat, NaNCountsAsZeroInEveryNotationAndReadsBack) {
  const OvGcHLSColor hls(kNaN, 0.5, 0.5, "");
  OvGcRGBAColor rgba(1, 0, 0, 1, "");
  rgba.set_g(kNaN);
  OvGcRGBAColor no_alpha(0.5, 0.5, 0.5, 1, "");
  no_alpha.set_a(kNaN);
  const OvGcRGBColor rgb(kNaN, 0.5, 1, "");
  const struct {
    const OvGcColor& color;
    OvGcNotation notation;
    const char* text;
  } rows[] = {
      {hls, OvGcNotation::OWN, "hls 0 0.5 0.5"},
      {hls, OvGcNotation::HEX, "#bf4040"},
      {hls, OvGcNotation::CSS_RGB, "rgb(191 64 64)"},
      {hls, OvGcNotation::CSS_HSL, "hsl(0 50% 50%)"},
      {hls, OvGcNotation::CSS_NAME, "#bf4040"},
      {rgba, OvGcNotation::OWN, "rgba 1 0 0 1"},
      {rgba, OvGcNotation::HEX, "#ff0000"},
      {rgba, OvGcNotation::CSS_RGB, "rgb(255 0 0)"},
      {rgba, OvGcNotation::CSS_HSL, "hsl(0 100% 50%)"},
      {rgba, OvGcNotation::CSS_NAME, "red"},
      {no_alpha, OvGcNotation::OWN, "rgba 0.5 0.5 0.5 0"},
      {no_alpha, OvGcNotation::HEX, "#00000000"},
      {no_alpha, OvGcNotation::CSS_RGB, "rgb(0 0 0 / 0)"},
      {no_alpha, OvGcNotation::CSS_HSL, "hsl(0 0% 0% / 0)"},
      {no_alpha, OvGcNotation::CSS_NAME, "transparent"},
      {rgb, OvGcNotation::OWN, "rgb 0 0.5 1"},
      {rgb, OvGcNotation::HEX, "#0080ff"},
      {rgb, OvGcNotation::CSS_RGB, "rgb(0 128 255)"},
      {rgb, OvGcNotation::CSS_NAME, "#0080ff"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    const std::string text = OvGc_format_color(r.color, r.notation);
    EXPECT_EQ(text, r.text);
    std::string error;
    const std::unique_ptr<OvGcColor> back = OvGc_parse_color(text, &error);
    ASSERT_TRUE(back) << error;
    // Compares the text of a second writing and not the colours, since the first writing has
    // already replaced NaN by 0.
    EXPECT_EQ(OvGc_format_color(*back, r.notation), text);
  }
}

// Where the alpha becomes a byte, that byte decides: 0.999 × 255 = 254.7 gives 255, which counts
// as opaque, while 0.998 × 255 = 254.49 gives 254 and is written as fe. CSS_NAME follows the same
// rule, but CSS_RGB writes the alpha as a number and keeps 0.999.
TEST(OvGcNotationFormat, TheAlphaByteDecidesBetweenOpaqueAndTransparent) {
  // Builds the premultiplied form, so that the straight colour is the same orange at each alpha
  // and only the alpha varies between the rows.
  const auto orange = [](double a) { return OvGcRGBAColor(a, a * 128 / 255.0, 0, a, ""); };
  const struct {
    double alpha;
    OvGcNotation notation;
    const char* text;
  } rows[] = {
      {0.999, OvGcNotation::HEX, "#ff8000"},  // the alpha byte is 255
      {254.5 / 255, OvGcNotation::HEX, "#ff8000"},
      {0.998, OvGcNotation::HEX, "#ff8000fe"},
      {0.999, OvGcNotation::CSS_RGB, "rgb(255 128 0 / 0.999)"},  // alpha as it is
      {0.999, OvGcNotation::CSS_NAME, "#ff8000"},
      {0.001, OvGcNotation::HEX, "#00000000"},  // the alpha byte is 0
      {0.001, OvGcNotation::CSS_NAME, "transparent"},
      {0.5, OvGcNotation::CSS_NAME, "#ff800080"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    const std::string text = OvGc_format_color(orange(r.alpha), r.notation);
    EXPECT_EQ(text, r.text);
    const std::unique_ptr<OvGcColor> back = OvGc_parse_color(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(OvGc_format_color(*back, r.notation), text);
  }
  const OvGcRGBAColor almost_red(0.999, 0, 0, 0.999, "");
  EXPECT_EQ(OvGc_format_color(almost_red, OvGcNotation::CSS_NAME), "red");
}

TEST(OvGcNotationParse, CommentsBetweenTheTokensOfFunctions) {
  const struct {
    const char* text;
    const char* hex;
  } rows[] = {
      {"rgb(/* c */ 1 2 3)", "#010203"},
      {"rgb(255/**/128/* g */0)", "#ff8000"},
      {"rgb(255, /* g */ 128, 0 /* b */)", "#ff8000"},
      {"rgb(255 128 0 /* alpha */ / /**/ 0.5)", "#ff800080"},
      {"hsl(30 /* ) */ 100% 50%)", "#ff8000"},
      {"hsl(/*/*/30 100% 50%)", "#ff8000"},
      {"rgb(1 2 3) /* after */", "#010203"},
      {"rgb(1 2 3 /* a, b */)", "#010203"},  // a comma in a comment is no separator
      {"rgb(1 2 3) /* a */ --name n", "#010203 --name n"},
      {"rgb(1 2 3 /* open", "error: '/* open' is a comment with no closing */"},
      {"rgb(1 2 3 /*/)", "error: '/*/)' is a comment with no closing */"},
      {"rgb(1 2 3) /* a */ /* b", "error: '/* b' is a comment with no closing */"},
      {"rgb(1 2 3 / * 1)", "error: rgb() takes one alpha after /"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(as_hex(r.text), r.hex);
  }
}

// Input is quoted up to 40 bytes, and longer input is cut and marked with three dots. The first
// two rows stand on either side of the limit: 39 sevens and an x are quoted whole, 40 and an x are
// cut.
TEST(OvGcNotationParse, MessagesQuoteAShortPrefix) {
  // Ten mebibytes of digits, far longer than a message should ever quote.
  const std::string big(10 << 20, '7');
  const std::string forty(40, '7'), cut = "'" + forty + "...'";
  std::string accents = "a";
  for (int i = 0; i < 30; ++i) accents += "\xc3\xa9";  // é: byte 40 is inside one
  std::string accents_cut = "'a";
  // The a and 19 accented letters of two bytes each make 39 bytes. The twentieth would take bytes
  // 40 and 41, so the cut has to fall before it for the message to stay valid UTF-8.
  for (int i = 0; i < 19; ++i) accents_cut += "\xc3\xa9";
  accents_cut += "...'";
  const struct {
    std::string text;
    std::string message;
  } rows[] = {
      {"rgb " + forty.substr(1) + "x 0 0", "'" + forty.substr(1) + "x' is not a number"},
      {"rgb " + forty + "x 0 0", cut + " is not a number"},  // 41 bytes
      {"rgb " + big + "x 0 0", cut + " is not a number"},
      {"rgb 1 1 1 " + big, "rgb takes 3 components; cannot place " + cut},
      {"#" + big, "'#" + forty.substr(1) +
                      "...' is not a hex colour (#rgb, #rgba, #rrggbb or "
                      "#rrggbbaa)"},
      {"rgb(1, 2, " + big + ", 4, 5)",
       "'rgb(1, 2, " + forty.substr(10) + "...' takes three or four values separated by commas"},
      {"rgb(1 2 3) " + big, "cannot place " + cut + " after the colour"},
      {"rgb(1 2 3 /*" + big, "'/*" + forty.substr(2) + "...' is a comment with no closing */"},
      {accents, accents_cut +
                    " is not a colour (expected rgb, rgba or hls and components, #hex, rgb(), "
                    "hsl() or a CSS colour name)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.message);
    EXPECT_EQ(as_hex(r.text), "error: " + r.message);
  }
}

namespace {

/// The cases of tests/data/css/wpt-color-parsing.txt, its loops unrolled: input and the
/// serialisation expected, or "!" for an input that is not a colour.
std::vector<std::pair<std::string, std::string>> wpt_cases() {
  // Each case is a line with the input, a tab and the expected text; a line starting with # is
  // skipped. Lines between "@each" and "@end" are repeated for each word listed after "@each",
  // which takes the place of $. A file that cannot be opened gives an empty list, which the test
  // below catches by its count.
  std::ifstream file(OVGC_TEST_DATA "/css/wpt-color-parsing.txt");
  std::vector<std::pair<std::string, std::string>> cases;
  std::vector<std::string> words, loop;
  bool looping = false;
  const auto add = [&](const std::string& line) {
    std::string in = line.substr(0, line.find('\t')), want = line.substr(line.find('\t') + 1);
    // The file spells a line break inside an input as a backslash and an n, because a real one
    // would end the case.
    for (std::size_t at; (at = in.find("\\n")) != std::string::npos;) in.replace(at, 2, "\n");
    // Outside a loop there are no words, and a single empty one makes the body run once. A word
    // must not contain a $ itself, or the replacing below would never end.
    for (const std::string& word : words.empty() ? std::vector<std::string>{""} : words) {
      std::string a = in, b = want;
      for (std::size_t at; (at = a.find('$')) != std::string::npos;) a.replace(at, 1, word);
      for (std::size_t at; (at = b.find('$')) != std::string::npos;) b.replace(at, 1, word);
      cases.emplace_back(a, b);
    }
  };
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("@each ", 0) == 0) {
      std::istringstream in(line.substr(6));
      words.clear();
      for (std::string w; in >> w;) words.push_back(w);
      looping = true;
    } else if (line == "@end") {
      // The lines are held back until here and then added one after the other, each with all its
      // words. Clearing both lists afterwards keeps the words from being applied to the plain
      // lines that follow.
      for (const std::string& l : loop) add(l);
      loop.clear();
      words.clear();
      looping = false;
    } else if (line.find('\t') != std::string::npos && line[0] != '#') {
      looping ? loop.push_back(line) : add(line);
    }
  }
  return cases;
}

}  // namespace

TEST(OvGcNotationWpt, ParsingTestsOfCssColour) {
  // Where this library and the tests part, and why.
  const struct {
    const char* text;
    // What this library writes instead; it is compared in place of the file's expectation, so a
    // change in one of these cases is noticed too.
    const char* ours;
  } differences[] = {
      // Browsers compute in single precision, where 0.49999999 is 0.5.
      {"hsl(0 0% 49.999999%)", "rgb(127, 127, 127)"},
      // The file predates the draft that gave XYZ percentages (100% is 1).
      {"color(xyz 0% 0 0)", "color(xyz-d65 0 0 0)"},
      {"color(xyz-d50 0% 0 0)", "color(xyz-d50 0 0 0)"},
      {"color(xyz-d65 0% 0 0)", "color(xyz-d65 0 0 0)"},
  };
  const auto cases = wpt_cases();
  // Guards against a file that is missing or unrolled differently, in which case the loop below
  // would check less than it seems to. The four counts at the end add up to this number: 387 + 89
  // + 105 + 4 = 585.
  ASSERT_EQ(cases.size(), 585u);
  int valid = 0, invalid = 0, calc = 0, differing = 0;
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    OvGcColorValue value;
    std::string error;
    OvGcNotation read = OvGcNotation::OWN;
    const bool ok = OvGc_parse_value(text, value, &error, &read);
    // The expected texts are in the form that CSS serialises to, which is the CSS notation; input
    // read as color() is written as CSS_COLOR. A refused input becomes "!", the file's own mark,
    // so both outcomes are compared as strings.
    const std::string got =
        ok ? OvGc_format_value(value, read == OvGcNotation::CSS_COLOR ? read : OvGcNotation::CSS)
           : "!";
    const auto* known = std::find_if(std::begin(differences), std::end(differences),
                                     [&](const auto& d) { return text == d.text; });
    // The known differences are looked up first, so that they do not reach the comparison with the
    // file. A calc() case counts as such only if the file expects a colour; one that is invalid
    // anyway is counted with the invalid ones.
    if (known != std::end(differences)) {
      EXPECT_EQ(got, known->ours);
      ++differing;
    } else if (want != "!" && text.find("calc(") != std::string::npos) {
      EXPECT_FALSE(ok);  // calc() is refused, by name
      EXPECT_NE(error.find("'calc()'"), std::string::npos) << error;
      ++calc;
    } else {
      EXPECT_EQ(got, want) << error;
      ++(want == "!" ? invalid : valid);
    }
  }
  EXPECT_EQ(valid, 387);
  EXPECT_EQ(invalid, 89);
  EXPECT_EQ(calc, 105);
  EXPECT_EQ(differing, 4);
}

// The two syntaxes part only where a point has no digit after it: "1." and "1.e3" are numbers in
// the library's own syntax but not in CSS. A missing digit before the point is accepted by both.
TEST(OvGcNumber, CssSyntaxWantsADigitAfterThePoint) {
  using E = OvGcNumberError;
  const struct {
    const char* word;
    E own, css;
  } rows[] = {
      {"1.5", E::NONE, E::NONE},
      {".5", E::NONE, E::NONE},
      {"+.5e-1", E::NONE, E::NONE},
      {"1.", E::NONE, E::NOT_A_NUMBER},
      {"1.e3", E::NONE, E::NOT_A_NUMBER},
      {"-100.", E::NONE, E::NOT_A_NUMBER},
      {"1e999", E::OUT_OF_RANGE, E::OUT_OF_RANGE},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.word);
    double value = 0;
    EXPECT_EQ(OvGc_parse_number(r.word, value), r.own);
    // Gives the same result as the call without a syntax, which shows OWN to be the default.
    EXPECT_EQ(OvGc_parse_number(r.word, value, OvGcNumberSyntax::OWN), r.own);
    EXPECT_EQ(OvGc_parse_number(r.word, value, OvGcNumberSyntax::CSS), r.css);
  }
}

// A value keeps its components straight and in the order of its space, so green survives at alpha
// 0 and "hls 30 0.25 1" is stored as 30, 1, 0.25. Percentages are scaled for each space: 100% is
// 125 for a of lab() and 0.4 for a of oklab(). Hues are turned into degrees and wrapped, so
// 400grad is 360 and becomes 0, and the lightness 120 of lch() is clamped to 100.
TEST(OvGcNotationValue, ReadsEachFormIntoItsSpace) {
  using N = OvGcNotation;
  using S = OvGcSpace;
  const struct {
    const char* text;
    N notation;
    S space;
    double c0, c1, c2, alpha;
    // One bit for each component written as none: 1, 2 and 4 for the three in order, and
    // OVGC_MISSING_ALPHA for the alpha. The component itself is then stored as 0, so only this
    // field tells none from a written 0.
    unsigned missing;
  } rows[] = {
      {"rgba(0, 255, 0, 0)", N::CSS_RGB, S::SRGB, 0, 1, 0, 0, 0},  // the colour kept
      {"#00ff0000", N::HEX, S::SRGB, 0, 1, 0, 0, 0},
      {"transparent", N::CSS_NAME, S::SRGB, 0, 0, 0, 0, 0},
      {"Lime", N::CSS_NAME, S::SRGB, 0, 1, 0, 1, 0},
      {"hsl(-90 50% 150%)", N::CSS_HSL, S::HSL, 270, 0.5, 1, 1, 0},
      {"hwb(0.5turn 20 none / none)", N::CSS_HWB, S::HWB, 180, 0.2, 0, 0, 4 | OVGC_MISSING_ALPHA},
      {"lab(50% 100% -50%)", N::CSS_LAB, S::LAB, 50, 125, -62.5, 1, 0},
      {"lch(120 100% 400grad)", N::CSS_LCH, S::LCH, 100, 150, 0, 1, 0},
      {"oklab(50% -100% 25%)", N::CSS_OKLAB, S::OKLAB, 0.5, -0.4, 0.1, 1, 0},
      {"oklch(0.7 50% 3.141592653589793rad / 25%)", N::CSS_OKLCH, S::OKLCH, 0.7, 0.2, 180, 0.25, 0},
      {"color(display-p3 100% 0 0)", N::CSS_COLOR, S::DISPLAY_P3, 1, 0, 0, 1, 0},
      {"COLOR(XYZ 0.5 none 2)", N::CSS_COLOR, S::XYZ_D65, 0.5, 0, 2, 1, 2},
      {"rgba 0.5 0.25 0 0.5", N::OWN, S::SRGB, 1, 0.5, 0, 0.5, 0},  // premultiplied as written
      {"hls 30 0.25 1", N::OWN, S::HSL, 30, 1, 0.25, 1, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    OvGcColorValue v;
    OvGcNotation notation = N::HEX;
    std::string error;
    ASSERT_TRUE(OvGc_parse_value(r.text, v, &error, &notation)) << error;
    EXPECT_EQ(notation, r.notation);
    EXPECT_EQ(v.space, r.space);
    // The components get a tolerance because percentages and angles are computed; the alpha is
    // compared exactly.
    EXPECT_NEAR(v.c[0], r.c0, 1e-12);
    EXPECT_NEAR(v.c[1], r.c1, 1e-12);
    EXPECT_NEAR(v.c[2], r.c2, 1e-12);
    EXPECT_EQ(v.alpha, r.alpha);
    EXPECT_EQ(v.missing, r.missing);
  }
  OvGcColorValue untouched;
  untouched.alpha = 0.25;
  std::string error;
  EXPECT_FALSE(OvGc_parse_value("red --name x", untouched, &error));  // a value has no name
  // A failed read leaves the caller's value as it was.
  EXPECT_EQ(untouched.alpha, 0.25);
}

// The messages are compared in full, since they have to name the construct at fault and, where
// there is one, a way round it. A function inside a colour is named together with the function
// around it.
TEST(OvGcNotationValue, RefusesWhatItDoesNotReadByName) {
  const struct {
    const char* text;
    const char* error;
  } rows[] = {
      {"color-mix(in oklab, red, blue)",
       "'color-mix()' is not read: mix the colours with the library's mixing"},
      {"rgb(from red r g b)", "relative colours (rgb() from another colour) are not read"},
      {"lab(calc(50 * 2) 0 0)",
       "'calc()' inside lab() is not read: write the number it gives (calc() and other math "
       "functions are not evaluated)"},
      {"rgb(0 0 min(1, 2))",
       "'min()' inside rgb() is not read: write the number it gives (calc() and other math "
       "functions are not evaluated)"},
      {"color(lab 50 0 0)",
       "'lab' is not a space of color() (srgb, srgb-linear, display-p3, a98-rgb, prophoto-rgb, "
       "rec2020, xyz, xyz-d50, xyz-d65)"},
      {"lab(50, 0, 0)", "lab() takes its values separated by blanks, not commas"},
      {"hwb(120 10 20 0)", "hwb() takes three values, then / and an alpha; cannot place '0'"},
      {"lch(50 10 10%)", "the hue of lch() is a number or an angle, not '10%'"},
      {"oklab(0.5 0.1deg 0)", "'0.1deg' is not a number"},
      {"hsl(none, 50%, 50%)", "the legacy form with commas takes no 'none'"},
      {"lab(50. 0 0)", "'50.' is not a number"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    OvGcColorValue v;
    std::string error;
    EXPECT_FALSE(OvGc_parse_value(r.text, v, &error));
    EXPECT_EQ(error, r.error);
  }
}

TEST(OvGcNotationValue, WritesEachNotation) {
  using N = OvGcNotation;
  const auto value = [](const char* text) {
    OvGcColorValue v;
    // An EXPECT and not an ASSERT, which returns without a value and so does not compile in a
    // function that returns one.
    EXPECT_TRUE(OvGc_parse_value(text, v)) << text;
    return v;
  };
  // #ff8800 has green 136 / 255 = 0.5333, and 60 × 0.5333 gives its hue of 32. OWN multiplies by
  // the alpha, so at 0.5 that green becomes 0.2667. Unlike OvGc_format_color, which starts from
  // premultiplied components, OvGc_format_value can still write the colour in hex at alpha 0.
  const struct {
    const char* text;
    N notation;
    const char* written;
  } rows[] = {
      // Notation to notation, no colour lost at alpha 0.
      {"rgba(0, 255, 0, 0)", N::HEX, "#00ff0000"},
      {"rgba(0, 255, 0, 0)", N::CSS_RGB, "rgb(0 255 0 / 0)"},
      {"rgba(0, 255, 0, 0)", N::CSS, "rgba(0, 255, 0, 0)"},
      {"rgba(0, 255, 0, 0)", N::CSS_NAME, "#00ff0000"},
      {"transparent", N::CSS_NAME, "transparent"},
      {"#ff8800", N::CSS_HSL, "hsl(32 100% 50%)"},
      {"#ff8800", N::CSS_HWB, "hwb(32 0 0)"},
      {"#ff8800", N::OWN, "rgb 1 0.5333333333333333 0"},
      {"rgb(255 136 0 / 0.5)", N::OWN, "rgba 0.5 0.26666666666666666 0 0.5"},
      {"hsl(30 100% 50% / none)", N::CSS, "hsl(30 100 50 / none)"},
      {"hsl(30 100% 50% / none)", N::HEX, "#ff800000"},  // a missing alpha counts as 0
      {"lab(50 20 -30 / 0.25)", N::CSS, "lab(50 20 -30 / 0.25)"},
      {"lab(50 20 -30)", N::CSS_LAB, "lab(50 20 -30)"},
      {"lch(50 none 30)", N::CSS_LCH, "lch(50 none 30)"},
      {"oklab(0.5 0.1 -0.1)", N::CSS, "oklab(0.5 0.1 -0.1)"},
      {"oklch(0.5 0.1 120)", N::CSS, "oklch(0.5 0.1 120)"},
      {"color(rec2020 0.5 0.25 1)", N::CSS_COLOR, "color(rec2020 0.5 0.25 1)"},
      {"color(rec2020 0.5 0.25 1)", N::CSS, "color(rec2020 0.5 0.25 1)"},
      {"#ff0000", N::CSS_COLOR, "color(srgb 1 0 0)"},
      {"hsl(0 100% 50%)", N::CSS_COLOR, "color(srgb 1 0 0)"},
      {"white", N::CSS_OKLAB, "oklab(1 0 0)"},  // a and b below 1e-6: 0
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.text) + " as " + r.written);
    EXPECT_EQ(OvGc_format_value(value(r.text), r.notation), r.written);
  }
  // A value outside sRGB is brought into it, by CSS's mapping, for the 8-bit notations.
  const OvGcColorValue p3 = value("color(display-p3 0 1 0)");
  // The expected bytes are taken from OvGc_to_gamut and not written out, so this pins that HEX
  // goes through the mapping and leaves the mapping's own numbers open.
  const OvGcColorValue mapped = OvGc_to_gamut(p3, OvGcSpace::SRGB);
  char want[8];
  std::snprintf(want, sizeof want, "#%02x%02x%02x", OvGc_channel_byte(mapped.c[0]),
                OvGc_channel_byte(mapped.c[1]), OvGc_channel_byte(mapped.c[2]));
  EXPECT_EQ(OvGc_format_value(p3, N::HEX), want);
}

// The texts are already in the form the writer produces, so that the written text can be compared
// with the input as it stands. Reading it again must then give the same bits and the same missing
// components, with none kept apart from 0.
TEST(OvGcNotationValue, EveryCssFormReadsBackToItsValue) {
  const char* texts[] = {"lab(12.5 -40 80 / 0.5)",    "lch(70 45.5 300)",
                         "oklab(0.25 -0.125 0.0625)", "oklch(0.875 0.25 10)",
                         "hwb(200 12.5 25)",          "color(a98-rgb 0.25 0.5 0.75 / 0.125)",
                         "color(xyz-d50 none 0.5 1)", "hwb(none 50 25)"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    OvGcColorValue v, back;
    OvGcNotation notation;
    ASSERT_TRUE(OvGc_parse_value(text, v, nullptr, &notation));
    const std::string written = OvGc_format_value(v, notation);
    EXPECT_EQ(written, text);
    ASSERT_TRUE(OvGc_parse_value(written, back));
    EXPECT_EQ(std::memcmp(&v.c, &back.c, sizeof v.c), 0);
    EXPECT_EQ(v.missing, back.missing);
  }
}

// Each input is cut after each of its bytes, from the empty text up to the whole. A read must
// either succeed or leave a message, and not both, and OvGc_parse_value and OvGc_parse_color must
// agree on which it is.
TEST(OvGcNotationValue, EveryPrefixOfTheTestsEitherReadsOrSaysWhy) {
  // Truncated texts reach every early exit of the parser, under the sanitizers too.
  for (const auto& c : wpt_cases()) {
    const std::string& text = c.first;
    for (std::size_t n = 0; n <= text.size(); ++n) {
      const std::string prefix = text.substr(0, n);
      SCOPED_TRACE(prefix);
      OvGcColorValue v;
      std::string error;
      error.clear();
      const bool value = OvGc_parse_value(prefix, v, &error);
      // The two must differ: true with no message, or false with one.
      EXPECT_NE(value, !error.empty());
      // Emptied again, so that a message left by the first parser is not taken for one from the
      // second.
      error.clear();
      const bool color = OvGc_parse_color(prefix, &error) != nullptr;
      EXPECT_NE(color, !error.empty());
      EXPECT_EQ(value, color);
    }
  }
}
