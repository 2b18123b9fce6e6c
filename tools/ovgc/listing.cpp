/*
 * Renders one material as a block of text or as a JSON object. Both ways take their maps from
 * textures_of(), which gathers those that are on and looks up each file. The text shows each model
 * in its own terms, while the JSON always carries the classic fields, converted where needed, and
 * names the model beside them. The conversion rule and the maker of the glTF object are
 * program-wide settings behind models() and gltf_json(), so they must be set before the first
 * material that depends on them is listed.
 */
#include "listing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <optional>

#include <ovgcnotation.h>

#include "output.h"
#include "ovgctexturefind.h"

namespace tool {
namespace {

/// How a texture was found, in the listing's and the JSON's words.
const char* how_found(ovgc::texture::How how) {
  // There is no default case, so that a compiler can warn when a new way of finding is not given
  // its words here.
  switch (how) {
    case ovgc::texture::How::AS_WRITTEN:
      return "as written";
    case ovgc::texture::How::BESIDE:
      return "beside";
    case ovgc::texture::How::IN_FOLDER:
      return "in a textures or maps folder";
    case ovgc::texture::How::ABOVE:
      return "in a folder above";
    case ovgc::texture::How::ANY_CASE:
      return "in another case";
    case ovgc::texture::How::MISSING:
      break;
  }
  return "";
}

// A folder can exist and be readable too, hence the test for a regular file. stat() follows
// symbolic links, so a link to a regular file passes.
bool readable_file(const std::string& path) {
  struct stat status;
  return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), R_OK) == 0;
}

// A colour's label and its getter. The label is also the key of the colour in the JSON object, so
// rewording it for the text changes the JSON as well.
struct ColorRow {
  const char* label;
  const OvGcRGBAColor& (OvGcRGBAMaterial::*get)() const;
};
constexpr ColorRow kColors[] = {{"diffuse", &OvGcRGBAMaterial::get_diffuse_color_rgba},
                                {"ambient", &OvGcRGBAMaterial::get_ambient_color_rgba},
                                {"specular", &OvGcRGBAMaterial::get_specular_color_rgba},
                                {"emissive", &OvGcRGBAMaterial::get_emissive_color_rgba}};

/// "LABEL" padded to the listing's column: the classic material's, or the wider one of the
/// physically based material's names.
std::string label(const char* text, std::size_t column = 15) {
  std::string line = "  ";
  // "shininess" in a column of 15 gets six blanks after its nine letters, so with the indent its
  // value starts after 17 characters. A text that fills the column or overruns it still gets one
  // blank, which keeps it apart from the value.
  const std::size_t width = std::string_view(text).size();
  line.append(text).append(width < column ? column - width : 1, ' ');
  return line;
}
constexpr std::size_t kPbrColumn = 31;

const char* alpha_mode_name(OvGcPBRMaterial::alpha_mode_type mode) {
  switch (mode) {
    case OvGcPBRMaterial::MASK:
      return "MASK";
    case OvGcPBRMaterial::BLEND:
      return "BLEND";
    default:
      return "OPAQUE";
  }
}

/// The classic material's lines between its name and its maps.
void classic_lines(const OvGcRGBAMaterial& m, std::string& block) {
  for (const ColorRow& row : kColors) {
    const OvGcRGBAColor& c = (m.*row.get)();
    block.append(label(row.label)).append(hex_of(c)).append(" ");
    for (double v : {c.r(), c.g(), c.b()}) block.append(" ").append(readable(v));
    // Negated rather than written as != so the intent is plain: whatever is not exactly 1, NaN
    // included, is shown.
    if (!(c.a() == 1.0)) block.append("  alpha ").append(readable(c.a()));
    block += '\n';
  }
  block.append(label("shininess")).append(readable(m.get_shininess()));
  block.append("  transparency ").append(readable(m.get_transparency()));
  block.append("  refraction ").append(readable(m.get_refraction())).append("\n");
}

/// The physically based material's lines between its name and its textures: each factor
/// of the core material and of the extensions that are on (the alpha cutoff where the alpha
/// mode is MASK), the alpha mode and the extensions.
void pbr_lines(const OvGcPBRMaterial& m, std::string& block) {
  using P = OvGcPBRMaterial;
  // The list ends with FACTOR_COUNT. A colour is listed once, by its first component, and the loop
  // over k reads the others from the indices that follow.
  for (const P::Factor* f = P::factors(); *f != P::FACTOR_COUNT; ++f) {
    const P::FactorInfo& info = P::factor_info(*f);
    // A negative extension number marks a factor of the core material, which is shown whatever
    // extensions are on.
    if (info.extension >= 0 && !m.has_extension(static_cast<P::Extension>(info.extension)))
      continue;
    if (*f == P::ALPHA_CUTOFF && m.get_alpha_mode() != P::MASK) continue;
    block.append(label(info.name, kPbrColumn));
    if (info.components > 1) block.append(hex_of(m, *f)).append(" ");
    for (int k = 0; k < info.components; ++k)
      block.append(info.components > 1 ? " " : "").append(readable(m.get(*f + k)));
    block += '\n';
  }
  block.append(label("alpha mode", kPbrColumn)).append(alpha_mode_name(m.get_alpha_mode()));
  if (m.is_double_sided()) block.append("  double-sided");
  block += '\n';
  std::string extensions;
  for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
    if (m.has_extension(static_cast<P::Extension>(e)))
      extensions.append(extensions.empty() ? "" : ", ")
          .append(P::extension_name(static_cast<P::Extension>(e)));
  if (!extensions.empty())
    block.append(label("extensions", kPbrColumn)).append(extensions).append("\n");
}

