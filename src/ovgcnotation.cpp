#include "ovgcnotation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <string>

#include <ovgchlscolor_i.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbcolor_i.h>

#include "ovgccolorops.h"
#include "ovgcnamed.h"
#include "ovgcnumberprefix.h"
#include "ovgcspaceops.h"
#include "ovgctext.h"
#include "ovgctransform.h"
#include "ovgcutil.h"

namespace {

using namespace ovgc::text;

// ---- The CSS named colours, in alphabetical order

using Named = ovgc::NamedColor;
constexpr Named kNamed[] = {{"aliceblue", 0xf0f8ff},
                            {"antiquewhite", 0xfaebd7},
                            {"aqua", 0x00ffff},
                            {"aquamarine", 0x7fffd4},
                            {"azure", 0xf0ffff},
                            {"beige", 0xf5f5dc},
                            {"bisque", 0xffe4c4},
                            {"black", 0x000000},
                            {"blanchedalmond", 0xffebcd},
                            {"blue", 0x0000ff},
                            {"blueviolet", 0x8a2be2},
                            {"brown", 0xa52a2a},
                            {"burlywood", 0xdeb887},
                            {"cadetblue", 0x5f9ea0},
                            {"chartreuse", 0x7fff00},
                            {"chocolate", 0xd2691e},
                            {"coral", 0xff7f50},
                            {"cornflowerblue", 0x6495ed},
                            {"cornsilk", 0xfff8dc},
                            {"crimson", 0xdc143c},
                            {"cyan", 0x00ffff},
                            {"darkblue", 0x00008b},
                            {"darkcyan", 0x008b8b},
                            {"darkgoldenrod", 0xb8860b},
                            {"darkgray", 0xa9a9a9},
                            {"darkgreen", 0x006400},
                            {"darkgrey", 0xa9a9a9},
                            {"darkkhaki", 0xbdb76b},
                            {"darkmagenta", 0x8b008b},
                            {"darkolivegreen", 0x556b2f},
                            {"darkorange", 0xff8c00},
                            {"darkorchid", 0x9932cc},
                            {"darkred", 0x8b0000},
                            {"darksalmon", 0xe9967a},
                            {"darkseagreen", 0x8fbc8f},
                            {"darkslateblue", 0x483d8b},
                            {"darkslategray", 0x2f4f4f},
                            {"darkslategrey", 0x2f4f4f},
                            {"darkturquoise", 0x00ced1},
                            {"darkviolet", 0x9400d3},
                            {"deeppink", 0xff1493},
                            {"deepskyblue", 0x00bfff},
                            {"dimgray", 0x696969},
                            {"dimgrey", 0x696969},
                            {"dodgerblue", 0x1e90ff},
                            {"firebrick", 0xb22222},
                            {"floralwhite", 0xfffaf0},
                            {"forestgreen", 0x228b22},
                            {"fuchsia", 0xff00ff},
                            {"gainsboro", 0xdcdcdc},
                            {"ghostwhite", 0xf8f8ff},
                            {"gold", 0xffd700},
                            {"goldenrod", 0xdaa520},
                            {"gray", 0x808080},
                            {"green", 0x008000},
                            {"greenyellow", 0xadff2f},
                            {"grey", 0x808080},
                            {"honeydew", 0xf0fff0},
                            {"hotpink", 0xff69b4},
                            {"indianred", 0xcd5c5c},
                            {"indigo", 0x4b0082},
                            {"ivory", 0xfffff0},
                            {"khaki", 0xf0e68c},
                            {"lavender", 0xe6e6fa},
                            {"lavenderblush", 0xfff0f5},
                            {"lawngreen", 0x7cfc00},
                            {"lemonchiffon", 0xfffacd},
                            {"lightblue", 0xadd8e6},
                            {"lightcoral", 0xf08080},
                            {"lightcyan", 0xe0ffff},
                            {"lightgoldenrodyellow", 0xfafad2},
                            {"lightgray", 0xd3d3d3},
                            {"lightgreen", 0x90ee90},
                            {"lightgrey", 0xd3d3d3},
                            {"lightpink", 0xffb6c1},
                            {"lightsalmon", 0xffa07a},
                            {"lightseagreen", 0x20b2aa},
                            {"lightskyblue", 0x87cefa},
                            {"lightslategray", 0x778899},
                            {"lightslategrey", 0x778899},
                            {"lightsteelblue", 0xb0c4de},
                            {"lightyellow", 0xffffe0},
                            {"lime", 0x00ff00},
                            {"limegreen", 0x32cd32},
                            {"linen", 0xfaf0e6},
                            {"magenta", 0xff00ff},
                            {"maroon", 0x800000},
                            {"mediumaquamarine", 0x66cdaa},
                            {"mediumblue", 0x0000cd},
                            {"mediumorchid", 0xba55d3},
                            {"mediumpurple", 0x9370db},
                            {"mediumseagreen", 0x3cb371},
                            {"mediumslateblue", 0x7b68ee},
                            {"mediumspringgreen", 0x00fa9a},
                            {"mediumturquoise", 0x48d1cc},
                            {"mediumvioletred", 0xc71585},
                            {"midnightblue", 0x191970},
                            {"mintcream", 0xf5fffa},
                            {"mistyrose", 0xffe4e1},
                            {"moccasin", 0xffe4b5},
                            {"navajowhite", 0xffdead},
                            {"navy", 0x000080},
                            {"oldlace", 0xfdf5e6},
                            {"olive", 0x808000},
                            {"olivedrab", 0x6b8e23},
                            {"orange", 0xffa500},
                            {"orangered", 0xff4500},
                            {"orchid", 0xda70d6},
                            {"palegoldenrod", 0xeee8aa},
                            {"palegreen", 0x98fb98},
                            {"paleturquoise", 0xafeeee},
                            {"palevioletred", 0xdb7093},
                            {"papayawhip", 0xffefd5},
                            {"peachpuff", 0xffdab9},
                            {"peru", 0xcd853f},
                            {"pink", 0xffc0cb},
                            {"plum", 0xdda0dd},
                            {"powderblue", 0xb0e0e6},
                            {"purple", 0x800080},
                            {"rebeccapurple", 0x663399},
                            {"red", 0xff0000},
                            {"rosybrown", 0xbc8f8f},
                            {"royalblue", 0x4169e1},
                            {"saddlebrown", 0x8b4513},
                            {"salmon", 0xfa8072},
                            {"sandybrown", 0xf4a460},
                            {"seagreen", 0x2e8b57},
                            {"seashell", 0xfff5ee},
                            {"sienna", 0xa0522d},
                            {"silver", 0xc0c0c0},
                            {"skyblue", 0x87ceeb},
                            {"slateblue", 0x6a5acd},
                            {"slategray", 0x708090},
                            {"slategrey", 0x708090},
                            {"snow", 0xfffafa},
                            {"springgreen", 0x00ff7f},
                            {"steelblue", 0x4682b4},
                            {"tan", 0xd2b48c},
                            {"teal", 0x008080},
                            {"thistle", 0xd8bfd8},
                            {"tomato", 0xff6347},
                            {"turquoise", 0x40e0d0},
                            {"violet", 0xee82ee},
                            {"wheat", 0xf5deb3},
                            {"white", 0xffffff},
                            {"whitesmoke", 0xf5f5f5},
                            {"yellow", 0xffff00},
                            {"yellowgreen", 0x9acd32}};

// ---- The names, hashed: a lookup hashes the text once and compares one or two names.

constexpr std::size_t kNamedCount = std::size(kNamed);
/// The longest name, "lightgoldenrodyellow".
constexpr std::size_t kLongestName = 20;
/// Slots of the open-addressed table: a power of two, over three times the names.
constexpr std::size_t kNameSlots = 512;

constexpr std::uint32_t name_hash(const char* s, std::size_t n) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
  return h;
}

