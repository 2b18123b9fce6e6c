#include "ovgcnotation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <new>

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

// ---- Parsing

/// What a colour's text says, before it becomes a colour: straight sRGB or HLS values.
struct Values {
  enum Kind { RGB, HLS } kind = RGB;
  double c[3] = {};  // r, g, b or h, l, s
  bool has_alpha = false;
  double alpha = 1.0;
};

double unit_clamp(double v) { return ovgc::clamp(v, 0.0, 1.0); }

/// A hue in degrees wrapped into [0, 360), as CSS does.
double wrapped_hue(double degrees) {
  double h = std::fmod(degrees, 360.0);
  if (h < 0) h += 360.0;
  return h >= 360.0 ? 0.0 : h;
}

class Parser {
 public:
  explicit Parser(std::string& error) : error_(error) {}

  std::unique_ptr<OvGcColor> parse(std::string_view text) {
    std::string_view rest = text;
    OvString name;
    // The name is everything after the first word --name.
    constexpr std::string_view kName = "--name";
    for (std::size_t at = text.find(kName); at != std::string_view::npos;
         at = text.find(kName, at + 1)) {
      const std::size_t end = at + kName.size();
      if ((at > 0 && !blank(text[at - 1])) || (end < text.size() && !blank(text[end]))) continue;
      rest = text.substr(0, at);
      const std::string_view given = trim(text.substr(end));
      if (given.empty()) return fail("--name needs a name");
      name = OvString(given.data(), given.size());
      break;
    }
    rest = trim(rest);
    if (rest.empty())
      return fail(
          "no colour given (expected a colour such as rgb 1 0.5 0, #ff8000 or hsl(30 100% 50%))");
    if (rest[0] == '#') return make(hex(rest), name);
    std::size_t end = 0;
    while (end < rest.size() && !blank(rest[end]) && rest[end] != '(') ++end;
    const std::string_view head = rest.substr(0, end);
    if (end < rest.size() && rest[end] == '(')
      return make(function(head, rest.substr(end + 1)), name);
    static constexpr std::string_view kModels[] = {"rgb", "rgba", "hls"};
    for (const std::string_view model : kModels)
      if (same_letters(head, model)) return own(model, rest.substr(end), name);
    for (const Named& n : kNamed)
      if (same_letters(rest, n.name)) return make(named(n.rgb), name);
    if (same_letters(rest, "transparent")) {
      Values v;
      v.has_alpha = true;
      v.alpha = 0.0;
      return make(v, name);
    }
    return fail(quoted(rest) +
                " is not a colour (expected rgb, rgba or hls and components, "
                "#hex, rgb(), hsl() or a CSS colour name)");
  }

 private:
  std::unique_ptr<OvGcColor> fail(std::string message) {
    error_ = std::move(message);
    failed_ = true;
    return nullptr;
  }

  bool failed(std::string message) {
    fail(std::move(message));
    return false;
  }

  /// The library's notation: MODEL C1 C2 C3 [C4], each component a number.
  std::unique_ptr<OvGcColor> own(std::string_view model, std::string_view rest,
                                 const OvString& name) {
    const int components = model == "rgba" ? 4 : 3;
    double c[4] = {};
    int count = 0;
    for (rest = skip_blanks(rest); !rest.empty(); rest = skip_blanks(rest)) {
      if (count == components)
        return fail(std::string(model) + " takes " + std::to_string(components) +
                    " components; cannot place " + quoted(next_word(rest)));
      // A number read where it stands, up to the blank after it; any other word is read
      // whole, for its message.
      std::size_t used = 0;
      if (ovgc::number_prefix(rest, c[count], used) == OvGcNumberError::NONE &&
          (used == rest.size() || blank(rest[used]))) {
        ++count;
        rest.remove_prefix(used);
      } else if (!number(next_word(rest), c[count++])) {
        return nullptr;
      }
    }
    if (count != components)
      return fail(std::string(model) + " takes " + std::to_string(components) +
                  " components, got " + std::to_string(count));
    if (model == "rgba") return std::make_unique<OvGcRGBAColor>(c[0], c[1], c[2], c[3], name);
    if (model == "rgb") return std::make_unique<OvGcRGBColor>(c[0], c[1], c[2], name);
    return std::make_unique<OvGcHLSColor>(c[0], c[1], c[2], name);
  }

  bool number(std::string_view word, double& value) {
    switch (OvGc_parse_number(word, value)) {
      case OvGcNumberError::NONE:
        return true;
      case OvGcNumberError::OUT_OF_RANGE:
        return failed(quoted(word) + " is out of the range of a double");
      default:
        return failed(quoted(word) + " is not a number");
    }
  }

