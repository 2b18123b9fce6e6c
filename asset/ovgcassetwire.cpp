// The importer's answer. Each line is a letter and its fields, each field after one blank:
// "D" kind cause material name message for a diagnostic, "M" and every field of a classic
// material in the order of the material's field table, "P" for a physically based one its
// name, alpha mode, double-sidedness, extensions, every factor and every texture in the
// order of its tables (a texture: uri, media type, texture coordinates, scale, the four
// sampler codes, whether it has a transform and the transform's six numbers and
// coordinates), "I" name format bytes for an image the asset
// holds, "E" and whether the file was read. A number
// is written in decimal, a double as the 16 hexadecimal digits of its bits (exact, NaN
// included), a text as its length, ':' and its bytes, so any byte can be in it, a colour as
// its name and its four components.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

#include "ovgcassetimpl.h"
#include "ovgcmaterialfields.h"

namespace ovgc::asset {
namespace {

using namespace ovgc::material;

/// The fields of a material, in the table's order, for the writer and the reader alike.
template <class Io, class Material>
void material_fields(Io& io, Material& m) {
  ovgc::material::for_each([&](const auto& field) { io.field(field, m); });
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

  void put(bool value) { number(value ? 1 : 0); }
  void put(int value) { number(value); }
  void put(const std::string& value) { text(value); }
  void put(unsigned value) { number(value); }
  void put(OvGcMaterial::texture_mode_type value) { number(static_cast<std::int32_t>(value)); }
  void put(double value) { real(value); }
  void put(const OvString& value) { text(value.view()); }

  template <class T>
  void field(const Field<T>& f, const OvGcRGBAMaterial& m) {
    put((m.*f.get)());
  }
  void field(const ColorField& f, const OvGcRGBAMaterial& m) {
    const OvGcRGBAColor& c = (m.*f.get_rgba)();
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

  template <class T>
  void field(const Field<T>& f, OvGcRGBAMaterial& m) {
    T value{};
    take(value);
    if (ok_) (m.*f.set)(value);
  }
  void field(const ColorField& f, OvGcRGBAMaterial& m) {
    OvGcRGBAColor c;
    c.set_name(OvString(text()));
    const double r = real(), g = real(), b = real(), a = real();
    c.set_rgba(r, g, b, a);
    if (ok_) (m.*f.set_rgba)(c);
  }

  void take(int& value) { value = number(INT_MIN, INT_MAX); }
  void take(std::string& value) { value = std::string(text()); }
  void take(bool& value) { value = number(0, 1) == 1; }
  void take(unsigned& value) { value = number(0u, ~0u); }
  void take(OvGcMaterial::texture_mode_type& value) {
    value = static_cast<OvGcMaterial::texture_mode_type>(number(INT32_MIN, INT32_MAX));
  }
  void take(double& value) { value = real(); }
  void take(OvString& value) { value = OvString(text()); }

 private:
  bool blank() {
    ok_ = ok_ && !rest_.empty() && rest_[0] == ' ';
    if (ok_) rest_.remove_prefix(1);
    return ok_;
  }

  std::string_view rest_;
  bool ok_ = true;
};

/// The fields of a texture, for the writer (`put`) and the reader (`take`) alike.
template <class Each, class Ref>
void texture_fields(Ref& t, Each each) {
  each(t.uri);
  each(t.mime_type);
  each(t.tex_coord);
  each(t.scale);
  each(t.mag_filter);
  each(t.min_filter);
  each(t.wrap_s);
  each(t.wrap_t);
  each(t.has_transform);
  each(t.offset[0]);
  each(t.offset[1]);
  each(t.rotation);
  each(t.transform_scale[0]);
  each(t.transform_scale[1]);
  each(t.transform_tex_coord);
}

using P = OvGcPBRMaterial;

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

void encode(std::string& out, const OvGcAnyMaterial& material) {
  Writer w(out);
  if (const OvGcRGBAMaterial* classic = material.classic()) {
    w.letter('M');
    material_fields(w, *classic);
    return w.end();
  }
  const P& m = *material.pbr();
  w.letter('P');
  w.put(m.get_name());
  w.put(static_cast<int>(m.get_alpha_mode()));
  w.put(m.is_double_sided());
  w.put(static_cast<unsigned>(m.get_extensions()));
  for (std::uint32_t f = 0; f < P::FACTOR_COUNT; ++f) w.put(m.get(f));
  for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t) {
    OvGcTextureRef ref = m.texture(static_cast<P::Texture>(t));
    texture_fields(ref, [&w](const auto& value) { w.put(value); });
  }
  w.end();
}

void encode(std::string& out, const OvGcAssetImage& image) {
  Writer w(out);
  w.letter('I');
  w.text(image.name);
  w.text(image.format);
  w.text(image.bytes);
  w.end();
}

void encode_end(std::string& out, bool read) {
  Writer w(out);
  w.letter('E');
  w.number(read ? 1 : 0);
  w.end();
}

std::string answer(const std::string& path, const OvGcAssetOptions& options) {
  std::string out;
  OvGcAssetContents asset;
  const bool read = OvGcAsset_read(
      path, asset, [&out](const OvGcAssetDiagnostic& d) { encode(out, d); }, options);
  for (const OvGcAnyMaterial& m : asset.materials) encode(out, m);
  for (const OvGcAssetImage& image : asset.images) encode(out, image);
  encode_end(out, read);
  return out;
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
      material_fields(r, m);
      if (!r.end()) return false;
      answer.asset.materials.emplace_back(std::move(m));
    } else if (letter == 'P') {
      P m;
      OvString name;
      int mode = 0;
      bool double_sided = false;
      unsigned extensions = 0;
      r.take(name);
      r.take(mode);
      r.take(double_sided);
      r.take(extensions);
      m.set_name(name);
      if (mode < P::OPAQUE || mode > P::BLEND || extensions >> P::EXTENSION_COUNT) return false;
      m.set_alpha_mode(static_cast<P::alpha_mode_type>(mode));
      m.set_double_sided(double_sided);
      for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
        m.set_extension(static_cast<P::Extension>(e), extensions >> e & 1u);
      for (std::uint32_t f = 0; f < P::FACTOR_COUNT; ++f) {
        double value = 0;
        r.take(value);
        m.set(f, value);
      }
      for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t) {
        OvGcTextureRef ref;
        texture_fields(ref, [&r](auto& value) { r.take(value); });
        m.set_texture(static_cast<P::Texture>(t), ref);
      }
      if (!r.end()) return false;
      answer.asset.materials.emplace_back(std::move(m));
    } else if (letter == 'I') {
      const std::string_view name = r.text(), format = r.text(), bytes = r.text();
      const bool extension = !format.empty() && format.size() <= 8 &&
                             std::all_of(format.begin(), format.end(), [](char c) {
                               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                             });
      if (!r.end() || name.empty() || !extension) return false;
      answer.asset.images.push_back({std::string(name), std::string(format), std::string(bytes)});
    } else if (letter == 'E') {
      answer.read = r.number(0, 1) == 1;
      const bool lost = std::any_of(
          answer.diagnostics.begin(), answer.diagnostics.end(),
          [](const OvGcAssetDiagnostic& d) { return d.kind == OvGcAssetDiagnostic::ERROR; });
      return r.end() && r.done() && lost != answer.read &&
             (answer.read || (answer.asset.materials.empty() && answer.asset.images.empty()));
    } else {
      return false;
    }
  }
}

}  // namespace ovgc::asset