/// The scale that a texture's line shows: a bump map's intensity, a physically based
/// texture's scale or strength away from 1; false for none.
bool texture_scale(const OvGcAnyMaterial& any, const Texture& t, const char*& key, double& value) {
  // key can be set although the result is false. A physically based texture that has a scale of
  // exactly 1 sets both key and value, which json_material() uses to write the 1 that the text
  // leaves out. For a classic material key is always "intensity", even for a map other than the
  // bump map, so there only the result tells whether it applies.
  if (const OvGcPBRMaterial* m = any.pbr()) {
    for (std::uint32_t i = 0; i < OvGcPBRMaterial::TEXTURE_COUNT; ++i) {
      const auto texture = static_cast<OvGcPBRMaterial::Texture>(i);
      const OvGcPBRMaterial::TextureInfo& info = OvGcPBRMaterial::texture_info(texture);
      if (info.name != std::string_view(t.map) || !info.scale) continue;
      key = info.scale;
      value = m->texture(texture).scale;
      return !(value == 1.0);
    }
    return false;
  }
  key = "intensity";
  value = any.classic()->get_bump_intensity();
  return t.map == std::string_view("bump map");
}

}  // namespace

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // "maps/a.mtl" gives "maps/" and "/a.mtl" gives "/". The slash is kept so that a file name can
  // be appended as it is.
  return path == "-" || slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::vector<Texture> textures_of(const OvGcAnyMaterial& any, const std::string& directory,
                                 const std::vector<std::string>& held) {
  struct Map {
    const char* map;
    std::string file;
  };
  std::vector<Map> maps;
  if (const OvGcPBRMaterial* p = any.pbr()) {
    for (std::uint32_t t = 0; t < OvGcPBRMaterial::TEXTURE_COUNT; ++t) {
      const OvGcTextureRef& texture = p->texture(static_cast<OvGcPBRMaterial::Texture>(t));
      // A physically based texture has no switch of its own here: it is on when its reference is
      // not empty.
      if (!texture.empty()) maps.push_back({OvGcPBRMaterial::texture_info(t).name, texture.uri});
    }
  } else {
    const OvGcRGBAMaterial& m = *any.classic();
    const struct {
      const char* map;
      bool on;
      const OvString& file;
    } classic[] = {
        {"texture", m.is_texture_enabled(), m.get_texture_filename()},
        {"bump map", m.is_bumpmap_enabled(), m.get_bumpmap_filename()},
        {"reflection map", m.is_reflectionmap_enabled(), m.get_reflectionmap_filename()}};
    // The classic maps go by their switches alone, so one that is on with an empty file name is
    // still listed.
    for (const auto& map : classic)
      if (map.on) maps.push_back({map.map, std::string(map.file.view())});
  }
  std::vector<Texture> textures;
  for (Map& map : maps) {
    // Held names are matched exactly and before any lookup, so a file on disk with the same name
    // does not take the place of the held image.
    if (std::find(held.begin(), held.end(), map.file) != held.end()) {
      textures.push_back({map.map, map.file, map.file, true, kHeld});
      continue;
    }
    ovgc::texture::Found where = ovgc::texture::find(directory, map.file);
    // The path found is tested again, because something may be there that is no regular file or
    // cannot be read. Such a texture counts as missing and gets an empty how, even though the
    // lookup had an answer. This must also stand before the path is moved away below.
    const bool found = where.how != ovgc::texture::How::MISSING && readable_file(where.path);
    textures.push_back({map.map, std::move(map.file), std::move(where.path), found,
                        found ? how_found(where.how) : ""});
  }
  return textures;
}

std::string hex_of(const OvGcColorValue& linear) {
  // Hex digits are by custom sRGB encoded, so the linear value is converted first: a linear 0.5
  // encodes to about 0.735.
  return OvGc_format_value(OvGc_to_space(linear, OvGcSpace::SRGB), OvGcNotation::HEX);
}

std::string hex_of(const OvGcColor& color) { return hex_of(OvGc_material_color(color)); }

