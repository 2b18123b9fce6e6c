#include "ovgcmtl.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include <ovgcnotation.h>
#include <ovgcnumber.h>

#include "ovgclines.h"
#include "ovgcmaterialfields.h"
#include "ovgctext.h"

namespace {

using namespace ovgc::text;
using ovgc::material::ColorField;
using ovgc::material::Field;
using ovgc::material::kNs;

using ovgc::lines::kMaxLine;

/// Whether `field` is held by the statement `keyword`.
template <class T>
bool held_by(const Field<T>& field, std::string_view keyword) {
  return field.mtl && same_letters(keyword, field.mtl);
}

/// The colour that the statement `keyword` holds, or null.
const ColorField* color_of(std::string_view keyword) {
  const ColorField* found = nullptr;
  ovgc::material::for_each([&](const auto& field) {
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, ColorField>)
      if (held_by(field, keyword)) found = &field;
  });
  return found;
}

/// Whether the statement `keyword` holds a field of type T; newmtl aside, the statements
/// that hold a text are the maps.
template <class T>
bool holds(std::string_view keyword) {
  bool held = false;
  ovgc::material::for_each([&](const auto& field) {
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, Field<T>>)
      held = held || held_by(field, keyword);
  });
  return held;
}

bool parse_number(std::string_view word, double& value) {
  return OvGc_parse_number(word, value) == OvGcNumberError::NONE;
}

bool parse_integer(std::string_view word, long& value) {
  return OvGc_parse_integer(word, value, LONG_MIN, LONG_MAX) == OvGcNumberError::NONE;
}

// Statements a material has no field for: skipped with a warning.
constexpr std::string_view kUnheld[] = {
    "Tf",     "map_Ka",    "map_Ks", "map_Ke", "map_Ns", "map_d",   "map_aat", "disp",
    "decal",  "sharpness", "Pr",     "Pm",     "Ps",     "Pc",      "Pcr",     "aniso",
    "anisor", "map_Pr",    "map_Pm", "map_Ps", "norm",   "map_Disp"};

// The classic statements that a physically based material has no field for.
constexpr std::string_view kClassicOnly[] = {"Ka", "Ks", "Ns", "illum", "map_Bump", "bump", "refl"};

using P = OvGcPBRMaterial;

/// A statement of numbers that a physically based material holds in a factor: the file's
/// value times `scale` is the factor's (the rotation is a fraction of a turn in the file,
/// radians in the material). Kd, Ke and d, which the classic material also holds, are
/// read and written by the statements that hold them there.
struct PbrNumber {
  std::string_view keyword;
  P::Factor factor;
  double scale;
};
constexpr double kTurn = 6.283185307179586;
constexpr PbrNumber kPbrNumbers[] = {
    {"Ni", P::IOR_FACTOR, 1.0},
    {"Pr", P::ROUGHNESS, 1.0},
    {"Pm", P::METALLIC, 1.0},
    {"Ps", P::SHEEN_COLOR, 1.0},
    {"Pc", P::CLEARCOAT_FACTOR, 1.0},
    {"Pcr", P::CLEARCOAT_ROUGHNESS, 1.0},
    {"aniso", P::ANISOTROPY_STRENGTH, 1.0},
    {"anisor", P::ANISOTROPY_ROTATION, kTurn},
};

/// A map statement that a physically based material holds in a texture.
struct PbrMap {
  std::string_view keyword;
  P::Texture texture;
};
constexpr PbrMap kPbrMaps[] = {
    {"map_Kd", P::BASE_COLOR_TEXTURE}, {"map_Ke", P::EMISSIVE_TEXTURE},
    {"norm", P::NORMAL_TEXTURE},       {"map_Pr", P::ROUGHNESS_TEXTURE},
    {"map_Pm", P::METALLIC_TEXTURE},   {"map_Ps", P::SHEEN_COLOR_TEXTURE},
};

/// The statements that the classic model holds as well, and so do not make a block
/// physically based.
bool shared(std::string_view keyword) {
  return same_letters(keyword, "Ni") || same_letters(keyword, "map_Kd") ||
         same_letters(keyword, "map_Ke");
}

template <class Row, std::size_t N>
const Row* row_of(const Row (&rows)[N], std::string_view keyword) {
  for (const Row& row : rows)
    if (same_letters(keyword, row.keyword)) return &row;
  return nullptr;
}

template <std::size_t N>
bool one_of(const std::string_view (&keywords)[N], std::string_view keyword) {
  for (std::string_view k : keywords)
    if (same_letters(keyword, k)) return true;
  return false;
}

/// Whether the factor's extension is on, or it belongs to the core material.
bool written_with(const OvGcPBRMaterial& m, int extension) {
  return extension < 0 || m.has_extension(static_cast<P::Extension>(extension));
}

/// KHR_texture_transform and the sampler's wrapping as a map's options hold them.
constexpr int kRepeat = 10497;
constexpr int kClampToEdge = 33071;

/// The emissive factor and strength of a file's Ke: a colour brighter than the factor's
/// range is the factor scaled to its top, times KHR_materials_emissive_strength.
void emissive_of(const double ke[3], OvGcPBRMaterial& m) {
  const double top = P::factor_info(P::EMISSIVE).max;
  const double most = std::max({ke[0], ke[1], ke[2]});
  const bool strong = most > top;
  for (int k = 0; k < 3; ++k) m.set(P::EMISSIVE + k, strong ? ke[k] / most * top : ke[k]);
  m.set_extension(P::EMISSIVE_STRENGTH, strong);
  if (strong) m.set(P::EMISSIVE_STRENGTH_FACTOR, most / top);
}