  Values hex(std::string_view text) {
    Values v;
    const std::string_view digits = text.substr(1);
    const auto value = [](char c) {
      c = lower(c);
      return digit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    bool ok = digits.size() == 3 || digits.size() == 4 || digits.size() == 6 || digits.size() == 8;
    for (char c : digits) ok = ok && value(c) >= 0;
    if (!ok) {
      fail(quoted(text) + " is not a hex colour (#rgb, #rgba, #rrggbb or #rrggbbaa)");
      return v;
    }
    const bool shortened = digits.size() <= 4;
    const std::size_t channels = shortened ? digits.size() : digits.size() / 2;
    double channel[4] = {};
    for (std::size_t i = 0; i < channels; ++i) {
      const int byte =
          shortened ? value(digits[i]) * 17 : value(digits[2 * i]) * 16 + value(digits[2 * i + 1]);
      channel[i] = byte / 255.0;
    }
    for (int i = 0; i < 3; ++i) v.c[i] = channel[i];
    v.has_alpha = channels == 4;
    v.alpha = v.has_alpha ? channel[3] : 1.0;
    return v;
  }

  Values named(std::uint32_t rgb) {
    Values v;
    for (int i = 0; i < 3; ++i) v.c[i] = ((rgb >> (16 - 8 * i)) & 0xff) / 255.0;
    return v;
  }

  /// One value of a function: a number, a percentage, or for a hue an angle.
  enum class Unit { NUMBER, PERCENT, ANGLE };
  bool value(std::string_view word, double& v, Unit& unit, bool angle) {
    if (same_letters(word, "none")) return failed("'none' is not supported");
    unit = Unit::NUMBER;
    double scale = 1.0;
    std::string_view digits = word;
    if (!word.empty() && word.back() == '%') {
      unit = Unit::PERCENT;
      digits.remove_suffix(1);
    } else if (angle) {
      static const struct {
        const char* suffix;
        double degrees;
      } kUnits[] = {
          {"deg", 1.0}, {"grad", 0.9}, {"rad", 180.0 / 3.14159265358979323846}, {"turn", 360.0}};
      for (const auto& u : kUnits) {
        const std::string_view suffix = u.suffix;
        if (word.size() > suffix.size() &&
            same_letters(word.substr(word.size() - suffix.size()), suffix)) {
          digits = word.substr(0, word.size() - suffix.size());
          scale = u.degrees;
          unit = Unit::ANGLE;
          break;
        }
      }
    }
    if (!number(digits, v)) return false;
    v *= scale;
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

  Values function(std::string_view head, std::string_view rest) {
    Values v;
    const bool rgb = same_letters(head, "rgb") || same_letters(head, "rgba");
    const bool hsl = same_letters(head, "hsl") || same_letters(head, "hsla");
    if (!rgb && !hsl) {
      fail(quoted(std::string(head) + "()") +
           " is not a colour function this library reads (rgb(), rgba(), hsl(), hsla())");
      return v;
    }
    std::string uncommented;
    if (!uncomment(rest, uncommented)) return v;
    const std::size_t close = rest.find(')');
    if (close == std::string_view::npos) {
      fail(quoted(std::string(head) + "(") + " has no closing parenthesis");
      return v;
    }
    const std::string_view after = trim(rest.substr(close + 1));
    if (!after.empty()) {
      fail("cannot place " + quoted(after) + " after the colour");
      return v;
    }
    const std::string_view inside = rest.substr(0, close);
    std::string_view words[4];
    int count = 0;
    const bool legacy = inside.find(',') != std::string_view::npos;
    std::string_view alpha;
    if (legacy) {
      for (std::string_view part = inside;;) {
        const std::size_t comma = part.find(',');
        const std::string_view item = trim(part.substr(0, comma));
        std::string_view check = item;
        next_word(check);
        if (item.empty() || !trim(check).empty() || count == 4) {
          fail(quoted(std::string(head) + "(" + std::string(inside) + ")") +
               " takes three or four values separated by commas");
          return v;
        }
        words[count++] = item;
        if (comma == std::string_view::npos) break;
        part.remove_prefix(comma + 1);
      }
      if (count == 4) alpha = words[--count];
    } else {
      const std::size_t slash = inside.find('/');
      std::string_view channels = inside.substr(0, slash);
      for (std::string_view word = next_word(channels); !word.empty(); word = next_word(channels)) {
        if (count == 3) {
          fail(std::string(head) + "() takes three values, then / and an alpha; cannot place " +
               quoted(word));
          return v;
        }
        words[count++] = word;
      }
      if (slash != std::string_view::npos) {
        std::string_view tail = inside.substr(slash + 1);
        alpha = next_word(tail);
        if (alpha.empty() || !trim(tail).empty()) {
          fail(std::string(head) + "() takes one alpha after /");
          return v;
        }
      }
    }
    if (count != 3) {
      fail(std::string(head) + "() takes three values, got " + std::to_string(count));
      return v;
    }
    Unit units[3];
    for (int i = 0; i < 3; ++i)
      if (!value(words[i], v.c[i], units[i], hsl && i == 0)) return v;
    if (rgb) {
      if (legacy && !(units[0] == units[1] && units[1] == units[2])) {
        fail("legacy rgb() takes three numbers or three percentages");
        return v;
      }
      for (int i = 0; i < 3; ++i)
        v.c[i] = unit_clamp(units[i] == Unit::PERCENT ? v.c[i] / 100.0 : v.c[i] / 255.0);
    } else {
      if (units[0] == Unit::PERCENT) {
        fail("the hue of hsl() is a number or an angle, not " + quoted(words[0]));
        return v;
      }
      if (legacy && (units[1] != Unit::PERCENT || units[2] != Unit::PERCENT)) {
        fail("legacy hsl() takes its saturation and lightness as percentages");
        return v;
      }
      v.kind = Values::HLS;
      const double h = wrapped_hue(v.c[0]), s = unit_clamp(v.c[1] / 100.0),
                   l = unit_clamp(v.c[2] / 100.0);
      v.c[0] = h, v.c[1] = l, v.c[2] = s;
    }
    if (!alpha.empty()) {
      Unit unit;
      if (!value(alpha, v.alpha, unit, false)) return v;
      v.alpha = unit_clamp(unit == Unit::PERCENT ? v.alpha / 100.0 : v.alpha);
      v.has_alpha = true;
    }
    return v;
  }

  std::unique_ptr<OvGcColor> make(const Values& v, const OvString& name) {
    if (failed_) return nullptr;
    if (!v.has_alpha) {
      if (v.kind == Values::HLS) return std::make_unique<OvGcHLSColor>(v.c, name);
      return std::make_unique<OvGcRGBColor>(v.c, name);
    }
    double rgb[3] = {v.c[0], v.c[1], v.c[2]};
    if (v.kind == Values::HLS) ovgc::hls_to_rgb(v.c[0], v.c[1], v.c[2], rgb);
    // Straight alpha in the text; the library's RGBA colours hold premultiplied components.
    return std::make_unique<OvGcRGBAColor>(rgb[0] * v.alpha, rgb[1] * v.alpha, rgb[2] * v.alpha,
                                           v.alpha, name);
  }

  std::string& error_;
  bool failed_ = false;
};

// ---- Formatting

void append_number(std::string& out, double value, int precision = 0) {
  char buffer[40];
  const auto end = precision ? std::to_chars(buffer, buffer + sizeof buffer, value + 0.0,
                                             std::chars_format::general, precision)
                             : std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end.ptr);
}

void append_hex(std::string& out, int byte) {
  const char* digits = "0123456789abcdef";
  out += digits[byte >> 4];
  out += digits[byte & 15];
}

/// A colour's stored components, in its model.
struct Components {
  enum Model { UNKNOWN, RGB, RGBA, HLS } model = UNKNOWN;
  int count = 0;
  double c[4] = {};  // r, g, b (and a) or h, l, s
};

/// With `written`, each NaN counts as 0, as every notation writes it.
Components components(const OvGcColor& color, bool written) {
  Components k;
  const auto take = [&](Components::Model model, std::initializer_list<double> values) {
    k.model = model;
    for (double v : values) k.c[k.count++] = written && std::isnan(v) ? 0.0 : v;
  };
  if (const auto* c = ovgc::as_class<OvGcRGBColor>(color))
    take(Components::RGB, {c->r(), c->g(), c->b()});
  else if (const auto* c = ovgc::as_class<OvGcRGBAColor>(color))
    take(Components::RGBA, {c->r(), c->g(), c->b(), c->a()});
  else if (const auto* c = ovgc::as_class<OvGcHLSColor>(color))
    take(Components::HLS, {c->h(), c->l(), c->s()});
  return k;
}

/// The straight sRGB values and alpha of the components, as OvGc_straight_rgb says.
void straight(const Components& k, double rgb[3], double& alpha) {
  alpha = k.model == Components::RGBA ? k.c[3] : 1.0;
  rgb[0] = k.c[0], rgb[1] = k.c[1], rgb[2] = k.c[2];
  if (k.model == Components::HLS)
    ovgc::hls_to_rgb(k.c[0], k.c[1], k.c[2], rgb);
  else if (k.model == Components::RGBA && !ovgc::rgba_to_rgb(k.c[0], k.c[1], k.c[2], alpha, rgb))
    rgb[0] = rgb[1] = rgb[2] = alpha = 0.0;
}

/// The library's own notation of `color` into `out`.
void own(const OvGcColor& color, std::string& out) {
  // A model and four numbers in their longest form, written in place and copied out once.
  char text[4 + 4 * 25];
  char* end = text;
  const Components k = components(color, true);
  static constexpr const char* kModels[] = {"", "rgb", "rgba", "hls"};
  for (const char* m = kModels[k.model]; *m; ++m) *end++ = *m;
  for (int i = 0; i < k.count; ++i) {
    *end++ = ' ';
    end = std::to_chars(end, text + sizeof text, k.c[i]).ptr;
  }
  out.assign(text, end);
}

std::string css(const OvGcColor& color, OvGcNotation notation) {
  const Components k = components(color, true);
  double rgb[3], alpha;
  straight(k, rgb, alpha);
  if (notation == OvGcNotation::CSS_HSL) {
    double hls[3];
    if (k.model == Components::HLS)
      hls[0] = k.c[0], hls[1] = k.c[1], hls[2] = k.c[2];
    else
      ovgc::rgb_to_hls(rgb[0], rgb[1], rgb[2], hls);
    std::string out = "hsl(";
    append_number(out, wrapped_hue(hls[0]), 12);
    append_number(out.append(" "), hls[2] * 100.0, 12);
    append_number(out.append("% "), hls[1] * 100.0, 12);
    out += '%';
    if (alpha < 1.0) append_number(out.append(" / "), alpha, 12);
    return out + ")";
  }
  if (notation == OvGcNotation::CSS_RGB) {
    std::string out = "rgb(";
    for (int i = 0; i < 3; ++i)
      out.append(i ? " " : "").append(std::to_string(OvGc_channel_byte(rgb[i])));
    if (alpha < 1.0) append_number(out.append(" / "), alpha);
    return out + ")";
  }
  // HEX, and CSS_NAME which names what HEX writes: the bytes decide, as they read back. An
  // alpha byte of 255 is opaque; with one of 0 the channels would not survive reading, so
  // the colour is transparent black.
  const int alpha_byte = OvGc_channel_byte(alpha);
  int bytes[3] = {};
  if (alpha_byte)
    for (int i = 0; i < 3; ++i) bytes[i] = OvGc_channel_byte(rgb[i]);
  if (notation == OvGcNotation::CSS_NAME) {
    if (alpha_byte == 0) return "transparent";
    const auto value = static_cast<std::uint32_t>(bytes[0] << 16 | bytes[1] << 8 | bytes[2]);
    if (alpha_byte == 255)
      for (const Named& n : kNamed)
        if (n.rgb == value) return n.name;
  }
  std::string out = "#";
  for (int b : bytes) append_hex(out, b);
  if (alpha_byte != 255) append_hex(out, alpha_byte);
  return out;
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
    std::string message;
    std::unique_ptr<OvGcColor> color = Parser(message).parse(text);
    if (!color && error) *error = std::move(message);
    return color;
  } catch (const std::bad_alloc&) {
    if (error) error->clear();
    return nullptr;
  }
}

void OvGc_straight_rgb(const OvGcColor& color, double rgb[3], double& alpha) noexcept {
  straight(components(color, false), rgb, alpha);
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
      out = css(color, notation);
    // Line breaks count among the blanks that trimming drops; inside, they become blanks.
    const std::string_view text = trim(color.get_name().view());
    if (text.empty()) return true;
    const std::size_t start = out.size() + 8;
    out.append(" --name ").append(text);
    for (std::size_t i = start; i < out.size(); ++i)
      if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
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

double OvGc_srgb_to_linear(double encoded) noexcept { return ovgc::space::srgb_decoded(encoded); }

double OvGc_linear_to_srgb(double linear) noexcept { return ovgc::space::srgb_encoded(linear); }

std::unique_ptr<OvGcColor> OvGc_srgb_to_linear(const OvGcColor& color) noexcept {
  return transferred(color, [](double v) { return OvGc_srgb_to_linear(v); });
}

std::unique_ptr<OvGcColor> OvGc_linear_to_srgb(const OvGcColor& color) noexcept {
  return transferred(color, [](double v) { return OvGc_linear_to_srgb(v); });
}
