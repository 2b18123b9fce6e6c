#include "ovgcmtl.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace {

constexpr std::size_t kMaxLine = 1 << 16;
// Ns runs from 0 to 1000 in a material file, shininess from 0 to 128 in a material.
double shininess_of(double exponent) { return exponent * 128.0 / 1000.0; }
double exponent_of(double shininess) { return shininess * 1000.0 / 128.0; }

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

std::string_view trim(std::string_view s) {
  std::size_t first = 0, last = s.size();
  while (first < last && blank(s[first])) ++first;
  while (last > first && blank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

/// Takes the first blank-separated word off `rest`.
std::string_view next_word(std::string_view& rest) {
  rest = trim(rest);
  std::size_t end = 0;
  while (end < rest.size() && !blank(rest[end])) ++end;
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Keywords and options compare without regard to case: exporters spell them both ways.
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

/// A finite decimal number, the whole word; a leading '+' is allowed.
bool parse_number(std::string_view word, double& value) {
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  if (word.empty()) return false;
  const char* end = word.data() + word.size();
  const auto [stop, code] = std::from_chars(word.data(), end, value, std::chars_format::general);
  return code == std::errc() && stop == end && std::isfinite(value);
}

bool parse_integer(std::string_view word, int& value) {
  const char* end = word.data() + word.size();
  const auto [stop, code] = std::from_chars(word.data(), end, value);
  return !word.empty() && code == std::errc() && stop == end;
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

class Reader {
 public:
  explicit Reader(const OvGcMtlReport& report) : report_(report) {}

  void line(long number, std::string_view text) {
    number_ = number;
    std::string_view rest = trim(text);
    if (rest.empty() || rest[0] == '#') return;
    const std::string_view keyword = next_word(rest);
    if (same_letters(keyword, "newmtl")) return start_material(trim(rest));
    if (materials_.empty())
      return error([&] { return quoted(keyword) + " before the first newmtl"; });
    statement(keyword, rest);
  }

  std::vector<OvGcRGBAMaterial> finish() {
    end_material();
    return std::move(materials_);
  }

  /// `message` makes the text, only when someone listens.
  template <class Message>
  void error(Message message) {
    if (report_) report_({OvGcMtlDiagnostic::ERROR, number_, message()});
  }

 private:
  template <class Message>
  void warn(Message message) {
    if (report_) report_({OvGcMtlDiagnostic::WARNING, number_, message()});
  }

  void start_material(std::string_view name) {
    if (name.empty()) return error([&] { return "newmtl without a name"; });
    end_material();
    materials_.emplace_back();
    materials_.back().set_name(OvString(name.data(), name.size()));
    has_dissolve_ = false;
    if (!names_.emplace(name).second)
      warn([&] { return "material " + quoted(name) + " again, kept"; });
  }

  // Light emission follows the emissive colour: on unless it is black.
  void end_material() {
    if (materials_.empty()) return;
    OvGcRGBAMaterial& m = materials_.back();
    const OvGcRGBAColor& e = m.get_emissive_color_rgba();
    m.set_emitting_light_state(e.r() > 0 || e.g() > 0 || e.b() > 0);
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

  void color(std::string_view keyword, std::string_view rest) {
    std::string_view peek = rest;
    const std::string_view first = next_word(peek);
    if (same_letters(first, "spectral") || same_letters(first, "xyz"))
      return warn([&] {
        return "'" + std::string(keyword) + " " + std::string(first) +
               "' cannot be held by the material, skipped";
      });
    double v[3];
    int count = 0;
    if (!numbers(rest, v, 1, 3, count) || count == 2)
      return error([&] { return quoted(keyword) + " takes one number or three"; });
    if (count == 1) v[1] = v[2] = v[0];
    const OvGcRGBAColor c(v[0], v[1], v[2], OvGcRGBAColor::RGBA_PARAMETER_MAX_, "");
    OvGcRGBAMaterial& m = materials_.back();
    switch (lower(keyword[1])) {
      case 'a':
        return m.set_ambient_color_rgba(c);
      case 'd':
        return m.set_diffuse_color_rgba(c);
      case 's':
        return m.set_specular_color_rgba(c);
      default:
        return m.set_emissive_color_rgba(c);
    }
  }

  /// Reads the options and the file name of a map statement; false after an error.
  bool map(std::string_view keyword, std::string_view rest, OvString& file, double& bump) {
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
        if (option->name == "-bm") bump = number;
        rest = after;
      }
    }
    file = OvString(rest.data(), rest.size());
    if (rest.empty()) error([&] { return quoted(keyword) + " without a file name"; });
    return !rest.empty();
  }

  void statement(std::string_view keyword, std::string_view rest) {
    OvGcRGBAMaterial& m = materials_.back();
    double value = 0;
    OvString file;
    if (keyword.size() == 2 && lower(keyword[0]) == 'k' &&
        std::string_view("adse").find(lower(keyword[1])) != std::string_view::npos) {
      color(keyword, rest);
    } else if (same_letters(keyword, "Ns")) {
      if (one_number(keyword, rest, value)) m.set_shininess(shininess_of(value));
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
      int model = 0;
      std::string_view words = rest.substr(0, rest.find('#'));
      const std::string_view word = next_word(words);
      if (!parse_integer(word, model) || !trim(words).empty())
        return error([&] { return "'illum' takes one integer"; });
      m.set_fresnel_reflection_state(model == 5 || model == 7);
    } else if (same_letters(keyword, "map_Kd")) {
      double unused = 0;
      if (map(keyword, rest, file, unused))
        m.set_texture_properties(true, file, m.get_texture_mode());
    } else if (same_letters(keyword, "bump") || same_letters(keyword, "map_Bump")) {
      double intensity = 1.0;  // the format's own default multiplier
      if (map(keyword, rest, file, intensity))
        m.set_bumpmap_properties(true, file, intensity, m.get_bump_softness());
    } else if (same_letters(keyword, "refl")) {
      double unused = 0;
      if (map(keyword, rest, file, unused)) {
        m.set_reflectionmap_state(true);
        m.set_reflectionmap_filename(file);
      }
    } else {
      for (std::string_view unheld : kUnheld)
        if (same_letters(keyword, unheld))
          return warn([&] { return quoted(keyword) + " cannot be held by the material, skipped"; });
      warn([&] { return "unknown statement " + quoted(keyword) + ", skipped"; });
    }
  }

  const OvGcMtlReport& report_;
  std::vector<OvGcRGBAMaterial> materials_;
  std::unordered_set<std::string> names_;
  long number_ = 0;
  bool has_dissolve_ = false;
};

void write_number(std::ostream& out, double value) {
  char buffer[32];
  out.write(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
}

/// Text on one line: a line break inside it would start a statement of its own.
void write_text(std::ostream& out, const OvString& text) {
  for (std::size_t i = 0; i < text.length(); ++i) {
    const char c = text.c_str()[i];
    out.put(c == '\n' || c == '\r' ? ' ' : c);
  }
}

void write_color(std::ostream& out, const char* keyword, const OvGcRGBAColor& c) {
  out << keyword;
  for (double v : {c.r(), c.g(), c.b()}) {
    out.put(' ');
    write_number(out, v);
  }
  out.put('\n');
}

}  // namespace

std::vector<OvGcRGBAMaterial> OvGcMtl_read(std::istream& in, const OvGcMtlReport& report) {
  Reader reader(report);
  std::string buffer(kMaxLine + 1, '\0');
  for (long number = 1;; ++number) {
    in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::size_t taken = static_cast<std::size_t>(in.gcount());
    if (in.bad() || (in.eof() && taken == 0)) break;
    if (in.fail() && !in.eof()) {
      in.clear();
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      reader.error(
          [&] { return "line longer than " + std::to_string(kMaxLine) + " bytes, skipped"; });
      continue;
    }
    // gcount counts the line break too, when there was one.
    reader.line(number, std::string_view(buffer.data(), in.eof() ? taken : taken - 1));
    if (in.eof()) break;
  }
  return reader.finish();
}

void OvGcMtl_write(std::ostream& out, const OvGcRGBAMaterial& m) {
  out << "newmtl ";
  write_text(out, m.get_name());
  out << "\nNs ";
  write_number(out, exponent_of(m.get_shininess()));
  out.put('\n');
  write_color(out, "Ka", m.get_ambient_color_rgba());
  write_color(out, "Kd", m.get_diffuse_color_rgba());
  write_color(out, "Ks", m.get_specular_color_rgba());
  write_color(out, "Ke", m.get_emissive_color_rgba());
  out << "Ni ";
  write_number(out, m.get_refraction());
  out << "\nd ";
  write_number(out, 1.0 - m.get_transparency());
  out << "\nillum " << (m.is_fresnel_reflection_enabled() ? 7 : 2) << '\n';
  const struct {
    bool on;
    const char* keyword;
    const OvString& file;
  } maps[] = {{m.is_texture_enabled(), "map_Kd ", m.get_texture_filename()},
              {m.is_bumpmap_enabled(), "map_Bump -bm ", m.get_bumpmap_filename()},
              {m.is_reflectionmap_enabled(), "refl ", m.get_reflectionmap_filename()}};
  for (const auto& map : maps) {
    if (!map.on || map.file.length() == 0) continue;
    out << map.keyword;
    if (&map.file == &m.get_bumpmap_filename()) {
      write_number(out, m.get_bump_intensity());
      out.put(' ');
    }
    write_text(out, map.file);
    out.put('\n');
  }
  out.put('\n');
}
