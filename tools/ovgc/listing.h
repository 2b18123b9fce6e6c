#ifndef OVGC_TOOL_LISTING_H
#define OVGC_TOOL_LISTING_H

// What the mtl and materials commands show of a material: a compact block a person reads,
// or its JSON object for a script.

#include <string>
#include <vector>

#include <ovgcpbrmaterial.h>
#include <ovgcrgbamaterial_i.h>

#include "json.h"

namespace tool {

/// One texture map that is on, and the file it is read from.
struct Texture {
  /// "texture", "bump map" or "reflection map"; a physically based material's texture by
  /// its name ("base_color_texture")
  const char* map;
  std::string file;  ///< as the material names it
  /// Where a preview reads it: the file the one texture lookup (ovgctexturefind.h) finds
  /// from the listed file's folder, or where it looked first; for an image the listed file
  /// holds, its name.
  std::string path;
  bool found;       ///< a readable file is there, or the listed file holds the image
  const char* how;  ///< how it was found (kHeld, or a name of ovgc::texture::How); "" if not
};

/// How a texture is found when the listed file holds its image.
inline constexpr const char* kHeld = "held by the file";

/// The maps of `material` that are on (a physically based material's textures that name a
/// file), with the file each is read from when the material comes from a file in
/// `directory` (empty: the current one, or "dir/") that holds the images named `held`.
std::vector<Texture> textures_of(const OvGcAnyMaterial& material, const std::string& directory,
                                 const std::vector<std::string>& held = {});

/// The directory of `path` with its slash ("dir/"), where its textures are looked up;
/// empty for a bare name and for standard input.
std::string directory_of(const std::string& path);

/// A material's colour, linear (OvGc_material_color), as its sRGB encoding #rrggbb
/// (#rrggbbaa when it is not opaque), without its name.
std::string hex_of(const OvGcColorValue& linear);
std::string hex_of(const OvGcColor& color);
/// The colour factor that starts at `f` (three components, or four with alpha).
std::string hex_of(const OvGcPBRMaterial& m, std::uint32_t f);

/// How the program converts between the two models and reads the colours of material
/// files: --rule and --mtl-colors.
struct Models {
  const OvGcPBRRule* rule = OvGc_pbr_rule(nullptr);
  bool srgb_files = false;  ///< the colours of material files are sRGB encoded
};
/// The program's one choice, set from the command line.
Models& models();

/// Writes material `index` as a block of lines: its name, its colours as hex and as
/// numbers, shininess, transparency and refraction (a physically based material: its
/// factors, alpha mode and extensions), and each map with whether its file was found; a
/// blank line ends it. False when standard output has failed.
bool list_material(const OvGcAnyMaterial& material, long index, const std::string& directory,
                   const std::vector<std::string>& held = {});

/// Writes a colour as {"hex": ..., "rgba": [r, g, b, a]}.
void json_color(Json& json, const OvGcRGBAColor& color);

/// Makes a material's "gltf" object: glTF's material object on one line of JSON, as the
/// glTF writer of the asset library makes it. The module sets it when it is loaded (the
/// program does not link that library), which the JSON listing asks for; null where the
/// module cannot be loaded or has no such writer, and the object is then left out.
using GltfJson = std::string (*)(const OvGcAnyMaterial& material);
GltfJson& gltf_json();

/// Writes material `index` as the object docs/json.md describes: for a physically based
/// material, the classic view by the rule of models().
void json_material(Json& json, const OvGcAnyMaterial& material, long index,
                   const std::string& directory, const std::vector<std::string>& held = {});

}  // namespace tool

#endif
