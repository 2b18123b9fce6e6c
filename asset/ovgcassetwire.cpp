// The importer's answer. Each line is a letter and its fields, each field after one blank:
// "D" kind cause material name message for a diagnostic, "M" and every field of a material
// in the order of material_fields, "E" and whether the file was read. A number is written
// in decimal, a double as the 16 hexadecimal digits of its bits (exact, NaN included), a
// text as its length, ':' and its bytes, so any byte can be in it.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

#include "ovgcassetimpl.h"

namespace ovgc::asset {
namespace {

using SetText = void (OvGcMaterial::*)(const OvString&);

/// The fields of a material, in their order in the answer, for the writer and the reader
/// alike: each is passed with its value and its setter.
template <class Io, class Material>
void material_fields(Io& io, Material& m) {
  io.text(m.get_name(), SetText(&OvGcMaterial::set_name));
  io.color(m.get_diffuse_color_rgba(), &OvGcRGBAMaterial::set_diffuse_color_rgba);
  io.color(m.get_ambient_color_rgba(), &OvGcRGBAMaterial::set_ambient_color_rgba);
  io.color(m.get_specular_color_rgba(), &OvGcRGBAMaterial::set_specular_color_rgba);
  io.color(m.get_emissive_color_rgba(), &OvGcRGBAMaterial::set_emissive_color_rgba);
  io.flag(m.is_emitting_light(), &OvGcMaterial::set_emitting_light_state);
  io.real(m.get_shininess(), &OvGcMaterial::set_shininess);
  io.real(m.get_transparency(), &OvGcMaterial::set_transparency);
  io.flag(m.is_texture_enabled(), &OvGcMaterial::set_texture_state);
  io.text(m.get_texture_filename(), SetText(&OvGcMaterial::set_texture_filename));
  io.mode(m.get_texture_mode(), &OvGcMaterial::set_texture_mode);
  io.flag(m.is_bumpmap_enabled(), &OvGcMaterial::set_bumpmap_state);
  io.text(m.get_bumpmap_filename(), SetText(&OvGcMaterial::set_bumpmap_filename));
  io.real(m.get_bump_intensity(), &OvGcMaterial::set_bump_intensity);
  io.real(m.get_bump_softness(), &OvGcMaterial::set_bump_softness);
  io.real(m.get_reflection(), &OvGcMaterial::set_reflection);
  io.flag(m.is_reflectionmap_enabled(), &OvGcMaterial::set_reflectionmap_state);
  io.text(m.get_reflectionmap_filename(), SetText(&OvGcMaterial::set_reflectionmap_filename));
  io.flag(m.is_fresnel_reflection_enabled(), &OvGcMaterial::set_fresnel_reflection_state);
  io.real(m.get_refraction(), &OvGcMaterial::set_refraction);
  io.whole(m.get_backface(), &OvGcMaterial::set_backface);
  io.flag(m.is_casting_shadows(), &OvGcMaterial::set_cast_shadow_state);
  io.flag(m.is_receiving_shadows(), &OvGcMaterial::set_receive_shadow_state);
  io.whole(m.get_special_material_id(), &OvGcMaterial::set_special_material_id);
}

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void letter(char c) { out_ += c; }
  void end() { out_ += '\n'; }

  template <class Integer>
  void number(Integer value) {
    char text[24];
    out_ += ' ';
    out_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
  }

  void real(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[16];
    for (int i = 15; i >= 0; --i, bits >>= 4) text[i] = "0123456789abcdef"[bits & 15];
    out_ += ' ';
    out_.append(text, sizeof text);
  }

  void text(std::string_view value) {
    number(value.size());
    out_.append(1, ':').append(value);
  }

  template <class Set>
  void real(double value, Set) {
    real(value);
  }
  template <class Set>
  void flag(bool value, Set) {
    number(value ? 1 : 0);
  }
  template <class Set>
  void whole(unsigned value, Set) {
    number(value);
  }
  template <class Set>
  void mode(OvGcMaterial::texture_mode_type value, Set) {
    number(static_cast<std::int32_t>(value));
  }
  template <class Set>
  void text(const OvString& value, Set) {
    text(value.view());
  }
  template <class Set>
  void color(const OvGcRGBAColor& c, Set) {
    text(c.get_name().view());
    for (double component : {c.r(), c.g(), c.b(), c.a()}) real(component);
  }

 private:
  std::string& out_;
};

/// Reads fields back, each after its blank; once one is missing or malformed, every later
/// read fails too.
class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(text) {}

  bool ok() const { return ok_; }
  bool done() const { return ok_ && rest_.empty(); }
  void target(OvGcRGBAMaterial& m) { to_ = &m; }