struct NameIndex {
  std::uint8_t length[kNamedCount] = {};
  std::int16_t slot[kNameSlots] = {};  // an index into kNamed, or -1
};

constexpr NameIndex make_name_index() {
  NameIndex index;
  for (std::size_t i = 0; i < kNameSlots; ++i) index.slot[i] = -1;
  for (std::size_t i = 0; i < kNamedCount; ++i) {
    std::size_t n = 0;
    while (kNamed[i].name[n]) ++n;
    index.length[i] = static_cast<std::uint8_t>(n);
    std::size_t at = name_hash(kNamed[i].name, n) & (kNameSlots - 1);
    while (index.slot[at] >= 0) at = (at + 1) & (kNameSlots - 1);
    index.slot[at] = static_cast<std::int16_t>(i);
  }
  return index;
}

constexpr NameIndex kNameIndex = make_name_index();

/// The named colour spelt `text` in any case, or null.
const Named* find_named(std::string_view text) {
  if (text.size() > kLongestName) return nullptr;
  char folded[kLongestName] = {};
  for (std::size_t i = 0; i < text.size(); ++i) folded[i] = lower(text[i]);
  for (std::size_t at = name_hash(folded, text.size()) & (kNameSlots - 1); kNameIndex.slot[at] >= 0;
       at = (at + 1) & (kNameSlots - 1)) {
    const auto i = static_cast<std::size_t>(kNameIndex.slot[at]);
    if (kNameIndex.length[i] == text.size() &&
        std::char_traits<char>::compare(kNamed[i].name, folded, text.size()) == 0)
      return &kNamed[i];
  }
  return nullptr;
}

// ---- The ranges of CSS's functions

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kByte = 255.0;              ///< rgb(): a channel's number for 100%
constexpr double kPercent = 100.0;           ///< a percentage's 100%
constexpr double kLabLightness = 100.0;      ///< Lab and LCh lightness: 0 to this
constexpr double kLabAxisPercent = 125.0;    ///< Lab a and b: what 100% stands for
constexpr double kLchChromaPercent = 150.0;  ///< LCh chroma: what 100% stands for
constexpr double kOkLightness = 1.0;         ///< OKLab and OKLCh lightness: 0 to this
constexpr double kOkAxisPercent = 0.4;       ///< OKLab a, b and OKLCh chroma: 100%
constexpr double kDegreesPerTurn = 360.0;

/// How a component of a CSS function is read: what one unit of a number and one percent
/// stand for in the value, and the range it is clamped into; a hue takes a number or an
/// angle instead of a percentage.
struct Channel {
  // A number reads as number × number_scale / number_divisor, a percentage as
  // percentage × percent_reference / 100, divided last, so that 70% of 1 is 0.7.
  double number_scale, number_divisor, percent_reference, min, max;
  bool hue;
};

constexpr Channel kUnit = {1.0, kByte, 1.0, 0.0, 1.0, false};  // rgb()'s channels
constexpr Channel kShare = {1.0, kPercent, 1.0, 0.0, 1.0, false};
constexpr Channel kHue = {1.0, 1.0, 0.0, 0.0, 0.0, true};
constexpr Channel kLabL = {1.0, 1.0, kLabLightness, 0.0, kLabLightness, false};
constexpr Channel kLabAxis = {1.0, 1.0, kLabAxisPercent, -kInfinity, kInfinity, false};
constexpr Channel kLchC = {1.0, 1.0, kLchChromaPercent, 0.0, kInfinity, false};
constexpr Channel kOkL = {1.0, 1.0, kOkLightness, 0.0, kOkLightness, false};
constexpr Channel kOkAxis = {1.0, 1.0, kOkAxisPercent, -kInfinity, kInfinity, false};
constexpr Channel kOkC = {1.0, 1.0, kOkAxisPercent, 0.0, kInfinity, false};
constexpr Channel kFree = {1.0, 1.0, 1.0, -kInfinity, kInfinity, false};  // color()
constexpr Channel kAlpha = {1.0, 1.0, 1.0, 0.0, 1.0, false};