/// A file's colour component as the material holds it, and back.
double decoded(double value, OvGcMtlColors colors) {
  return colors == OvGcMtlColors::SRGB ? OvGc_srgb_to_linear(value) : value;
}
double encoded(double value, OvGcMtlColors colors) {
  return colors == OvGcMtlColors::SRGB ? OvGc_linear_to_srgb(value) : value;
}

// The options of a map statement, with how many values each takes.
struct Option {
  std::string_view name;
  int min_values, max_values;
  bool numeric;
};
constexpr Option kOptions[] = {
    {"-blendu", 1, 1, false}, {"-blendv", 1, 1, false}, {"-boost", 1, 1, true},
    {"-cc", 1, 1, false},     {"-clamp", 1, 1, false},  {"-imfchan", 1, 1, false},
    {"-mm", 2, 2, true},      {"-o", 1, 3, true},       {"-s", 1, 3, true},
    {"-t", 1, 3, true},       {"-texres", 1, 1, false}, {"-bm", 1, 1, true},
    {"-type", 1, 1, false},
};

/// One option as a map statement gives it.
struct GivenOption {
  const Option* option;
  std::string_view word;  // as written
  double numbers[3];
  std::string_view text;  // the value of an option that takes a word
  int count;
};

/// Which reading of a block a diagnostic belongs to: one is given only when the block is
/// read as that model.
enum class Model { BOTH, CLASSIC, PBR };

/// Turns lines into materials, one at a time: each is handed to the sink when the next
/// newmtl or the end of the input closes it. With a sink of either model, a block with a
/// physically based statement becomes a physically based material, and the diagnostics
/// of a block wait for its end, when its model is known.
class Reader {
 public:
  Reader(const OvGcMtlSink* sink, const OvGcMtlAnySink* any, const OvGcMtlReport& report,
         bool duplicates, OvGcMtlColors colors)
      : sink_(sink), any_(any), report_(report), duplicates_(duplicates), colors_(colors) {}

  void line(long number, std::string_view text) {
    number_ = number;
    std::string_view rest = trim(text);
    if (rest.empty() || rest[0] == '#') return;
    const std::string_view keyword = next_word(rest);
    if (same_letters(keyword, "newmtl")) return start_material(trim(rest));
    if (!open_) return error([&] { return quoted(keyword) + " before the first newmtl"; });
    statement(keyword, rest);
  }

  void finish() { end_material(); }

  /// `message` makes the text, only when someone listens.
  template <class Message>
  void error(long number, Message message,
             OvGcDiagnostic::Cause cause = OvGcDiagnostic::MALFORMED) {
    if (report_) say({OvGcDiagnostic::ERROR, number, message(), cause}, Model::BOTH);
  }

 private:
  template <class Message>
  void error(Message message) {
    error(number_, message);
  }

  template <class Message>
  void warn(Message message, Model model = Model::BOTH) {
    if (report_) say({OvGcDiagnostic::WARNING, number_, message()}, model);
  }

  /// Gives a diagnostic now, or keeps it until the block's model is known.
  void say(OvGcDiagnostic diagnostic, Model model) {
    if (open_ && any_) return pending_.push_back({std::move(diagnostic), model});
    if (model != Model::PBR) report_(diagnostic);
  }

  void start_material(std::string_view name) {
    if (name.empty()) return error([&] { return "newmtl without a name"; });
    end_material();
    material_ = OvGcRGBAMaterial();
    material_.set_name(OvString(name.data(), name.size()));
    if (any_) {
      is_pbr_ = false;
      factors_.clear();
      textures_.clear();
      extensions_ = 0;
      ke_[0] = ke_[1] = ke_[2] = 0.0;
    }
    open_ = true;
    has_dissolve_ = false;
    has_diffuse_ = false;
    if (duplicates_ && !names_.emplace(name).second)
      warn([&] { return "material " + quoted(name) + " again, kept"; });
  }

  void end_material() {
    if (!open_) return;
    if (!has_diffuse_) {
      const double diffuse = material_.is_texture_enabled() ? OvGcRGBAColor::RGBA_PARAMETER_MAX_
                                                            : OVGC_MTL_DEFAULT_DIFFUSE;
      material_.set_diffuse_color_rgba(
          OvGcRGBAColor(diffuse, diffuse, diffuse, OvGcRGBAColor::RGBA_PARAMETER_MAX_, ""));
    }
    material_.set_emitting_light_state(ovgc::material::emission_of(material_));
    open_ = false;
    if (!any_) return (*sink_)(material_);
    for (const auto& [diagnostic, model] : pending_)
      if (model != (is_pbr_ ? Model::CLASSIC : Model::PBR)) report_(diagnostic);
    pending_.clear();
    if (!is_pbr_) return (*any_)(OvGcAnyMaterial(std::move(material_)));
    OvGcPBRMaterial pbr;
    pbr.set_name(material_.get_name());
    for (const auto& [factor, value] : factors_) pbr.set(factor, value);
    for (const auto& [texture, ref] : textures_) pbr.set_texture(texture, ref);
    for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
      if ((extensions_ >> e) & 1u) pbr.set_extension(static_cast<P::Extension>(e), true);
    emissive_of(ke_, pbr);
    const double alpha = pbr.get(P::BASE_COLOR + 3);
    pbr.set_alpha_mode(alpha < P::factor_info(P::BASE_COLOR).max ? P::BLEND : P::OPAQUE);
    (*any_)(OvGcAnyMaterial(std::move(pbr)));
  }

