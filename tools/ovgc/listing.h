#ifndef OVGC_TOOL_LISTING_H
#define OVGC_TOOL_LISTING_H

// What the mtl and materials commands show of a material: a compact block a person reads,
// or its JSON object for a script.

#include <string>
#include <vector>

#include <ovgcrgbamaterial_i.h>

#include "json.h"

namespace tool {

/// One texture map that is on, and the file it is read from.
struct Texture {
  const char* map;   ///< "texture", "bump map" or "reflection map"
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

/// The maps of `material` that are on, with the file each is read from when the material
/// comes from a file in `directory` (empty: the current one, or "dir/") that holds the
/// images named `held`.
std::vector<Texture> textures_of(const OvGcRGBAMaterial& material, const std::string& directory,
                                 const std::vector<std::string>& held = {});

/// The directory of `path` with its slash ("dir/"), where its textures are looked up;
/// empty for a bare name and for standard input.
std::string directory_of(const std::string& path);

/// The colour as #rrggbb (#rrggbbaa when it is not opaque), without its name.
std::string hex_of(const OvGcColor& color);

/// Writes material `index` as a block of lines: its name, its colours as hex and as
/// numbers, shininess, transparency and refraction, and each map with whether its file was
/// found; a blank line ends it. False when standard output has failed.
bool list_material(const OvGcRGBAMaterial& material, long index, const std::string& directory,
                   const std::vector<std::string>& held = {});

/// Writes a colour as {"hex": ..., "rgba": [r, g, b, a]}.
void json_color(Json& json, const OvGcRGBAColor& color);

/// Writes material `index` as the object docs/json.md describes; `gltf`, where not empty,
/// is its glTF object's JSON text.
void json_material(Json& json, const OvGcRGBAMaterial& material, long index,
                   const std::string& directory, const std::vector<std::string>& held = {},
                   const std::string& gltf = {});

}  // namespace tool

#endif