std::string hex_of(const OvGcPBRMaterial& m, std::uint32_t f) {
  // f must be the first component of its factor. The fourth is read only when the factor has one,
  // since f + 3 would otherwise lie outside it; a colour of three components counts as opaque.
  const bool alpha = OvGcPBRMaterial::factor_info(f).components > 3;
  return hex_of(OvGcColorValue{
      OvGcSpace::SRGB_LINEAR, {m.get(f), m.get(f + 1), m.get(f + 2)}, alpha ? m.get(f + 3) : 1.0});
}

Models& models() {
  // Made on the first call, so the default rule is looked up then and not during the start of the
  // program. Callers get a reference, and a change made through it holds for all later
  // conversions.
  static Models chosen;
  return chosen;
}

GltfJson& gltf_json() {
  static GltfJson make = nullptr;
  return make;
}

bool list_material(const OvGcAnyMaterial& any, long index, const std::string& directory,
                   const std::vector<std::string>& held) {
  const std::string_view name = any.get().get_name().view();
  // The whole block is gathered in one string and written by a single call, so one result tells
  // whether the output failed.
  std::string block = "material " + std::to_string(index) + " '" + escaped(name) + "'";
  if (const OvGcPBRMaterial* p = any.pbr()) {
    block.append(" (physically based)\n");
    pbr_lines(*p, block);
  } else {
    block += '\n';
    classic_lines(*any.classic(), block);
  }
  // Must match the column that pbr_lines() or classic_lines() used above, or the map lines would
  // not align with the rest of the block.
  const std::size_t column = any.pbr() ? kPbrColumn : 15;
  for (const Texture& t : textures_of(any, directory, held)) {
    block.append(label(t.map, column)).append(escaped(t.file));
    const char* key = nullptr;
    double scale = 0;
    if (texture_scale(any, t, key, scale))
      block.append("  (").append(key).append(" ").append(readable(scale)).append(")");
    // Comparing pointers is enough here, because textures_of() stores kHeld itself. The words of
    // how_found() are literals of their own, whose addresses prove nothing, so "as written" is
    // compared as text below.
    if (t.how == kHeld)
      block.append("  ").append(kHeld);
    else if (!t.found)
      block.append("  missing: ").append(escaped(t.path));
    else if (t.how == std::string_view("as written"))
      block.append("  found: ").append(escaped(t.path));
    else
      block.append("  found by fallback (").append(t.how).append("): ").append(escaped(t.path));
    block += '\n';
  }
  return write_line(block);
}

void json_color(Json& json, const OvGcRGBAColor& c) {
  json.object().key("hex").text(hex_of(c)).key("rgba").row();
  for (double v : {c.r(), c.g(), c.b(), c.a()}) json.number(v);
  // The first end() closes the row of numbers, the second the object around it.
  json.end().end();
}

void json_material(Json& json, const OvGcAnyMaterial& any, long index, const std::string& directory,
                   const std::vector<std::string>& held) {
  // Holds the converted material for the whole function, since classic then points into it. It
  // stays empty for a classic material, which is read in place without a copy.
  std::optional<OvGcRGBAMaterial> view;
  const OvGcRGBAMaterial* classic = any.classic();
  if (!classic) classic = &view.emplace(any.as_classic(models().rule));
  const OvGcRGBAMaterial& m = *classic;
  json.object().key("index").integer(index).key("name").text(m.get_name().view());
  json.key("model").text(any.pbr() ? "physically based" : "classic");
  for (const ColorRow& row : kColors) json_color(json.key(row.label), (m.*row.get)());
  json.key("shininess").number(m.get_shininess());
  json.key("transparency").number(m.get_transparency());
  json.key("refraction").number(m.get_refraction());
  json.key("emitting_light").boolean(m.is_emitting_light());
  json.key("fresnel_reflection").boolean(m.is_fresnel_reflection_enabled());
  json.key("textures").array();
  for (const Texture& t : textures_of(any, directory, held)) {
    json.object().key("map").text(t.map).key("file").text(t.file);
    const char* key = nullptr;
    double scale = 0;
    // texture_scale() must run first, as it sets the key that the second half tests. A physically
    // based texture with a scale thus always shows it, even at 1, while a classic map shows only
    // the bump map's intensity.
    if (texture_scale(any, t, key, scale) || (key && any.pbr())) json.key(key).number(scale);
    json.key("path").text(t.path).key("found").boolean(t.found);
    if (t.found) json.key("found_by").text(t.how);
    json.end();
  }
  json.end();
  // The maker returns finished JSON, so it goes in through raw(); text() would quote it. A classic
  // material is first converted by the same rule as the classic view above, only in the other
  // direction.
  if (const GltfJson make = gltf_json())
    json.key("gltf").raw(any.pbr() ? make(any) : make(any.as_pbr(models().rule)));
  json.end();
}

}  // namespace tool