  /// The numbers of a statement, up to a comment; false when a word is not a number.
  bool numbers(std::string_view rest, double* values, int min, int max, int& count) {
    rest = rest.substr(0, rest.find('#'));
    count = 0;
    for (std::string_view word = next_word(rest); !word.empty(); word = next_word(rest)) {
      if (count == max || !parse_number(word, values[count])) return false;
      ++count;
    }
    return count >= min;
  }

  bool one_number(std::string_view keyword, std::string_view rest, double& value) {
    int count = 0;
    if (numbers(rest, &value, 1, 1, count)) return true;
    error([&] { return quoted(keyword) + " takes one number"; });
    return false;
  }

  /// The colour of a statement, decoded as the file's colours are encoded; false when the
  /// statement sets none.
  bool color(std::string_view keyword, std::string_view rest, double v[3]) {
    std::string_view peek = rest;
    const std::string_view first = next_word(peek);
    if (same_letters(first, "spectral") || same_letters(first, "xyz")) {
      warn([&] {
        return quoted(std::string(keyword) + " " + std::string(first)) +
               " cannot be held by the material, skipped";
      });
      return false;
    }
    int count = 0;
    if (!numbers(rest, v, 1, 3, count) || count == 2) {
      error([&] { return quoted(keyword) + " takes one number or three"; });
      return false;
    }
    if (count == 1) v[1] = v[2] = v[0];
    for (int k = 0; k < 3; ++k) v[k] = decoded(v[k], colors_);
    return true;
  }

  /// The map statement `keyword`, which holds the fields of `held` in the classic material
  /// (none for a map only the other model holds) and `pbr` in the physically based one
  /// (null for none): switches its map on and takes the file name and, where it holds a
  /// number, the -bm multiplier (the format's default: 1).
  void map_statement(std::string_view keyword, std::string_view held, const PbrMap* pbr,
                     std::string_view rest) {
    OvString file;
    std::vector<GivenOption> options;
    if (!map(keyword, rest, file, options)) return;
    const bool bump = holds<double>(held);
    double intensity = 1.0;
    for (const GivenOption& o : options) {
      if (bump && o.option->name == "-bm")
        intensity = o.numbers[0];
      else if (!held.empty())
        warn([&] { return unheld(o, keyword, "the material"); }, Model::CLASSIC);
    }
    ovgc::material::for_each([&](const auto& field) {
      if (held.empty() || !held_by(field, held)) return;
      using Value = typename std::decay_t<decltype(field)>::Value;
      if constexpr (std::is_same_v<Value, bool>) (material_.*field.set)(true);
      if constexpr (std::is_same_v<Value, OvString>) (material_.*field.set)(file);
      if constexpr (std::is_same_v<Value, double>) (material_.*field.set)(intensity);
    });
    if (any_ && pbr) texture_statement(keyword, *pbr, file, options);
  }

  static std::string unheld(const GivenOption& o, std::string_view keyword, const char* by) {
    return "option " + quoted(o.word) + " of " + quoted(keyword) + " cannot be held by " + by +
           ", skipped";
  }

  /// A map statement into the physically based material's texture: -o and -s as
  /// KHR_texture_transform's offset and scale, -clamp as the sampler's wrapping, -bm as the
  /// scale of a texture that has one; the other options are skipped with a warning.
  void texture_statement(std::string_view keyword, const PbrMap& map, const OvString& file,
                         const std::vector<GivenOption>& options) {
    OvGcTextureRef texture;
    texture.uri.assign(file.c_str(), file.length());
    const P::TextureInfo& info = P::texture_info(map.texture);
    for (const GivenOption& o : options) {
      const bool offset = o.option->name == "-o", scale = o.option->name == "-s";
      if (offset || scale) {
        texture.has_transform = true;
        double* into = offset ? texture.offset : texture.transform_scale;
        const double fallback = offset ? 0.0 : 1.0;
        into[0] = o.numbers[0];
        into[1] = o.count > 1 ? o.numbers[1] : fallback;
        if (o.count > 2 && !(o.numbers[2] == fallback))
          warn([&] { return "the third value of " + unheld(o, keyword, "a texture"); }, Model::PBR);
      } else if (o.option->name == "-clamp" &&
                 (same_letters(o.text, "on") || same_letters(o.text, "off"))) {
        texture.wrap_s = texture.wrap_t = same_letters(o.text, "on") ? kClampToEdge : kRepeat;
      } else if (o.option->name == "-bm" && info.scale) {
        texture.scale = o.numbers[0];
      } else {
        warn([&] { return unheld(o, keyword, "a physically based material"); }, Model::PBR);
      }
    }
    textures_.emplace_back(map.texture, std::move(texture));
    extension_on(info.extension);
  }