  char letter() {
    if (!ok_ || rest_.empty()) return ok_ = false, '\0';
    const char c = rest_[0];
    rest_.remove_prefix(1);
    return c;
  }

  bool end() {
    ok_ = ok_ && !rest_.empty() && rest_[0] == '\n';
    if (ok_) rest_.remove_prefix(1);
    return ok_;
  }

  template <class Integer>
  Integer number(Integer least, Integer most) {
    Integer value{};
    if (!blank()) return value;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
    ok_ = error == std::errc() && end != rest_.data() && value >= least && value <= most;
    rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
    return value;
  }

  double real() {
    std::uint64_t bits = 0;
    if (!blank() || rest_.size() < 16) return ok_ = false, 0.0;
    for (std::size_t i = 0; i < 16; ++i) {
      const char c = rest_[i];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return ok_ = false, 0.0;
      bits = bits << 4 | static_cast<unsigned>(digit);
    }
    rest_.remove_prefix(16);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  std::string_view text() {
    const std::size_t size = number<std::size_t>(0, rest_.size());
    if (!ok_ || rest_.size() < size + 1 || rest_[0] != ':') return ok_ = false, std::string_view();
    const std::string_view value = rest_.substr(1, size);
    rest_.remove_prefix(size + 1);
    return value;
  }

  template <class Set>
  void real(double, Set set) {
    apply(set, real());
  }
  template <class Set>
  void flag(bool, Set set) {
    apply(set, number(0, 1) == 1);
  }
  template <class Set>
  void whole(unsigned, Set set) {
    apply(set, number(0u, ~0u));
  }
  template <class Set>
  void mode(OvGcMaterial::texture_mode_type, Set set) {
    apply(set, static_cast<OvGcMaterial::texture_mode_type>(number(INT32_MIN, INT32_MAX)));
  }
  template <class Set>
  void text(const OvString&, Set set) {
    apply(set, OvString(text()));
  }
  template <class Set>
  void color(const OvGcRGBAColor&, Set set) {
    OvGcRGBAColor c;
    c.set_name(OvString(text()));
    const double r = real(), g = real(), b = real(), a = real();
    c.set_rgba(r, g, b, a);
    apply(set, c);
  }

 private:
  bool blank() {
    ok_ = ok_ && !rest_.empty() && rest_[0] == ' ';
    if (ok_) rest_.remove_prefix(1);
    return ok_;
  }

  template <class Set, class Value>
  void apply(Set set, const Value& value) {
    if (ok_) (to_->*set)(value);
  }

  std::string_view rest_;
  bool ok_ = true;
  OvGcRGBAMaterial* to_ = nullptr;
};

}  // namespace

void encode(std::string& out, const OvGcAssetDiagnostic& d) {
  Writer w(out);
  w.letter('D');
  w.number(static_cast<int>(d.kind));
  w.number(static_cast<int>(d.cause));
  w.number(d.material);
  w.text(d.name);
  w.text(d.message);
  w.end();
}

void encode(std::string& out, const OvGcRGBAMaterial& material) {
  Writer w(out);
  w.letter('M');
  material_fields(w, material);
  w.end();
}

void encode_end(std::string& out, bool read) {
  Writer w(out);
  w.letter('E');
  w.number(read ? 1 : 0);
  w.end();
}

bool decode(std::string_view text, Answer& answer) {
  Reader r(text);
  for (;;) {
    const char letter = r.letter();
    if (letter == 'D') {
      const auto kind = static_cast<OvGcAssetDiagnostic::Kind>(
          r.number<int>(OvGcAssetDiagnostic::WARNING, OvGcAssetDiagnostic::ERROR));
      const auto cause = static_cast<OvGcAssetDiagnostic::Cause>(
          r.number<int>(OvGcAssetDiagnostic::NONE, OvGcAssetDiagnostic::OUT_OF_MEMORY));
      const long material = r.number<long>(-1, LONG_MAX);
      const std::string_view name = r.text(), message = r.text();
      if (!r.end()) return false;
      answer.diagnostics.push_back(
          {kind, material, std::string(name), std::string(message), cause});
    } else if (letter == 'M') {
      OvGcRGBAMaterial m;
      r.target(m);
      material_fields(r, m);
      if (!r.end()) return false;
      answer.materials.push_back(m);
    } else if (letter == 'E') {
      answer.read = r.number(0, 1) == 1;
      const bool lost = std::any_of(
          answer.diagnostics.begin(), answer.diagnostics.end(),
          [](const OvGcAssetDiagnostic& d) { return d.kind == OvGcAssetDiagnostic::ERROR; });
      return r.end() && r.done() && lost != answer.read &&
             (answer.read || answer.materials.empty());
    } else {
      return false;
    }
  }
}

}  // namespace ovgc::asset