/// A CSS colour function.
struct Function {
  std::string_view name;
  Channel channel[3];
  OvGcNotation notation;
  OvGcSpace space;
  bool legacy;  ///< takes the comma-separated form as well
};

constexpr Function kFunctions[] = {
    {"rgb", {kUnit, kUnit, kUnit}, OvGcNotation::CSS_RGB, OvGcSpace::SRGB, true},
    {"rgba", {kUnit, kUnit, kUnit}, OvGcNotation::CSS_RGB, OvGcSpace::SRGB, true},
    {"hsl", {kHue, kShare, kShare}, OvGcNotation::CSS_HSL, OvGcSpace::HSL, true},
    {"hsla", {kHue, kShare, kShare}, OvGcNotation::CSS_HSL, OvGcSpace::HSL, true},
    {"hwb", {kHue, kShare, kShare}, OvGcNotation::CSS_HWB, OvGcSpace::HWB, false},
    {"lab", {kLabL, kLabAxis, kLabAxis}, OvGcNotation::CSS_LAB, OvGcSpace::LAB, false},
    {"lch", {kLabL, kLchC, kHue}, OvGcNotation::CSS_LCH, OvGcSpace::LCH, false},
    {"oklab", {kOkL, kOkAxis, kOkAxis}, OvGcNotation::CSS_OKLAB, OvGcSpace::OKLAB, false},
    {"oklch", {kOkL, kOkC, kHue}, OvGcNotation::CSS_OKLCH, OvGcSpace::OKLCH, false},
    {"color", {kFree, kFree, kFree}, OvGcNotation::CSS_COLOR, OvGcSpace::SRGB, false},
};

/// The spaces that color() names: the RGB spaces but HSL and HWB, and XYZ.
bool color_function_space(OvGcSpace space) {
  return OvGc_space_bounded(space) ? space != OvGcSpace::HSL && space != OvGcSpace::HWB
                                   : space == OvGcSpace::XYZ_D50 || space == OvGcSpace::XYZ_D65;
}

/// A hue in degrees wrapped into [0, 360), as CSS does.
double wrapped_hue(double degrees) {
  double h = std::fmod(degrees, kDegreesPerTurn);
  if (h < 0) h += kDegreesPerTurn;
  return h >= kDegreesPerTurn ? 0.0 : h;
}

/// A component's number × `scale` / `divisor`, divided last, so that 70% of 1 is 0.7;
/// then wrapped as a hue, or clamped into the channel's range.
double channel_value(const Channel& channel, double v, double scale, double divisor) {
  v = v * scale / divisor;
  return channel.hue ? wrapped_hue(v) : ovgc::clamp(v, channel.min, channel.max);
}

// ---- Parsing

/// The value of each byte as a hexadecimal digit, -1 for the others: a lookup, not a
/// branch, on digits that vary from one colour to the next.
struct HexDigits {
  signed char of[256] = {};
  constexpr HexDigits() {
    for (int c = 0; c < 256; ++c)
      of[c] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                       : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                              : -1);
  }
  constexpr int operator[](unsigned char c) const { return of[c]; }
};
constexpr HexDigits kHexDigits;

/// The bytes that continue a word of a function's arguments: all but the blanks, commas,
/// slashes and parentheses.
struct InWord {
  bool of[256] = {};
  constexpr InWord() {
    for (int c = 0; c < 256; ++c)
      of[c] = !blank(static_cast<char>(c)) && c != ',' && c != '/' && c != '(' && c != ')';
  }
  constexpr bool operator[](unsigned char c) const { return of[c]; }
};
constexpr InWord kInWord;

/// What a colour's text says: its value (written where the caller keeps it, so that it is
/// not copied out of stores still in flight), its notation, and for the library's own
/// notation the model and components as written.
struct Parsed {
  explicit Parsed(OvGcColorValue& into) : value(into) { value = OvGcColorValue(); }
  OvGcColorValue& value;
  OvGcNotation notation = OvGcNotation::OWN;
  bool alpha_written = false;
  int own_model = 0;  // 0 rgb, 1 rgba, 2 hls
  double own[4] = {};
};

constexpr std::string_view kOwnModels[] = {"rgb", "rgba", "hls"};

/// The library's colour of the own notation's model and components.
std::unique_ptr<OvGcColor> own_color(const Parsed& p, const OvString& name) {
  const double* c = p.own;
  if (p.own_model == 1) return std::make_unique<OvGcRGBAColor>(c[0], c[1], c[2], c[3], name);
  if (p.own_model == 0) return std::make_unique<OvGcRGBColor>(c[0], c[1], c[2], name);
  return std::make_unique<OvGcHLSColor>(c[0], c[1], c[2], name);
}

class Parser {
 public:
  /// Messages go into `error`, unless it is null.
  explicit Parser(std::string* error) : error_(error) {}

  /// The colour and, unless `name` is null, the name after `--name`.
  bool parse(std::string_view text, Parsed& p, OvString* name) {
    std::string_view rest = text;
    if (std::string_view given; name && ovgc::text::split_name(rest, given)) {
      if (given.empty()) return failed("--name needs a name");
      *name = OvString(given.data(), given.size());
    }
    rest = trim(rest);
    if (rest.empty())
      return failed(
          "no colour given (expected a colour such as rgb 1 0.5 0, #ff8000 or hsl(30 100% 50%))");
    if (rest[0] == '#') return hex(rest, p);
    std::size_t end = 0;
    while (end < rest.size() && !blank(rest[end]) && rest[end] != '(') ++end;
    const std::string_view head = rest.substr(0, end);
    if (end < rest.size() && rest[end] == '(') return function(head, rest.substr(end + 1), p);
    for (int model = 0; model < 3; ++model)
      if (same_letters(head, kOwnModels[model])) return own(model, rest.substr(end), p);
    p.notation = OvGcNotation::CSS_NAME;
    if (const Named* n = find_named(rest)) {
      bytes(n->rgb, p.value);
      return true;
    }
    if (same_letters(rest, "transparent")) {
      p.value.alpha = 0.0;
      p.alpha_written = true;
      return true;
    }
    return failed(quoted(rest) +
                  " is not a colour (expected rgb, rgba or hls and components, "
                  "#hex, rgb(), hsl() or a CSS colour name)");
  }