  /// Reads the options and the file name of a map statement; false after an error.
  bool map(std::string_view keyword, std::string_view rest, OvString& file,
           std::vector<GivenOption>& given) {
    for (;;) {
      rest = trim(rest);
      std::string_view peek = rest;
      const std::string_view word = next_word(peek);
      if (word.size() < 2 || word[0] != '-') break;
      const Option* option = nullptr;
      for (const Option& o : kOptions)
        if (same_letters(word, o.name)) option = &o;
      if (!option) {
        error([&] { return "unknown option " + quoted(word) + " of " + quoted(keyword); });
        return false;
      }
      rest = peek;
      GivenOption o{option, word, {0.0, 0.0, 0.0}, {}, 0};
      for (int k = 0; k < option->max_values; ++k) {
        std::string_view after = rest;
        const std::string_view value = next_word(after);
        const bool ok = option->numeric ? parse_number(value, o.numbers[k]) : !value.empty();
        if (!ok) {
          if (k < option->min_values) {
            error([&] {
              return "option " + quoted(word) + " of " + quoted(keyword) + " needs a value";
            });
            return false;
          }
          break;
        }
        if (!option->numeric) o.text = value;
        ++o.count;
        rest = after;
      }
      given.push_back(o);
    }
    file = OvString(rest.data(), rest.size());
    if (rest.empty()) error([&] { return quoted(keyword) + " without a file name"; });
    return !rest.empty();
  }

  /// A statement that only the physically based material holds, or Ni, which both do.
  void pbr_number(std::string_view keyword, const PbrNumber& row, std::string_view rest) {
    double v[3];
    if (P::factor_info(row.factor).components == 1 ? one_number(keyword, rest, v[0])
                                                   : color(keyword, rest, v))
      take(row, v);
  }

  /// Sets the factor of `row` from the file's values and switches its extension on.
  void take(const PbrNumber& row, const double* v) {
    const P::FactorInfo& info = P::factor_info(row.factor);
    for (int k = 0; k < info.components; ++k) set_factor(row.factor + k, v[k] * row.scale);
    extension_on(info.extension);
  }

  /// The block's physically based fields, kept in statement order for its end.
  void set_factor(std::uint32_t factor, double value) {
    if (any_) factors_.emplace_back(factor, value);
  }
  void extension_on(int extension) {
    if (extension >= 0) extensions_ |= 1u << extension;
  }

  void statement(std::string_view keyword, std::string_view rest) {
    OvGcRGBAMaterial& m = material_;
    double value = 0;
    if (any_ && !shared(keyword)) {
      if (const PbrNumber* row = row_of(kPbrNumbers, keyword)) {
        is_pbr_ = true;
        return pbr_number(keyword, *row, rest);
      }
      if (const PbrMap* row = row_of(kPbrMaps, keyword)) {
        is_pbr_ = true;
        return map_statement(keyword, {}, row, rest);
      }
    }
    if (any_ && one_of(kClassicOnly, keyword))
      warn(
          [&] {
            return quoted(keyword) + " cannot be held by a physically based material, skipped";
          },
          Model::PBR);
    // "bump" is the older spelling of map_Bump.
    const std::string_view held = same_letters(keyword, "bump") ? "map_Bump" : keyword;
    if (const ColorField* field = color_of(held)) {
      double v[3];
      if (!color(keyword, rest, v)) return;
      (material_.*
       field->set_rgba)(OvGcRGBAColor(v[0], v[1], v[2], OvGcRGBAColor::RGBA_PARAMETER_MAX_, ""));
      if (field->set_rgba == &OvGcRGBAMaterial::set_diffuse_color_rgba) {
        has_diffuse_ = true;
        for (int k = 0; k < 3; ++k) set_factor(P::BASE_COLOR + k, v[k]);
      }
      if (field->set_rgba == &OvGcRGBAMaterial::set_emissive_color_rgba) std::copy(v, v + 3, ke_);
    } else if (holds<OvString>(held)) {
      map_statement(keyword, held, row_of(kPbrMaps, keyword), rest);
    } else if (same_letters(keyword, "Ns")) {
      if (one_number(keyword, rest, value)) m.set_shininess(kNs.to_material(value));
    } else if (same_letters(keyword, "d")) {
      std::string_view peek = rest;
      if (same_letters(next_word(peek), "-halo")) {
        warn([&] { return "'d -halo' read as a plain dissolve"; });
        rest = peek;
      }
      if (one_number(keyword, rest, value)) {
        m.set_transparency(1.0 - value);
        set_factor(P::BASE_COLOR + 3, value);
        has_dissolve_ = true;
      }
    } else if (same_letters(keyword, "Tr")) {
      if (one_number(keyword, rest, value) && !has_dissolve_) {
        m.set_transparency(value);
        set_factor(P::BASE_COLOR + 3, 1.0 - value);
      }
    } else if (same_letters(keyword, "Ni")) {
      if (!one_number(keyword, rest, value)) return;
      m.set_refraction(value);
      if (any_) take(*row_of(kPbrNumbers, keyword), &value);
    } else if (same_letters(keyword, "illum")) {
      long model = 0;
      std::string_view words = rest.substr(0, rest.find('#'));
      const std::string_view word = next_word(words);
      if (!parse_integer(word, model) || !trim(words).empty())
        return error([&] { return "'illum' takes one integer"; });
      m.set_fresnel_reflection_state(model == 5 || model == 7);
    } else if (any_ && same_letters(keyword, "map_Ke")) {
      warn([&] { return quoted(keyword) + " cannot be held by the material, skipped"; },
           Model::CLASSIC);
      map_statement(keyword, {}, row_of(kPbrMaps, keyword), rest);
    } else {
      if (one_of(kUnheld, keyword))
        return warn([&] { return quoted(keyword) + " cannot be held by the material, skipped"; });
      warn([&] { return "unknown statement " + quoted(keyword) + ", skipped"; });
    }
  }

