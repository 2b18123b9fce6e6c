// libFuzzer target: the input is a sequence of operations on a small pool of colours of all
// three models and two RGBA materials. After each operation the invariants that must always
// hold are checked; a broken one traps, which the fuzzer reports.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include <ovassert.h>
#include <ovgchlscolor_i.h>
#include <ovgcnotation.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbamaterial_i.h>
#include <ovgcrgbcolor_i.h>

namespace {

// Stays active in every build, since unlike assert it does not depend on NDEBUG. It expands to a
// bare if, so an else written after it would bind to that if.
#define REQUIRE(condition) \
  if (!(condition)) __builtin_trap()

// Counts failed library checks. It restarts at 0 for each input and must equal expected_calls
// after every step, so both a check that fails unexpectedly and one that stays silent are caught.
long hook_calls = 0;
void count_hook(const char*, int) { ++hook_calls; }

/// Reads the input front to back; past its end every read gives zeros.
class Input {
 public:
  // Keeps only the pointer, so the bytes must outlive this object.
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  /// A double that is often a value worth trying, otherwise raw bits.
  double number() {
    static const double interesting[] = {0.0,
                                         -0.0,
                                         1.0,
                                         0.5,
                                         360.0,
                                         1e-12,
                                         2e-12,
                                         359.999999999999,
                                         128.0,
                                         3.5,
                                         -1.0,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::denorm_min(),
                                         std::numeric_limits<double>::max()};
    // The table has 16 entries, two picks each: picks 0 to 31 take from it (pick 7 gives entry 3,
    // 0.5). Picks 32 to 127 give 0 to 1.484375 in steps of 1/64, on both sides of the upper limit
    // 1 of most components. The 32 below is twice the table's length and has to change with it.
    const std::uint8_t pick = byte();
    if (pick < 2 * sizeof interesting / sizeof *interesting) return interesting[pick / 2];
    if (pick < 128) return (pick - 32) / 64.0;
    std::uint64_t bits = 0;
    // The first byte read becomes the highest, holding the sign and part of the exponent, whatever
    // the machine's byte order. Every bit pattern can arise, NaNs and subnormals included.
    for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::string text() {
    // Lengths run from 0 to 47. The text may hold null bytes, so a caller that passes c_str() on
    // hands over only the part before the first one.
    const std::size_t length = byte() % 48;
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s.push_back(static_cast<char>(byte()));
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// NaN counts as in range, because the checks here bound only numbers that can be ordered. Where
// equality is required, has_nan and material_has_nan make the exception instead.
bool in(double v, double min, double max) { return std::isnan(v) || (v >= min && v <= max); }

// Tells when a copy may not be required to equal its source: a NaN component is unequal even to
// itself. The last cast is used without a test, so the colour must be of one of the three models.
bool has_nan(const OvGcColor& c) {
  if (const auto* rgb = OvGcRGBColor::cast(&c))
    return std::isnan(rgb->r()) || std::isnan(rgb->g()) || std::isnan(rgb->b());
  if (const auto* rgba = OvGcRGBAColor::cast(&c))
    return std::isnan(rgba->r()) || std::isnan(rgba->g()) || std::isnan(rgba->b()) ||
           std::isnan(rgba->a());
  const auto* hls = OvGcHLSColor::cast(&c);
  return std::isnan(hls->h()) || std::isnan(hls->l()) || std::isnan(hls->s());
}

void check_color(const OvGcColor& c) {
  if (const auto* rgb = OvGcRGBColor::cast(&c)) {
    REQUIRE(in(rgb->r(), 0, 1) && in(rgb->g(), 0, 1) && in(rgb->b(), 0, 1));
  } else if (const auto* rgba = OvGcRGBAColor::cast(&c)) {
    REQUIRE(in(rgba->r(), 0, 1) && in(rgba->g(), 0, 1) && in(rgba->b(), 0, 1) &&
            in(rgba->a(), 0, 1));
  } else {
    const auto* hls = OvGcHLSColor::cast(&c);
    // A colour that is none of the three classes traps here rather than passing unchecked.
    REQUIRE(hls != nullptr);
    REQUIRE(in(hls->h(), 0, 360) && in(hls->l(), 0, 1) && in(hls->s(), 0, 1));
  }
}

// Covers the six numbers and the four colours, since a NaN in any of them excuses a copy from
// comparing equal.
bool material_has_nan(const OvGcRGBAMaterial& m) {
  return std::isnan(m.get_shininess()) || std::isnan(m.get_transparency()) ||
         std::isnan(m.get_bump_intensity()) || std::isnan(m.get_bump_softness()) ||
         std::isnan(m.get_reflection()) || std::isnan(m.get_refraction()) ||
         has_nan(m.get_diffuse_color()) || has_nan(m.get_specular_color()) ||
         has_nan(m.get_ambient_color()) || has_nan(m.get_emissive_color());
}

void check_material(const OvGcRGBAMaterial& m) {
  REQUIRE(in(m.get_shininess(), 0, 128) && in(m.get_transparency(), 0, 1) &&
          in(m.get_bump_intensity(), -1, 1) && in(m.get_bump_softness(), 0, 1) &&
          in(m.get_reflection(), 0, 1) && in(m.get_refraction(), 1, 3.5));
  // set_property passes raw bytes to both setters, 0 included, so this holds only if the setters
  // raise a 0 to at least 1.
  REQUIRE(m.get_backface() >= 1 && m.get_special_material_id() >= 1);
  check_color(m.get_diffuse_color());
  check_color(m.get_specular_color());
  check_color(m.get_ambient_color());
  check_color(m.get_emissive_color());
}

std::unique_ptr<OvGcColor> make_color(Input& in) {
  const int model = in.byte() % 3;
  // Each declarator is complete before the next begins, so the three numbers are read in this
  // order with every compiler. As arguments of one call their order would be unspecified.
  const double a = in.number(), b = in.number(), c = in.number();
  const std::string name = in.text();
  if (model == 0) return std::make_unique<OvGcRGBColor>(a, b, c, name.c_str());
  if (model == 1)
    return std::make_unique<OvGcRGBAColor>(a, b, c, in.number(), OvString(name.c_str()));
  const double hls[] = {a, b, c};
  return std::make_unique<OvGcHLSColor>(hls, name.c_str());
}

// Selector 3 means alpha for an RGBA colour, but all three components at once for the other two
// models, which exercises their combined setters.
void set_component(OvGcColor& c, int which, double v) {
  if (auto* rgb = OvGcRGBColor::cast(&c)) {
    const double values[] = {v, v, v};
    which == 0   ? rgb->set_r(v)
    : which == 1 ? rgb->set_g(v)
    : which == 2 ? rgb->set_b(v)
                 : rgb->set_rgb(values);
  } else if (auto* rgba = OvGcRGBAColor::cast(&c)) {
    which == 0   ? rgba->set_r(v)
    : which == 1 ? rgba->set_g(v)
    : which == 2 ? rgba->set_b(v)
                 : rgba->set_a(v);
  } else if (auto* hls = OvGcHLSColor::cast(&c)) {
    which == 0   ? hls->set_h(v)
    : which == 1 ? hls->set_l(v)
    : which == 2 ? hls->set_s(v)
                 : hls->set_hls(v, v, v);
  }
}

void set_property(OvGcRGBAMaterial& m, Input& in) {
  const int which = in.byte() % 12;
  // Read before the switch for every property, so that cases which ignore it still consume its
  // bytes.
  const double v = in.number();
  switch (which) {
    case 0:
      m.set_shininess(v);
      break;
    case 1:
      m.set_transparency(v);
      break;
    case 2:
      m.set_bump_intensity(v);
      break;
    case 3:
      m.set_bump_softness(v);
      break;
    case 4:
      m.set_reflection(v);
      break;
    case 5:
      m.set_refraction(v);
      break;
    case 6:
      m.set_backface(in.byte());
      break;
    case 7:
      m.set_special_material_id(in.byte());
      break;
    case 8:
      // The temporary string lives until the whole call statement ends, so the pointer stays valid
      // during the call but not after it.
      m.set_texture_properties(in.byte() & 1, in.text().c_str(),
                               static_cast<OvGcMaterial::texture_mode_type>(in.byte()));
      break;
    case 9:
      m.set_bumpmap_properties(in.byte() & 1, in.text().c_str(), v, in.number());
      break;
    case 10:
      m.set_reflection_properties(v, in.byte() & 1, in.text().c_str(), in.byte() & 1);
      break;
    default:
      m.set_name(in.text().c_str());
      break;
  }
}

// Collects what debug writes to a journal on a string stream, so that the caller can tell whether
// anything was printed at that level.
std::string dump_of(const OvDynObj& object, int level, int indent) {
  std::ostringstream out;
  OvJournal journal(out);
  object.debug(journal, static_cast<OvDebug>(level), false, indent);
  return out.str();
}

using Conversion = void (OvGcColor::*)(OvGcColor*&) const;
/// A text that is often close to a colour: pieces of the notations and numbers.
std::string colour_text(Input& in) {
  static const char* const pieces[] = {"rgb(",        "rgba(",  "hsl(",    "hsla(", "#",
                                       ")",           " ",      ",",       "/",     "%",
                                       "deg",         "rad",    "grad",    "turn",  "rgb ",
                                       "rgba ",       "hls ",   "--name ", "red",   "RebeccaPurple",
                                       "transparent", "none",   "f",       "8",     "0",
                                       "ff",          "1e-400", "-",       "+",     ".",
                                       "lab(",        "\n",     "\0"};
  std::string text;
  for (int n = in.byte() % 12; n > 0; --n) {
    const std::uint8_t pick = in.byte();
    // Picks from 200 up, 56 of the 256, append a number instead of a piece; it may also come out
    // as nan or inf.
    if (pick < 200) {
      text += pieces[pick % (sizeof pieces / sizeof *pieces)];
    } else {
      char buffer[32];
      // to_chars writes the shortest text that reads back to the same double, at most 24
      // characters, so 32 suffice. It adds no terminating null, hence the append by range.
      text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, in.number()).ptr);
    }
  }
  return text;
}

// Shares its index with kResultTypes: entry k there is the type that conversion k must yield.
// Reorder both together.
const Conversion kConversions[] = {&OvGcColor::as_hls, &OvGcColor::as_rgb, &OvGcColor::as_rgba};
const OvString* const kResultTypes[] = {OvGcHLSColor::type_id(), OvGcRGBColor::type_id(),
                                        OvGcRGBAColor::type_id()};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qrv_assertion_handler = &count_hook;
  hook_calls = 0;
  long expected_calls = 0;
  Input in(data, size);
  // No slot is ever empty: each replacement below stores a colour already known to exist. The
  // steps and the final checks dereference the slots without a test.
  std::unique_ptr<OvGcColor> pool[6] = {std::make_unique<OvGcRGBColor>(),
                                        std::make_unique<OvGcRGBAColor>(),
                                        std::make_unique<OvGcHLSColor>(),
                                        std::make_unique<OvGcRGBColor>(0.25, 0.5, 0.75, "sea"),
                                        std::make_unique<OvGcRGBAColor>(0.5, 0.25, 0, 0.5, "clay"),
                                        std::make_unique<OvGcHLSColor>(210, 0.5, 0.5, "sea")};
  OvGcRGBAMaterial materials[2];
  // The limit of 256 steps bounds the time one long input can take.
  for (int step = 0; step < 256 && !in.empty(); ++step) {
    const int op = in.byte() % 12;
    // Both colours and the material are drawn for every operation, needed or not. The two colours
    // may be the same slot, which brings in self-assignment and self-comparison.
    OvGcColor& a = *pool[in.byte() % 6];
    OvGcColor& b = *pool[in.byte() % 6];
    OvGcRGBAMaterial& m = materials[in.byte() % 2];
    switch (op) {
      case 0:
        // Since C++17 the right side of an assignment is evaluated first, so the colour's bytes
        // come before the slot byte. The slot may be the one a or b refers to, so neither is used
        // afterwards.
        pool[in.byte() % 6] = make_color(in);
        break;
      case 1:
        set_component(a, in.byte() % 4, in.number());
        break;
      case 2: {
        const std::string name = in.text();
        in.byte() & 1 ? a.set_name(name.c_str()) : a.set_name(OvString(name.c_str()));
        break;
      }
      case 3: {
        const int k = in.byte() % 3;
        // Lives on the stack, so a conversion that released the old pointer instead of overwriting
        // it would crash here.
        OvGcRGBColor stale;
        const bool preset = in.byte() & 1;
        OvGcColor* result = preset ? &stale : nullptr;
        (a.*kConversions[k])(result);
        if (preset) ++expected_calls;  // once, also for a conversion in two steps
        REQUIRE(result != nullptr && result != &stale);
        REQUIRE(result->type() == kResultTypes[k]);
        // The slot may hold the source colour, which is then destroyed; the result has to be
        // independent of it.
        pool[in.byte() % 6].reset(result);
        break;
      }
      case 4:
        a = b;
        break;
      case 5: {
        const double tolerance = in.number();
        const bool equal = a.is_equal_to(b, tolerance);
        // An object equals itself at every tolerance, even 0, a negative one or NaN.
        REQUIRE(!(&a == &b) || equal);
        REQUIRE((a != b) == !(a == b));
        // Distinct objects can never be within a NaN tolerance, since every comparison with NaN is
        // false.
        if (std::isnan(tolerance) && &a != &b) REQUIRE(!equal);
        break;
      }
      case 6: {
        const std::unique_ptr<OvDynObj> copy(a.clone());
        REQUIRE(copy && copy->type() == a.type());
        REQUIRE(has_nan(a) || *OvGcColor::cast(copy.get()) == a);
        break;
      }
      case 7:
        set_property(m, in);
        break;
      case 8: {
        const int which = in.byte() % 4;
        // The source may be of any model, so the setter has to convert it; the checks after the
        // step then test the stored colour's range.
        which == 0   ? m.set_diffuse_color(a)
        : which == 1 ? m.set_specular_color(a)
        : which == 2 ? m.set_ambient_color(a)
                     : m.set_emissive_color(a);
        break;
      }
      case 9: {
        // May be m itself, so self-assignment is covered too.
        OvGcRGBAMaterial& other = materials[in.byte() % 2];
        if (in.byte() & 1) {
          m = other;
          REQUIRE(material_has_nan(m) || m == other);
        }
        REQUIRE((m != other) == !(m == other));
        const std::unique_ptr<OvDynObj> copy(m.clone());
        REQUIRE(copy && (material_has_nan(m) || *OvGcMaterial::cast(copy.get()) == m));
        break;
      }
      case 10: {
        // Text: whatever is read is a colour in range; whatever is written reads back, and
        // hex is stable.
        const std::string text = in.byte() & 1 ? colour_text(in) : in.text();
        std::string error;
        std::unique_ptr<OvGcColor> parsed = OvGc_parse_color(text, &error);
        // The error text is filled exactly when no colour is returned.
        REQUIRE(parsed ? error.empty() : !error.empty());
        // A rejected text falls back to a pool colour, so the writing below is tested either way.
        const OvGcColor& c = parsed ? *parsed : a;
        if (parsed) check_color(c);
        for (OvGcNotation n : {OvGcNotation::OWN, OvGcNotation::HEX, OvGcNotation::CSS_RGB,
                               OvGcNotation::CSS_HSL, OvGcNotation::CSS_NAME}) {
          const std::string written = OvGc_format_color(c, n);
          const std::unique_ptr<OvGcColor> back = OvGc_parse_color(written);
          // Only the OWN notation of a colour with a NaN may fail to read back.
          REQUIRE(back || (n == OvGcNotation::OWN && has_nan(c)));
          // Hex rounds to whole steps, so the texts are compared, not the colours: 0.25 becomes
          // 40, reads as 64/255 and must be written as 40 again.
          if (back && n == OvGcNotation::HEX) REQUIRE(OvGc_format_color(*back, n) == written);
        }
        if (parsed) pool[in.byte() % 6] = std::move(parsed);  // `a` may be this slot
        break;
      }
      default: {
        // Gives levels -2 to 3; only 2 and 3 may print.
        const int level = static_cast<int>(in.byte() % 6) - 2;
        const int indent = in.byte() % 8;
        // The cast gives both branches the common base type, which the conditional operator needs.
        const OvDynObj& object = in.byte() & 1 ? static_cast<const OvDynObj&>(m) : a;
        const std::string text = dump_of(object, level, indent);
        REQUIRE((level <= 1) == text.empty());
        break;
      }
    }
    // Checks every object, not just those drawn, so a change that spills into another one shows at
    // the step that made it.
    for (const auto& c : pool) check_color(*c);
    for (const auto& material : materials) check_material(material);
    REQUIRE(hook_calls == expected_calls);
  }
  qrv_assertion_handler = nullptr;
  return 0;
}