 private:
  bool failed(std::string message) {
    if (error_) *error_ = std::move(message);
    return false;
  }

  /// The library's notation: MODEL C1 C2 C3 [C4], each component a number.
  bool own(int model, std::string_view rest, Parsed& p) {
    const std::string_view name = kOwnModels[model];
    const int components = model == 1 ? 4 : 3;
    double* c = p.own;
    int count = 0;
    for (rest = skip_blanks(rest); !rest.empty(); rest = skip_blanks(rest)) {
      if (count == components)
        return failed(std::string(name) + " takes " + std::to_string(components) +
                      " components; cannot place " + quoted(next_word(rest)));
      // A number read where it stands, up to the blank after it; any other word is read
      // whole, for its message.
      std::size_t used = 0;
      if (ovgc::number_prefix(rest, c[count], used) == OvGcNumberError::NONE &&
          (used == rest.size() || blank(rest[used]))) {
        ++count;
        rest.remove_prefix(used);
      } else if (!number(next_word(rest), c[count++], OvGcNumberSyntax::OWN)) {
        return false;
      }
    }
    if (count != components)
      return failed(std::string(name) + " takes " + std::to_string(components) +
                    " components, got " + std::to_string(count));
    p.own_model = model;
    p.notation = OvGcNotation::OWN;
    return true;
  }

  bool number(std::string_view word, double& value, OvGcNumberSyntax syntax) {
    switch (OvGc_parse_number(word, value, syntax)) {
      case OvGcNumberError::NONE:
        return true;
      case OvGcNumberError::OUT_OF_RANGE:
        return failed(quoted(word) + " is out of the range of a double");
      default:
        return failed(quoted(word) + " is not a number");
    }
  }

  static void bytes(std::uint32_t rgb, OvGcColorValue& value) {
    for (int i = 0; i < 3; ++i) value.c[i] = ((rgb >> (16 - 8 * i)) & 0xff) / kByte;
  }

  bool hex(std::string_view text, Parsed& p) {
    const std::string_view digits = text.substr(1);
    const auto value = [](char c) { return kHexDigits[static_cast<unsigned char>(c)]; };
    const std::size_t n = digits.size();
    int all = n == 3 || n == 4 || n == 6 || n == 8 ? 0 : -1;
    for (char c : digits) all |= value(c);  // a sign bit from any byte that is no digit
    if (all < 0)
      return failed(quoted(text) + " is not a hex colour (#rgb, #rgba, #rrggbb or #rrggbbaa)");
    const bool shortened = n <= 4;
    const auto byte = [&](std::size_t i) {
      return shortened ? value(digits[i]) * 17
                       : value(digits[2 * i]) * 16 + value(digits[2 * i + 1]);
    };
    for (std::size_t i = 0; i < 3; ++i) p.value.c[i] = byte(i) / kByte;
    p.alpha_written = n == 4 || n == 8;
    if (p.alpha_written) p.value.alpha = byte(3) / kByte;
    p.notation = OvGcNotation::HEX;
    return true;
  }

  /// A word of a function's arguments, what stood before it (' ' a blank or nothing, ','
  /// a comma, '/' a slash), and the number it starts with, read where it stood: `used` its
  /// bytes, 0 for none.
  struct Token {
    std::string_view text;
    char after;
    double number;
    std::size_t used;
  };

  /// One component of a function into `value`, by `channel`; `legacy` refuses `none`, and
  /// `unit` says what the word was: 'n' a number, '%' a percentage, 'a' an angle, '-' none.
  bool component(const Token& token, const Channel& channel, bool legacy, OvGcColorValue& value,
                 int index, char& unit, std::string_view function) {
    if (token.used != token.text.size())
      return word_component(token, channel, legacy, value, index, unit, function);
    // A number alone, the commonest component, read with its token: small enough to be
    // inlined where the components are read.
    unit = 'n';
    (index < 3 ? value.c[index] : value.alpha) =
        channel_value(channel, token.number, channel.number_scale, channel.number_divisor);
    return true;
  }

  /// The same for any word: none, a percentage, an angle or a number read again.
  bool word_component(const Token& token, const Channel& channel, bool legacy,
                      OvGcColorValue& value, int index, char& unit, std::string_view function) {
    const std::string_view word = token.text;
    double& v = index < 3 ? value.c[index] : value.alpha;
    const unsigned bit = index < 3 ? 1u << index : OVGC_MISSING_ALPHA;
    if (same_letters(word, "none")) {
      if (legacy) return failed("the legacy form with commas takes no 'none'");
      unit = '-';
      v = 0.0;
      value.missing |= bit;
      return true;
    }
    unit = 'n';
    double scale = channel.number_scale, divisor = channel.number_divisor;
    std::string_view digits = word;
    if (!word.empty() && word.back() == '%') {
      unit = '%';
      digits.remove_suffix(1);
      scale = channel.percent_reference;
      divisor = kPercent;
    } else if (channel.hue) {
      static const struct {
        const char* suffix;
        double degrees;
      } kUnits[] = {{"deg", 1.0},
                    {"grad", kDegreesPerTurn / 400.0},
                    {"rad", 180.0 / 3.14159265358979323846},
                    {"turn", kDegreesPerTurn}};
      for (const auto& u : kUnits) {
        const std::string_view suffix = u.suffix;
        if (word.size() > suffix.size() &&
            same_letters(word.substr(word.size() - suffix.size()), suffix)) {
          digits = word.substr(0, word.size() - suffix.size());
          scale = u.degrees;
          divisor = 1.0;
          unit = 'a';
          break;
        }
      }
    }
    if (digits.size() == token.used)
      v = token.number;
    else if (!number(digits, v, OvGcNumberSyntax::CSS))
      return false;
    if (channel.hue && unit == '%')
      return failed("the hue of " + std::string(function) + "() is a number or an angle, not " +
                    quoted(word));
    v = channel_value(channel, v, scale, divisor);
    return true;
  }

