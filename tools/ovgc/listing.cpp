#include "listing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include <ovgcnotation.h>

#include "output.h"
#include "ovgctexturefind.h"

namespace tool {
namespace {

/// How a texture was found, in the listing's and the JSON's words.
const char* how_found(ovgc::texture::How how) {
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

bool readable_file(const std::string& path) {
  struct stat status;
  return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), R_OK) == 0;
}

struct ColorRow {
  const char* label;
  const OvGcRGBAColor& (OvGcRGBAMaterial::*get)() const;
};
constexpr ColorRow kColors[] = {{"diffuse", &OvGcRGBAMaterial::get_diffuse_color_rgba},
                                {"ambient", &OvGcRGBAMaterial::get_ambient_color_rgba},
                                {"specular", &OvGcRGBAMaterial::get_specular_color_rgba},
                                {"emissive", &OvGcRGBAMaterial::get_emissive_color_rgba}};

/// "LABEL" padded to the listing's column.
std::string label(const char* text) {
  std::string line = "  ";
  const std::size_t width = std::string_view(text).size();
  line.append(text).append(width < 15 ? 15 - width : 1, ' ');
  return line;
}

}  // namespace

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return path == "-" || slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::vector<Texture> textures_of(const OvGcRGBAMaterial& m, const std::string& directory,
                                 const std::vector<std::string>& held) {
  const struct {
    const char* map;
    bool on;
    const OvString& file;
  } maps[] = {{"texture", m.is_texture_enabled(), m.get_texture_filename()},
              {"bump map", m.is_bumpmap_enabled(), m.get_bumpmap_filename()},
              {"reflection map", m.is_reflectionmap_enabled(), m.get_reflectionmap_filename()}};
  std::vector<Texture> textures;
  for (const auto& map : maps) {
    if (!map.on) continue;
    const std::string file(map.file.view());
    if (std::find(held.begin(), held.end(), file) != held.end()) {
      textures.push_back({map.map, file, file, true, kHeld});
      continue;
    }
    ovgc::texture::Found where = ovgc::texture::find(directory, file);
    const bool found = where.how != ovgc::texture::How::MISSING && readable_file(where.path);
    textures.push_back(
        {map.map, file, std::move(where.path), found, found ? how_found(where.how) : ""});
  }
  return textures;
}

std::string hex_of(const OvGcColor& color) {
  const std::string hex = OvGc_format_color(color, OvGcNotation::HEX);
  return hex.substr(0, hex.find(' '));
}

bool list_material(const OvGcRGBAMaterial& m, long index, const std::string& directory,
                   const std::vector<std::string>& held) {
  const std::string_view name = m.get_name().view();
  std::string block = "material " + std::to_string(index) + " '" + escaped(name) + "'\n";
  for (const ColorRow& row : kColors) {
    const OvGcRGBAColor& c = (m.*row.get)();
    block.append(label(row.label)).append(hex_of(c)).append(" ");
    for (double v : {c.r(), c.g(), c.b()}) block.append(" ").append(readable(v));
    if (!(c.a() == 1.0)) block.append("  alpha ").append(readable(c.a()));
    block += '\n';
  }
  block.append(label("shininess")).append(readable(m.get_shininess()));
  block.append("  transparency ").append(readable(m.get_transparency()));
  block.append("  refraction ").append(readable(m.get_refraction())).append("\n");
  for (const Texture& t : textures_of(m, directory, held)) {
    block.append(label(t.map)).append(escaped(t.file));
    if (t.map == std::string_view("bump map"))
      block.append("  (intensity ").append(readable(m.get_bump_intensity())).append(")");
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
  json.end().end();
}

void json_material(Json& json, const OvGcRGBAMaterial& m, long index, const std::string& directory,
                   const std::vector<std::string>& held, const std::string& gltf) {
  json.object().key("index").integer(index).key("name").text(m.get_name().view());
  for (const ColorRow& row : kColors) json_color(json.key(row.label), (m.*row.get)());
  json.key("shininess").number(m.get_shininess());
  json.key("transparency").number(m.get_transparency());
  json.key("refraction").number(m.get_refraction());
  json.key("emitting_light").boolean(m.is_emitting_light());
  json.key("fresnel_reflection").boolean(m.is_fresnel_reflection_enabled());
  json.key("textures").array();
  for (const Texture& t : textures_of(m, directory, held)) {
    json.object().key("map").text(t.map).key("file").text(t.file);
    if (t.map == std::string_view("bump map")) json.key("intensity").number(m.get_bump_intensity());
    json.key("path").text(t.path).key("found").boolean(t.found);
    if (t.found) json.key("found_by").text(t.how);
    json.end();
  }
  json.end();
  if (!gltf.empty()) json.key("gltf").raw(gltf);
  json.end();
}

}  // namespace tool
