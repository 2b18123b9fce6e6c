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

/// Turns lines into materials, one at a time: each is handed to the sink when the next
/// newmtl or the end of the input closes it.
class Reader {
 public:
  Reader(const OvGcMtlSink& sink, const OvGcMtlReport& report, bool duplicates)
      : sink_(sink), report_(report), duplicates_(duplicates) {}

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
    if (report_) report_({OvGcDiagnostic::ERROR, number, message(), cause});
  }

 private:
  template <class Message>
  void error(Message message) {
    error(number_, message);
  }

  template <class Message>
  void warn(Message message) {
    if (report_) report_({OvGcDiagnostic::WARNING, number_, message()});
  }

  void start_material(std::string_view name) {
    if (name.empty()) return error([&] { return "newmtl without a name"; });
    end_material();
    material_ = OvGcRGBAMaterial();
    material_.set_name(OvString(name.data(), name.size()));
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
    sink_(material_);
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

  /// False when the statement sets no colour.
  bool color(std::string_view keyword, std::string_view rest, const ColorField& field) {
    std::string_view peek = rest;
    const std::string_view first = next_word(peek);
    if (same_letters(first, "spectral") || same_letters(first, "xyz")) {
      warn([&] {
        return quoted(std::string(keyword) + " " + std::string(first)) +
               " cannot be held by the material, skipped";
      });
      return false;
    }
    double v[3];
    int count = 0;
    if (!numbers(rest, v, 1, 3, count) || count == 2) {
      error([&] { return quoted(keyword) + " takes one number or three"; });
      return false;
    }
    if (count == 1) v[1] = v[2] = v[0];
    (material_.*
     field.set_rgba)(OvGcRGBAColor(v[0], v[1], v[2], OvGcRGBAColor::RGBA_PARAMETER_MAX_, ""));
    return true;
  }

  /// The map statement `keyword`, which holds the fields of `held`: switches its map on and
  /// takes the file name and, where it holds a number, the -bm multiplier (the format's
  /// default: 1).
  void map_statement(std::string_view keyword, std::string_view held, std::string_view rest) {
    OvString file;
    double intensity = 1.0;
    if (!map(keyword, rest, file, holds<double>(held) ? &intensity : nullptr)) return;
    ovgc::material::for_each([&](const auto& field) {
      if (!held_by(field, held)) return;
      using Value = typename std::decay_t<decltype(field)>::Value;
      if constexpr (std::is_same_v<Value, bool>) (material_.*field.set)(true);
      if constexpr (std::is_same_v<Value, OvString>) (material_.*field.set)(file);
      if constexpr (std::is_same_v<Value, double>) (material_.*field.set)(intensity);
    });
  }

  /// Reads the options and the file name of a map statement; false after an error. Only a
  /// bump map's -bm is held (into `bump`): other options are skipped with a warning.
  bool map(std::string_view keyword, std::string_view rest, OvString& file, double* bump) {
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
      for (int k = 0; k < option->max_values; ++k) {
        std::string_view after = rest;
        const std::string_view value = next_word(after);
        double number = 0;
        const bool ok = option->numeric ? parse_number(value, number) : !value.empty();
        if (!ok) {
          if (k < option->min_values) {
            error([&] {
              return "option " + quoted(word) + " of " + quoted(keyword) + " needs a value";
            });
            return false;
          }
          break;
        }
        if (bump && option->name == "-bm") *bump = number;
        rest = after;
      }
      if (!(bump && option->name == "-bm"))
        warn([&] {
          return "option " + quoted(word) + " of " + quoted(keyword) +
                 " cannot be held by the material, skipped";
        });
    }
    file = OvString(rest.data(), rest.size());
    if (rest.empty()) error([&] { return quoted(keyword) + " without a file name"; });
    return !rest.empty();
  }

  void statement(std::string_view keyword, std::string_view rest) {
    OvGcRGBAMaterial& m = material_;
    double value = 0;
    // "bump" is the older spelling of map_Bump.
    const std::string_view held = same_letters(keyword, "bump") ? "map_Bump" : keyword;
    if (const ColorField* field = color_of(held)) {
      if (color(keyword, rest, *field) &&
          field->set_rgba == &OvGcRGBAMaterial::set_diffuse_color_rgba)
        has_diffuse_ = true;
    } else if (holds<OvString>(held)) {
      map_statement(keyword, held, rest);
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
        has_dissolve_ = true;
      }
    } else if (same_letters(keyword, "Tr")) {
      if (one_number(keyword, rest, value) && !has_dissolve_) m.set_transparency(value);
    } else if (same_letters(keyword, "Ni")) {
      if (one_number(keyword, rest, value)) m.set_refraction(value);
    } else if (same_letters(keyword, "illum")) {
      long model = 0;
      std::string_view words = rest.substr(0, rest.find('#'));
      const std::string_view word = next_word(words);
      if (!parse_integer(word, model) || !trim(words).empty())
        return error([&] { return "'illum' takes one integer"; });
      m.set_fresnel_reflection_state(model == 5 || model == 7);
    } else {
      for (std::string_view unheld : kUnheld)
        if (same_letters(keyword, unheld))
          return warn([&] { return quoted(keyword) + " cannot be held by the material, skipped"; });
      warn([&] { return "unknown statement " + quoted(keyword) + ", skipped"; });
    }
  }

  const OvGcMtlSink& sink_;
  const OvGcMtlReport& report_;
  const bool duplicates_;
  OvGcRGBAMaterial material_;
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