  /// Makes each CSS comment (`/*` to `*/`) of `text` a blank, as CSS reads one between
  /// tokens: `text` then views `storage`. False, having failed, when a comment has no end.
  bool uncomment(std::string_view& text, std::string& storage) {
    std::size_t open = text.find("/*");
    if (open == std::string_view::npos) return true;
    storage.assign(text.substr(0, open));
    while (open != std::string_view::npos) {
      const std::size_t close = text.find("*/", open + 2);
      if (close == std::string_view::npos)
        return failed(quoted(text.substr(open)) + " is a comment with no closing */");
      open = text.find("/*", close + 2);
      storage.append(" ").append(text.substr(close + 2, open - (close + 2)));
    }
    text = storage;
    return true;
  }

  bool function(std::string_view head, std::string_view rest, Parsed& p) {
    const Function* f = nullptr;
    for (const Function& candidate : kFunctions)
      if (same_letters(head, candidate.name)) {
        f = &candidate;
        break;
      }
    const auto name = [head] { return std::string(head) + "()"; };
    if (!f && same_letters(head, "color-mix"))
      return failed("'color-mix()' is not read: mix the colours with the library's mixing");
    if (!f)
      return failed(quoted(name()) +
                    " is not a colour function this library reads (rgb(), rgba(), hsl(), "
                    "hsla(), hwb(), lab(), lch(), oklab(), oklch(), color())");
    // One pass over the arguments, up to the closing parenthesis; a second, with the
    // comments made blanks, where there are any.
    constexpr int kMostTokens = 6;
    Token tokens[kMostTokens];
    int count = 0, commas = 0;
    char separator = ' ';
    bool doubled = false;  // two separators in a row, or one at an end
    std::size_t at = 0;
    std::string uncommented;
    for (bool blanked = false;; blanked = true) {
      count = commas = 0;
      separator = ' ';
      doubled = false;
      bool comment = false;
      for (at = 0; at < rest.size() && rest[at] != ')'; ++at) {
        const char c = rest[at];
        if (blank(c)) continue;
        if (c == '/' && at + 1 < rest.size() && rest[at + 1] == '*') {
          comment = true;
          break;
        }
        if (c == ',' || c == '/') {
          doubled = doubled || separator != ' ' || count == 0;
          separator = c;
          commas += c == ',';
          continue;
        }
        const std::size_t start = at;
        double number = 0.0;
        std::size_t used = 0;
        if (ovgc::number_prefix(rest.substr(start), number, used, OvGcNumberSyntax::CSS) !=
            OvGcNumberError::NONE)
          used = 0;
        at += used;
        while (at < rest.size() && kInWord[static_cast<unsigned char>(rest[at])]) ++at;
        if (at < rest.size() && rest[at] == '(')
          return failed(quoted(std::string(rest.substr(start, at - start)) + "()") + " inside " +
                        name() +
                        " is not read: write the number it gives (calc() and other math "
                        "functions are not evaluated)");
        if (count < kMostTokens)
          tokens[count] = {rest.substr(start, at - start), separator, number, used};
        ++count;
        separator = ' ';
        --at;
      }
      if (!comment && at + 1 < rest.size())
        comment = rest.find("/*", at + 1) != std::string_view::npos;  // after the colour
      if (!comment || blanked) break;
      if (!uncomment(rest, uncommented)) return false;
    }
    doubled = doubled || separator != ' ';
    if (at == rest.size())
      return failed(quoted(std::string(head) + "(") + " has no closing parenthesis");
    const std::string_view after = trim(rest.substr(at + 1));
    if (!after.empty()) return failed("cannot place " + quoted(after) + " after the colour");
    const std::string_view inside = rest.substr(0, at);
    p.notation = f->notation;
    p.value.space = f->space;
    const Token* t = tokens;
    if (f->notation == OvGcNotation::CSS_COLOR) {
      const std::string_view space = count ? tokens[0].text : std::string_view();
      if (!OvGc_space_named(space, p.value.space) || !color_function_space(p.value.space))
        return failed(quoted(space) +
                      " is not a space of color() (srgb, srgb-linear, display-p3, a98-rgb, "
                      "prophoto-rgb, rec2020, xyz, xyz-d50, xyz-d65)");
      ++t;
      --count;
    }
    if (count > 0 && same_letters(t[0].text, "from"))
      return failed("relative colours (" + name() + " from another colour) are not read");
    const bool legacy = commas > 0;
    const Token* alpha = nullptr;
    if (legacy) {
      if (!f->legacy) return failed(name() + " takes its values separated by blanks, not commas");
      bool ok = !doubled && count <= 4;
      for (int i = 1; i < count && ok; ++i) ok = t[i].after == ',';
      if (!ok)
        return failed(quoted(std::string(head) + "(" + std::string(inside) + ")") +
                      " takes three or four values separated by commas");
      if (count == 4) alpha = &t[--count];
    } else {
      for (int i = 0; i < count && i < 3; ++i)
        if (t[i].after == '/')
          return failed(name() + " takes three values, got " + std::to_string(i));
      if (count > 3 && t[3].after != '/')
        return failed(name() + " takes three values, then / and an alpha; cannot place " +
                      quoted(t[3].text));
      if (count > 4 || doubled) return failed(name() + " takes one alpha after /");
      if (count == 4) alpha = &t[--count];
    }
    if (count != 3) return failed(name() + " takes three values, got " + std::to_string(count));
    char units[3];
    for (int i = 0; i < 3; ++i)
      if (!component(t[i], f->channel[i], legacy, p.value, i, units[i], head)) return false;
    if (legacy && p.value.space == OvGcSpace::SRGB &&
        !(units[0] == units[1] && units[1] == units[2]))
      return failed("legacy rgb() takes three numbers or three percentages");
    if (legacy && p.value.space == OvGcSpace::HSL && (units[1] != '%' || units[2] != '%'))
      return failed("legacy hsl() takes its saturation and lightness as percentages");
    if (alpha) {
      char unit;
      if (!component(*alpha, kAlpha, legacy, p.value, 3, unit, head)) return false;
      p.alpha_written = true;
    }
    return true;
  }