  const OvGcMtlSink* sink_;
  const OvGcMtlAnySink* any_;  // a sink of either model; null for the classic reader
  const OvGcMtlReport& report_;
  const bool duplicates_;
  const OvGcMtlColors colors_;
  OvGcRGBAMaterial material_;
  // For `any_`: the block's physically based fields, in statement order.
  std::vector<std::pair<std::uint32_t, double>> factors_;
  std::vector<std::pair<P::Texture, OvGcTextureRef>> textures_;
  std::uint32_t extensions_ = 0;
  bool is_pbr_ = false;  // the block has a statement only the physically based model holds
  double ke_[3] = {0.0, 0.0, 0.0};                         // the block's Ke, decoded
  std::vector<std::pair<OvGcDiagnostic, Model>> pending_;  // the block's, for `any_`
  bool open_ = false;  // material_ is the material of the lines being read
  std::unordered_set<std::string> names_;
  long number_ = 0;
  bool has_dissolve_ = false;
  bool has_diffuse_ = false;  // a Kd set the diffuse colour
};

/// The bytes of a stream buffer for the line splitter. Reads through the buffer, so the
/// stream's state and exception mask play no part.
struct BufferSource {
  std::streambuf& in;
  std::string failure;  // why the input stopped early; empty when it ended

  bool failed() const { return !failure.empty(); }

  std::size_t fill(char* into, std::size_t room) {
    std::streamsize got = 0;
    try {
      // Only what the buffer holds is taken at once, so that a read that fails (and
      // throws, as a file buffer does) loses none of the bytes before it.
      if (in.sgetc() != std::char_traits<char>::eof())
        got = in.sgetn(into, std::clamp<std::streamsize>(in.in_avail(), 1,
                                                         static_cast<std::streamsize>(room)));
    } catch (const std::ios_base::failure& e) {
      failure = e.code().message();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
};

void write_number(std::ostream& out, double value) {
  char buffer[32];
  out.write(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
}

/// Writes the file's number for a field the reader stores as `read(number)`: the shortest
/// decimal that the reader turns back into `stored`, so that "d 0.3", held as a
/// transparency of 1 - 0.3, is written "d 0.3" and not as the rounding of 1 - (1 - 0.3).
/// `naive` is the inverse in arithmetic, written where no shorter decimal reads back.
template <class Read>
void write_read_back(std::ostream& out, double naive, double stored, Read read) {
  char buffer[32];
  for (int digits = 1; digits <= 17 && std::isfinite(naive); ++digits) {
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, naive, std::chars_format::general, digits)
            .ptr;
    double candidate = 0;
    if (OvGc_parse_number({buffer, static_cast<std::size_t>(end - buffer)}, candidate) ==
            OvGcNumberError::NONE &&
        read(candidate) == stored) {
      // The shortest form of the candidate, which is no longer ("1e+01" is "10").
      return write_number(out, candidate);
    }
  }
  write_number(out, naive);
}

/// What both writers share: the block's stream, its material's name for messages, and the
/// statements of numbers, colours and texts.
class Block {
 protected:
  Block(std::ostream& out, const OvString& name, const OvGcMtlReport& report, OvGcMtlColors colors)
      : out_(out), name_(name), report_(report), colors_(colors) {}

  template <class Message>
  void lost(Message message) {
    if (report_)
      report_({OvGcMtlDiagnostic::WARNING, 0,
               "material " + quoted({name_.c_str(), name_.length()}) + ": " + message()});
  }

  /// The newmtl line.
  void name() {
    out_ << "newmtl ";
    if (!text(name_.view(), "the name")) {
      lost([] { return std::string("no name a file can hold; written as 'unnamed'"); });
      out_ << "unnamed";
    }
    out_.put('\n');
  }

  /// A text on one line: a line break inside it would start a statement of its own.
  static std::string one_line(std::string_view value) {
    std::string line(value);
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    return line;
  }

  /// Writes `value` on one line. False, writing nothing, when no text would be left once
  /// the reader trims it.
  bool text(std::string_view value, const std::string& what) {
    const std::string line = one_line(value);
    const std::string_view kept = trim(line);
    if (kept.empty()) return false;
    if (line != value) lost([&] { return "line breaks in " + what + " are written as blanks"; });
    if (kept.size() != line.size())
      lost([&] { return "the blanks around " + what + " are not kept"; });
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    return true;
  }

  /// False, after a warning, when the file name of `map` cannot be written: empty, or read
  /// as an option.
  bool writable(std::string_view file, const std::string& map) {
    const std::string line = one_line(file);
    const std::string_view kept = trim(line);
    if (kept.empty()) {
      lost([&] { return map + " is on without a file name; it is not written"; });
      return false;
    }
    std::string_view first = kept;
    if (next_word(first).size() > 1 && kept[0] == '-') {
      lost([&] {
        return "the file name of " + map + " starts with '-' and would read as an option; " + map +
               " is not written";
      });
      return false;
    }
    return true;
  }

  /// A statement of one number, left out when the number is NaN.
  void number(const char* keyword, double value, const char* what) {
    number(keyword, value, value, what, [](double v) { return v; });
  }

  /// A statement of the number that the reader turns into `stored` by `read`, whose
  /// inverse in arithmetic gives `naive`; left out when the value is NaN.
  template <class Read>
  void number(const char* keyword, double naive, double stored, const char* what, Read read) {
    if (std::isnan(stored)) return lost([&] { return std::string(what) + " is NaN, not written"; });
    if (std::isinf(naive))
      return lost([&] { return std::string(what) + " is infinite, not written"; });
    out_ << keyword << ' ';
    write_read_back(out_, naive, stored, read);
    out_.put('\n');
  }

  /// A colour statement, each component encoded as the file's colours are (one number
  /// for a grey where `grey_as_one`); left out when a component is NaN.
  void color(const char* keyword, const double v[3], const std::string& what,
             bool grey_as_one = false) {
    if (std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]))
      return lost([&] { return "the " + what + " colour holds NaN, not written"; });
    out_ << keyword;
    const int count = grey_as_one && v[0] == v[1] && v[1] == v[2] ? 1 : 3;
    for (int k = 0; k < count; ++k) {
      out_.put(' ');
      if (colors_ == OvGcMtlColors::LINEAR) {
        write_number(out_, v[k]);
      } else {
        const OvGcMtlColors colors = colors_;
        write_read_back(out_, encoded(v[k], colors), v[k],
                        [colors](double e) { return decoded(e, colors); });
      }
    }
    out_.put('\n');
  }