/// Writes one material, telling `report` each thing that will not read back as it is.
class Writer {
 public:
  Writer(std::ostream& out, const OvGcRGBAMaterial& m, const OvGcMtlReport& report)
      : out_(out), m_(m), report_(report) {}

  void write() {
    out_ << "newmtl ";
    if (!text(m_.get_name(), "the name")) {
      lost([] { return std::string("no name a file can hold; written as 'unnamed'"); });
      out_ << "unnamed";
    }
    out_.put('\n');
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
  template <class Message>
  void lost(Message message) {
    if (report_)
      report_({OvGcMtlDiagnostic::WARNING, 0,
               "material " + quoted({m_.get_name().c_str(), m_.get_name().length()}) + ": " +
                   message()});
  }

  /// A text on one line: a line break inside it would start a statement of its own.
  static std::string one_line(const OvString& value) {
    std::string line(value.c_str(), value.length());
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    return line;
  }

  /// Writes `value` on one line. False, writing nothing, when no text would be left once
  /// the reader trims it.
  bool text(const OvString& value, const std::string& what) {
    const std::string line = one_line(value);
    const std::string_view kept = trim(line);
    if (kept.empty()) return false;
    if (line != std::string_view(value.c_str(), value.length()))
      lost([&] { return "line breaks in " + what + " are written as blanks"; });
    if (kept.size() != line.size())
      lost([&] { return "the blanks around " + what + " are not kept"; });
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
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
    out_ << keyword << ' ';
    write_read_back(out_, naive, stored, read);
    out_.put('\n');
  }

  void color(const char* keyword, const OvGcRGBAColor& c, const char* what) {
    if (c.get_name().length() > 0)
      lost([&] { return std::string("the name of the ") + what + " colour is not written"; });
    if (!(c.a() == 1.0))
      lost([&] { return std::string("the alpha of the ") + what + " colour is not written"; });
    if (std::isnan(c.r()) || std::isnan(c.g()) || std::isnan(c.b()))
      return lost([&] { return std::string("the ") + what + " colour holds NaN, not written"; });
    out_ << keyword;
    for (double v : {c.r(), c.g(), c.b()}) {
      out_.put(' ');
      write_number(out_, v);
    }
    out_.put('\n');
  }

  void map(const char* keyword, bool on, const OvString& file, const char* what) {
    const std::string name = std::string("the ") + what + " map";
    if (!on) {
      if (file.length() > 0)
        lost([&] { return "the file name of " + name + ", which is off, is not written"; });
      return;
    }
    const std::string line = one_line(file);
    const std::string_view kept = trim(line);
    if (kept.empty())
      return lost([&] { return name + " is on without a file name; it is not written"; });
    std::string_view first = kept;
    if (next_word(first).size() > 1 && kept[0] == '-')
      return lost([&] {
        return "the file name of " + name + " starts with '-' and would read as an option; " +
               name + " is not written";
      });
    const bool bump = &file == &m_.get_bumpmap_filename();
    if (bump && std::isnan(m_.get_bump_intensity()))
      return lost([&] { return "the bump intensity is NaN; " + name + " is not written"; });
    out_ << keyword << ' ';
    if (bump) {
      out_ << "-bm ";
      write_number(out_, m_.get_bump_intensity());
      out_.put(' ');
    }
    text(file, "the file name of " + name);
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

  std::ostream& out_;
  const OvGcRGBAMaterial& m_;
  const OvGcMtlReport& report_;
};

}  // namespace

namespace {

bool read(std::istream& in, const OvGcMtlSink& sink, const OvGcMtlReport& report, bool duplicates) {
  Reader reader(sink, report, duplicates);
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
  return read(in, sink, report, false);
}

std::vector<OvGcRGBAMaterial> OvGcMtl_read(std::istream& in, const OvGcMtlReport& report) {
  std::vector<OvGcRGBAMaterial> materials;
  read(
      in, [&materials](const OvGcRGBAMaterial& m) { materials.push_back(m); }, report, true);
  return materials;
}

void OvGcMtl_write(std::ostream& out, const OvGcRGBAMaterial& material,
                   const OvGcMtlReport& report) {
  Writer(out, material, report).write();
}

void OvGcMtl_write(std::ostream& out, const OvGcRGBAMaterial& material) {
  OvGcMtl_write(out, material, {});
}