  std::string* error_;
};

/// The components of `value` with the missing ones as 0, and its alpha likewise.
OvGcColorValue present(OvGcColorValue value) {
  for (int i = 0; i < 3; ++i)
    if (value.missing & (1u << i) || std::isnan(value.c[i])) value.c[i] = 0.0;
  if (value.missing & OVGC_MISSING_ALPHA || std::isnan(value.alpha)) value.alpha = 0.0;
  value.missing = 0;
  return value;
}

/// The sRGB channels of `v`, whose components are all present: an sRGB value within the
/// gamut as it is, an HSL one by the library's HLS transform, any other brought into the
/// gamut.
void srgb_of(const OvGcColorValue& v, double rgb[3]) {
  if (v.space == OvGcSpace::HSL) return ovgc::hls_to_rgb(v.c[0], v.c[2], v.c[1], rgb);
  const bool inside = v.space == OvGcSpace::SRGB && OvGc_in_gamut(v, OvGcSpace::SRGB);
  const OvGcColorValue s = inside ? v : present(OvGc_to_gamut(v, OvGcSpace::SRGB));
  for (int i = 0; i < 3; ++i) rgb[i] = s.c[i];
}

/// The library's colour that OvGc_parse_color makes of a CSS text's value, all its
/// components present: sRGB and HSL as written, alpha premultiplied, another space
/// brought into sRGB's gamut.
std::unique_ptr<OvGcColor> library_color(const OvGcColorValue& v, bool alpha_written,
                                         const OvString& name) {
  if (!alpha_written && v.space == OvGcSpace::HSL)
    return std::make_unique<OvGcHLSColor>(v.c[0], v.c[2], v.c[1], name);
  double rgb[3];
  srgb_of(v, rgb);
  if (!alpha_written) return std::make_unique<OvGcRGBColor>(rgb, name);
  const double a = v.alpha;
  return std::make_unique<OvGcRGBAColor>(rgb[0] * a, rgb[1] * a, rgb[2] * a, a, name);
}

// ---- Formatting

void append_number(std::string& out, double value, int precision = 0) {
  char buffer[40];
  const auto end = precision ? std::to_chars(buffer, buffer + sizeof buffer, value + 0.0,
                                             std::chars_format::general, precision)
                             : std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end.ptr);
}

/// The significant digits of CSS's serialisation, as browsers write it.
constexpr int kCssDigits = 6;
/// Below this magnitude a number of a CSS form is written 0 (the rounding left of a
/// conversion, not an exponent).
constexpr double kCssTiny = 1e-6;

void append_css_number(std::string& out, double value) {
  append_number(out, std::fabs(value) < kCssTiny ? 0.0 : value, kCssDigits);
}

void append_hex(std::string& out, int byte) {
  const char* digits = "0123456789abcdef";
  out += digits[byte >> 4];
  out += digits[byte & 15];
}

/// The value of `color` with each NaN component counted as 0 first, as the notations write
/// it.
OvGcColorValue written_value(const OvGcColor& color) {
  const auto z = [](double v) { return std::isnan(v) ? 0.0 : v; };
  if (const auto* c = ovgc::as_class<OvGcRGBColor>(color))
    return OvGc_color_value(OvGcRGBColor(z(c->r()), z(c->g()), z(c->b()), ""));
  if (const auto* c = ovgc::as_class<OvGcRGBAColor>(color))
    return OvGc_color_value(OvGcRGBAColor(z(c->r()), z(c->g()), z(c->b()), z(c->a()), ""));
  if (const auto* c = ovgc::as_class<OvGcHLSColor>(color))
    return OvGc_color_value(OvGcHLSColor(z(c->h()), z(c->l()), z(c->s()), ""));
  return OvGc_color_value(color);
}

/// The library's own notation of `color` into `out`.
void own(const OvGcColor& color, std::string& out) {
  // A model and four numbers in their longest form, written in place and copied out once.
  char text[4 + 4 * 25];
  char* end = text;
  int count = 0;
  double c[4] = {};
  const char* model = "";
  const auto take = [&](const char* m, std::initializer_list<double> values) {
    model = m;
    for (double v : values) c[count++] = std::isnan(v) ? 0.0 : v;
  };
  if (const auto* k = ovgc::as_class<OvGcRGBColor>(color))
    take("rgb", {k->r(), k->g(), k->b()});
  else if (const auto* k = ovgc::as_class<OvGcRGBAColor>(color))
    take("rgba", {k->r(), k->g(), k->b(), k->a()});
  else if (const auto* k = ovgc::as_class<OvGcHLSColor>(color))
    take("hls", {k->h(), k->l(), k->s()});
  for (const char* m = model; *m; ++m) *end++ = *m;
  for (int i = 0; i < count; ++i) {
    *end++ = ' ';
    end = std::to_chars(end, text + sizeof text, c[i]).ptr;
  }
  out.assign(text, end);
}

/// The 8-bit sRGB channels of `v` (all its components present); with `premultiplied`, an
/// alpha byte of 0 leaves them 0, as a premultiplied colour could not keep them.
void srgb_bytes(const OvGcColorValue& v, bool premultiplied, int bytes[3], int& alpha_byte) {
  alpha_byte = OvGc_channel_byte(v.alpha);
  bytes[0] = bytes[1] = bytes[2] = 0;
  if (premultiplied && alpha_byte == 0) return;
  double rgb[3];
  srgb_of(v, rgb);
  for (int i = 0; i < 3; ++i) bytes[i] = OvGc_channel_byte(rgb[i]);
}