  std::ostream& out_;
  const OvString& name_;
  const OvGcMtlReport& report_;
  const OvGcMtlColors colors_;
};

/// Writes one classic material, telling `report` each thing that will not read back as
/// it is.
class Writer : Block {
 public:
  Writer(std::ostream& out, const OvGcRGBAMaterial& m, const OvGcMtlReport& report,
         OvGcMtlColors colors)
      : Block(out, m.get_name(), report, colors), m_(m) {}

  void write() {
    name();
    number("Ns", kNs.to_file(m_.get_shininess()), m_.get_shininess(), "shininess",
           [](double ns) { return kNs.to_material(ns); });
    color("Ka", m_.get_ambient_color_rgba(), "ambient");
    color("Kd", m_.get_diffuse_color_rgba(), "diffuse");
    color("Ks", m_.get_specular_color_rgba(), "specular");
    color("Ke", m_.get_emissive_color_rgba(), "emissive");
    number("Ni", m_.get_refraction(), "refraction");
    number("d", 1.0 - m_.get_transparency(), m_.get_transparency(), "transparency",
           [](double d) { return 1.0 - d; });
    out_ << "illum " << (m_.is_fresnel_reflection_enabled() ? 7 : 2) << '\n';
    map("map_Kd", m_.is_texture_enabled(), m_.get_texture_filename(), "texture");
    map("map_Bump", m_.is_bumpmap_enabled(), m_.get_bumpmap_filename(), "bump");
    map("refl", m_.is_reflectionmap_enabled(), m_.get_reflectionmap_filename(), "reflection");
    out_.put('\n');
    unwritten();
  }

 private:
  void color(const char* keyword, const OvGcRGBAColor& c, const char* what) {
    if (c.get_name().length() > 0)
      lost([&] { return std::string("the name of the ") + what + " colour is not written"; });
    if (!(c.a() == 1.0))
      lost([&] { return std::string("the alpha of the ") + what + " colour is not written"; });
    const double v[3] = {c.r(), c.g(), c.b()};
    Block::color(keyword, v, what);
  }

  void map(const char* keyword, bool on, const OvString& file, const char* what) {
    const std::string name = std::string("the ") + what + " map";
    if (!on) {
      if (file.length() > 0)
        lost([&] { return "the file name of " + name + ", which is off, is not written"; });
      return;
    }
    if (!writable(file.view(), name)) return;
    const bool bump = &file == &m_.get_bumpmap_filename();
    if (bump && std::isnan(m_.get_bump_intensity()))
      return lost([&] { return "the bump intensity is NaN; " + name + " is not written"; });
    out_ << keyword << ' ';
    if (bump) {
      out_ << "-bm ";
      write_number(out_, m_.get_bump_intensity());
      out_.put(' ');
    }
    text(file.view(), "the file name of " + name);
    out_.put('\n');
  }

  /// What the format has no statement for, where it differs from what the reader gives.
  void unwritten() {
    static const OvGcRGBAMaterial read;  // a material before its statements
    ovgc::material::for_each([this](const auto& field) {
      if (field.mtl || (m_.*field.get)() == (read.*field.get)()) return;
      lost([&] { return std::string("the ") + field.what + " is not written"; });
    });
    if (!m_.is_bumpmap_enabled() && !(m_.get_bump_intensity() == read.get_bump_intensity()))
      lost([] {
        return std::string("the bump intensity of the bump map, which is off, is not written");
      });
    if (m_.is_emitting_light() != ovgc::material::emission_of(m_))
      lost([] { return std::string("light emission is written only as the emissive colour"); });
  }

  const OvGcRGBAMaterial& m_;
};

/// A texture's name in messages: glTF's, or the library's for the file's own maps.
std::string texture_name(const P::TextureInfo& info) { return info.gltf ? info.gltf : info.name; }

/// Writes one physically based material: its base colour, alpha, emission and the
/// statements of kPbrNumbers and kPbrMaps that it holds, telling `report` each field that
/// will not read back as it is.
class PbrWriter : Block {
 public:
  PbrWriter(std::ostream& out, const OvGcPBRMaterial& m, const OvGcMtlReport& report,
            OvGcMtlColors colors)
      : Block(out, m.get_name(), report, colors), m_(m) {}

  void write() {
    name();
    const double base[3] = {m_.get(P::BASE_COLOR), m_.get(P::BASE_COLOR + 1),
                            m_.get(P::BASE_COLOR + 2)};
    color("Kd", base, "base");
    number("d", m_.get(P::BASE_COLOR + 3), "the alpha");
    emission();
    for (const PbrNumber& row : kPbrNumbers) {
      const P::FactorInfo& info = P::factor_info(row.factor);
      if (!written_with(m_, info.extension)) continue;
      if (info.components == 1) {
        const double scale = row.scale;
        number(row.keyword.data(), m_.get(row.factor) / scale, m_.get(row.factor), info.gltf,
               [scale](double v) { return v * scale; });
      } else {
        const double v[3] = {m_.get(row.factor), m_.get(row.factor + 1), m_.get(row.factor + 2)};
        color(row.keyword.data(), v, info.gltf, true);
      }
    }
    for (const PbrMap& row : kPbrMaps)
      if (written(row.texture)) texture(row);
    out_.put('\n');
    unwritten();
  }

 private:
  /// Whether a map statement carries the texture.
  bool written(P::Texture t) const {
    bool in_file = false;
    for (const PbrMap& row : kPbrMaps) in_file = in_file || row.texture == t;
    return in_file && !m_.texture(t).empty() && written_with(m_, P::texture_info(t).extension);
  }

  /// Ke: the emissive factor times KHR_materials_emissive_strength where it is on.
  void emission() {
    const bool strong = m_.has_extension(P::EMISSIVE_STRENGTH);
    const double strength = strong ? m_.get(P::EMISSIVE_STRENGTH_FACTOR) : 1.0;
    double ke[3];
    for (int k = 0; k < 3; ++k) ke[k] = m_.get(P::EMISSIVE + k) * strength;
    color("Ke", ke, "emissive");
    OvGcPBRMaterial back;
    emissive_of(ke, back);
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-12 * std::abs(b); };
    bool same = back.has_extension(P::EMISSIVE_STRENGTH) == strong &&
                (!strong || near(back.get(P::EMISSIVE_STRENGTH_FACTOR), strength));
    for (int k = 0; k < 3; ++k)
      same = same && near(back.get(P::EMISSIVE + k), m_.get(P::EMISSIVE + k));
    if (!same)
      lost([] {
        return std::string(
            "KHR_materials_emissive_strength is written into Ke and does not read "
            "back as it is: a strength above 1 of a factor whose largest "
            "component is 1 does");
      });
  }

  void texture(const PbrMap& row) {
    const OvGcTextureRef& t = m_.texture(row.texture);
    const P::TextureInfo& info = P::texture_info(row.texture);
    const std::string name = "the " + texture_name(info);
    if (!writable(t.uri, name)) return;
    const auto unwritten = [&](bool differs, const char* what) {
      if (differs) lost([&] { return std::string(what) + " of " + name + " is not written"; });
    };
    out_ << row.keyword;
    const bool clamp = t.wrap_s == kClampToEdge && t.wrap_t == kClampToEdge;
    if (clamp) out_ << " -clamp on";
    unwritten(!clamp && !(t.wrap_s == kRepeat && t.wrap_t == kRepeat), "the wrapping");
    const bool finite = std::isfinite(t.offset[0]) && std::isfinite(t.offset[1]) &&
                        std::isfinite(t.transform_scale[0]) && std::isfinite(t.transform_scale[1]);
    unwritten(t.has_transform && !finite, "a transform that is not finite");
    // Three values each, the third at its default, as some readers take no fewer.
    const struct {
      const char* option;
      const double* v;
      const char* third;
    } transform[] = {{" -o ", t.offset, " 0"}, {" -s ", t.transform_scale, " 1"}};
    if (t.has_transform && finite)
      for (const auto& [option, v, third] : transform) {
        out_ << option;
        write_number(out_, v[0]);
        out_.put(' ');
        write_number(out_, v[1]);
        out_ << third;
      }
    const bool scaled = info.scale && std::isfinite(t.scale) && !(t.scale == 1.0);
    if (scaled) {
      out_ << " -bm ";
      write_number(out_, t.scale);
    }
    unwritten(!scaled && !(t.scale == 1.0), "the scale");
    unwritten(t.tex_coord != 0, "the texture coordinate set");
    unwritten(!t.mime_type.empty(), "the media type");
    unwritten(t.mag_filter != 0 || t.min_filter != 0, "the filters");
    unwritten(!(t.rotation == 0.0), "the rotation");
    unwritten(t.transform_tex_coord != -1, "the transform's texture coordinate set");
    out_.put(' ');
    text(t.uri, "the file name of " + name);
    out_.put('\n');
  }

  /// Whether a statement carries the factor.
  bool carried(std::uint32_t f) const {
    if (f == P::BASE_COLOR || f == P::EMISSIVE || f == P::EMISSIVE_STRENGTH_FACTOR) return true;
    for (const PbrNumber& row : kPbrNumbers)
      if (row.factor == f) return written_with(m_, P::factor_info(row.factor).extension);
    return false;
  }

  /// Whether a statement carries the extension.
  static bool has_statement(int extension) {
    if (extension == P::EMISSIVE_STRENGTH) return true;
    for (const PbrNumber& row : kPbrNumbers)
      if (P::factor_info(row.factor).extension == extension) return true;
    return false;
  }

  /// What the format has no statement for, where it differs from glTF's default.
  void unwritten() {
    for (const P::Factor* f = P::factors(); *f != P::FACTOR_COUNT; ++f) {
      const P::FactorInfo& info = P::factor_info(*f);
      bool differs = false;
      for (int k = 0; k < info.components; ++k)
        differs = differs || !(m_.get(*f + static_cast<std::uint32_t>(k)) == info.fallback[k]);
      if (differs && !carried(*f))
        lost([&] { return std::string("the ") + info.gltf + " is not written"; });
    }
    for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
      if (m_.has_extension(static_cast<P::Extension>(e)) && !has_statement(static_cast<int>(e)))
        lost([&] {
          return std::string(P::extension_name(static_cast<P::Extension>(e))) + " is not written";
        });
    for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t) {
      const auto texture = static_cast<P::Texture>(t);
      if (m_.texture(texture).empty() || written(texture)) continue;
      lost([&] { return "the " + texture_name(P::texture_info(texture)) + " is not written"; });
    }
    const bool translucent = m_.get(P::BASE_COLOR + 3) < P::factor_info(P::BASE_COLOR).max;
    if (m_.get_alpha_mode() != (translucent ? P::BLEND : P::OPAQUE))
      lost([] { return std::string("the alpha mode is written only as d"); });
    if (m_.is_double_sided()) lost([] { return std::string("double-sidedness is not written"); });
  }

  const OvGcPBRMaterial& m_;
};
}  // namespace