/// ` / ALPHA` (or `, ALPHA` with `legacy`) when alpha is below 1 or missing.
void css_alpha(std::string& out, const OvGcColorValue& v, bool legacy) {
  if (v.missing & OVGC_MISSING_ALPHA) {
    out.append(" / none");
  } else if (v.alpha < 1.0) {
    out.append(legacy ? ", " : " / ");
    append_css_number(out, v.alpha);
  }
}

/// `opening`, then `c0 c1 c2[ / alpha])` with `scale` for each component, `none` where
/// missing.
void css_function(std::string& out, const char* opening, const OvGcColorValue& v,
                  const double scale[3]) {
  out.append(opening);
  for (int i = 0; i < 3; ++i) {
    if (i) out += ' ';
    if (v.missing & (1u << i))
      out.append("none");
    else
      append_css_number(out, v.c[i] * scale[i]);
  }
  css_alpha(out, v, false);
  out += ')';
}

/// Writes `v`, whose NaNs count as 0, in `notation` (any but OWN).
void css(OvGcColorValue v, OvGcNotation notation, bool premultiplied, std::string& out) {
  for (double& c : v.c)
    if (std::isnan(c)) c = 0.0;
  if (std::isnan(v.alpha)) v.alpha = 0.0;
  static constexpr double kAsIs[3] = {1.0, 1.0, 1.0};
  static constexpr double kShares[3] = {1.0, kPercent, kPercent};
  out.clear();
  if (notation == OvGcNotation::CSS) {
    switch (v.space) {
      case OvGcSpace::LAB:
        return css_function(out, "lab(", v, kAsIs);
      case OvGcSpace::LCH:
        return css_function(out, "lch(", v, kAsIs);
      case OvGcSpace::OKLAB:
        return css_function(out, "oklab(", v, kAsIs);
      case OvGcSpace::OKLCH:
        return css_function(out, "oklch(", v, kAsIs);
      case OvGcSpace::HSL:
      case OvGcSpace::HWB:
        if (v.missing)
          return css_function(out, v.space == OvGcSpace::HSL ? "hsl(" : "hwb(", v, kShares);
        [[fallthrough]];
      case OvGcSpace::SRGB: {
        int bytes[3], alpha_byte;
        const OvGcColorValue p = present(v);
        srgb_bytes(p, false, bytes, alpha_byte);
        out.append(p.alpha < 1.0 ? "rgba(" : "rgb(");
        for (int i = 0; i < 3; ++i) out.append(i ? ", " : "").append(std::to_string(bytes[i]));
        css_alpha(out, p, true);
        out += ')';
        return;
      }
      default:
        notation = OvGcNotation::CSS_COLOR;
    }
  }
  const auto in = [&](OvGcSpace space, bool gamut) {
    if (v.space != space) v = gamut ? OvGc_to_gamut(v, space) : OvGc_to_space(v, space);
  };
  switch (notation) {
    case OvGcNotation::CSS_HWB:
      in(OvGcSpace::HWB, true);
      return css_function(out, "hwb(", v, kShares);
    case OvGcNotation::CSS_LAB:
      in(OvGcSpace::LAB, false);
      return css_function(out, "lab(", v, kAsIs);
    case OvGcNotation::CSS_LCH:
      in(OvGcSpace::LCH, false);
      return css_function(out, "lch(", v, kAsIs);
    case OvGcNotation::CSS_OKLAB:
      in(OvGcSpace::OKLAB, false);
      return css_function(out, "oklab(", v, kAsIs);
    case OvGcNotation::CSS_OKLCH:
      in(OvGcSpace::OKLCH, false);
      return css_function(out, "oklch(", v, kAsIs);
    case OvGcNotation::CSS_COLOR: {
      if (!color_function_space(v.space)) in(OvGcSpace::SRGB, false);
      const std::string name = std::string("color(") + OvGc_space_name(v.space) + " ";
      return css_function(out, name.c_str(), v, kAsIs);
    }
    case OvGcNotation::CSS_HSL: {
      v = present(v.space == OvGcSpace::HSL ? v : OvGc_to_gamut(v, OvGcSpace::HSL));
      out = "hsl(";
      append_number(out, wrapped_hue(v.c[0]), 12);
      append_number(out.append(" "), v.c[1] * kPercent, 12);
      append_number(out.append("% "), v.c[2] * kPercent, 12);
      out += '%';
      if (v.alpha < 1.0) append_number(out.append(" / "), v.alpha, 12);
      out += ')';
      return;
    }
    default:
      break;
  }
  const OvGcColorValue p = present(v);
  int bytes[3], alpha_byte;
  srgb_bytes(p, premultiplied && notation != OvGcNotation::CSS_RGB, bytes, alpha_byte);
  if (notation == OvGcNotation::CSS_RGB) {
    out = "rgb(";
    for (int i = 0; i < 3; ++i) out.append(i ? " " : "").append(std::to_string(bytes[i]));
    if (p.alpha < 1.0) append_number(out.append(" / "), p.alpha);
    out += ')';
    return;
  }
  // HEX, and CSS_NAME which names what HEX writes: the bytes decide, as they read back.
  const auto rgb = static_cast<std::uint32_t>(bytes[0] << 16 | bytes[1] << 8 | bytes[2]);
  if (notation == OvGcNotation::CSS_NAME) {
    if (alpha_byte == 0 && rgb == 0) {
      out = "transparent";
      return;
    }
    if (alpha_byte == 255)
      for (const Named& n : kNamed)
        if (n.rgb == rgb) {
          out = n.name;
          return;
        }
  }
  out = "#";
  for (int b : bytes) append_hex(out, b);
  if (alpha_byte != 255) append_hex(out, alpha_byte);
}

template <class Transfer>
std::unique_ptr<OvGcColor> transferred(const OvGcColor& color, Transfer f) noexcept {
  try {
    const OvString& name = color.get_name();
    if (const auto* c = ovgc::as_class<OvGcRGBColor>(color))
      return std::unique_ptr<OvGcColor>(
          ovgc::make<OvGcRGBColor>(f(c->r()), f(c->g()), f(c->b()), name));
    if (const auto* c = ovgc::as_class<OvGcRGBAColor>(color)) {
      double rgb[3];
      if (!ovgc::rgba_to_rgb(c->r(), c->g(), c->b(), c->a(), rgb))
        return std::unique_ptr<OvGcColor>(ovgc::make<OvGcRGBAColor>(*c));
      const double a = c->a();
      return std::unique_ptr<OvGcColor>(
          ovgc::make<OvGcRGBAColor>(f(rgb[0]) * a, f(rgb[1]) * a, f(rgb[2]) * a, a, name));
    }
    if (const auto* c = ovgc::as_class<OvGcHLSColor>(color)) {
      double rgb[3], hls[3];
      ovgc::hls_to_rgb(c->h(), c->l(), c->s(), rgb);
      ovgc::rgb_to_hls(f(rgb[0]), f(rgb[1]), f(rgb[2]), hls);
      return std::unique_ptr<OvGcColor>(ovgc::make<OvGcHLSColor>(hls, name));
    }
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

}  // namespace

const ovgc::NamedColor* ovgc::named_colors(std::size_t& count) noexcept {
  count = std::size(kNamed);
  return kNamed;
}

std::unique_ptr<OvGcColor> OvGc_parse_color(std::string_view text, std::string* error) noexcept {
  try {
    OvGcColorValue value;
    Parsed p(value);
    OvString name;
    if (!Parser(error).parse(text, p, &name)) return nullptr;
    return p.notation == OvGcNotation::OWN ? own_color(p, name)
                                           : library_color(present(p.value), p.alpha_written, name);
  } catch (const std::bad_alloc&) {
    if (error) error->clear();
    return nullptr;
  }
}

bool OvGc_parse_value(std::string_view text, OvGcColorValue& value, std::string* error,
                      OvGcNotation* notation) noexcept {
  try {
    const OvGcColorValue before = value;
    Parsed p(value);
    if (!Parser(error).parse(text, p, nullptr)) {
      value = before;
      return false;
    }
    if (p.notation == OvGcNotation::OWN) value = OvGc_color_value(*own_color(p, OvString()));
    if (notation) *notation = p.notation;
    return true;
  } catch (const std::bad_alloc&) {
    if (error) error->clear();
    return false;
  }
}

void OvGc_straight_rgb(const OvGcColor& color, double rgb[3], double& alpha) noexcept {
  alpha = 1.0;
  rgb[0] = rgb[1] = rgb[2] = 0.0;
  if (const auto* c = ovgc::as_class<OvGcRGBColor>(color)) {
    rgb[0] = c->r(), rgb[1] = c->g(), rgb[2] = c->b();
  } else if (const auto* c = ovgc::as_class<OvGcRGBAColor>(color)) {
    alpha = c->a();
    if (!ovgc::rgba_to_rgb(c->r(), c->g(), c->b(), alpha, rgb))
      rgb[0] = rgb[1] = rgb[2] = alpha = 0.0;
  } else if (const auto* c = ovgc::as_class<OvGcHLSColor>(color)) {
    ovgc::hls_to_rgb(c->h(), c->l(), c->s(), rgb);
  }
}

namespace {

/// Added to a channel before it is scaled to 8 bits, so that a value that arithmetic left a
/// hair below a half step rounds up as the intended one does (0.5 - 0.4 is
/// 0.09999999999999998, 25.499999999999996 steps). The 8-bit notations' own constant: the tolerance
/// of the equality operators is another, so changing that changes no hex or CSS text.
constexpr double kHalfStepNudge = 1e-12;

}  // namespace

int OvGc_channel_byte(double channel) noexcept {
  if (!(channel > 0.0)) return 0;
  if (channel >= 1.0) return 255;
  const double scaled = std::floor((channel + kHalfStepNudge) * 255.0 + 0.5);
  return scaled > 255.0 ? 255 : static_cast<int>(scaled);
}

bool OvGc_format_color(const OvGcColor& color, OvGcNotation notation, std::string& out) noexcept {
  try {
    if (notation == OvGcNotation::OWN)
      own(color, out);
    else
      css(written_value(color), notation, true, out);
    ovgc::text::append_name(out, color.get_name().view());
    return true;
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
}

std::string OvGc_format_color(const OvGcColor& color, OvGcNotation notation) noexcept {
  std::string out;
  OvGc_format_color(color, notation, out);
  return out;
}

bool OvGc_format_value(const OvGcColorValue& value, OvGcNotation notation,
                       std::string& out) noexcept {
  try {
    if (notation != OvGcNotation::OWN) {
      css(value, notation, false, out);
      return true;
    }
    const OvGcColorValue v = present(value);
    own(*library_color(v, v.alpha < 1.0, OvString()), out);
    return true;
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
}

std::string OvGc_format_value(const OvGcColorValue& value, OvGcNotation notation) noexcept {
  std::string out;
  OvGc_format_value(value, notation, out);
  return out;
}

double OvGc_srgb_to_linear(double encoded) noexcept { return ovgc::space::srgb_decoded(encoded); }

double OvGc_linear_to_srgb(double linear) noexcept { return ovgc::space::srgb_encoded(linear); }

std::unique_ptr<OvGcColor> OvGc_srgb_to_linear(const OvGcColor& color) noexcept {
  return transferred(color, [](double v) { return OvGc_srgb_to_linear(v); });
}

std::unique_ptr<OvGcColor> OvGc_linear_to_srgb(const OvGcColor& color) noexcept {
  return transferred(color, [](double v) { return OvGc_linear_to_srgb(v); });
}