namespace {

bool read(std::istream& in, Reader& reader) {
  std::streambuf* buffer = in.rdbuf();
  if (!in || !buffer) {
    reader.error(
        0, [] { return std::string("the stream cannot be read"); }, OvGcDiagnostic::UNREADABLE);
    return false;
  }
  BufferSource source{*buffer, {}};
  ovgc::lines::Splitter<BufferSource, 4096> lines(source);
  std::string line;
  bool too_long = false;
  while (lines.next(line, too_long)) {
    if (too_long)
      reader.error(lines.number(), [] {
        return "line longer than " + std::to_string(kMaxLine) + " bytes, skipped";
      });
    else
      reader.line(lines.number(), line);
  }
  reader.finish();
  if (!source.failed()) return true;
  reader.error(
      lines.number() + 1,
      [&] { return "read error (" + source.failure + "); the rest of the stream is lost"; },
      OvGcDiagnostic::UNREADABLE);
  return false;
}

}  // namespace

bool OvGcMtl_read_each(std::istream& in, const OvGcMtlSink& sink, const OvGcMtlReport& report) {
  Reader reader(&sink, nullptr, report, false, OvGcMtlColors::LINEAR);
  return read(in, reader);
}

std::vector<OvGcRGBAMaterial> OvGcMtl_read(std::istream& in, const OvGcMtlReport& report) {
  std::vector<OvGcRGBAMaterial> materials;
  const OvGcMtlSink sink = [&materials](const OvGcRGBAMaterial& m) { materials.push_back(m); };
  Reader reader(&sink, nullptr, report, true, OvGcMtlColors::LINEAR);
  read(in, reader);
  return materials;
}

bool OvGcMtl_read_each(std::istream& in, const OvGcMtlAnySink& sink, const OvGcMtlReport& report,
                       const OvGcMtlOptions& options) {
  Reader reader(nullptr, &sink, report, false, options.colors);
  return read(in, reader);
}

std::vector<OvGcAnyMaterial> OvGcMtl_read_any(std::istream& in, const OvGcMtlReport& report,
                                              const OvGcMtlOptions& options) {
  std::vector<OvGcAnyMaterial> materials;
  const OvGcMtlAnySink sink = [&materials](const OvGcAnyMaterial& m) { materials.push_back(m); };
  Reader reader(nullptr, &sink, report, true, options.colors);
  read(in, reader);
  return materials;
}

void OvGcMtl_write(std::ostream& out, const OvGcRGBAMaterial& material,
                   const OvGcMtlReport& report) {
  Writer(out, material, report, OvGcMtlColors::LINEAR).write();
}

void OvGcMtl_write(std::ostream& out, const OvGcRGBAMaterial& material) {
  OvGcMtl_write(out, material, {});
}

void OvGcMtl_write(std::ostream& out, const OvGcAnyMaterial& material, const OvGcMtlReport& report,
                   const OvGcMtlOptions& options) {
  if (const OvGcPBRMaterial* pbr = material.pbr())
    return PbrWriter(out, *pbr, report, options.colors).write();
  Writer(out, *material.classic(), report, options.colors).write();
}
