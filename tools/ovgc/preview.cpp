// ovgc preview: each material of a file drawn as a lit sphere, on one sheet.

#include <string>
#include <utility>
#include <vector>

#include <ovgcpreview.h>

#include "command.h"
#ifdef OVGC_HAVE_ASSETS
#include "images.h"
#endif
#include "listing.h"
#include "materialfiles.h"
#include "output.h"
#include "sheet.h"

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc preview [--size N] [--all] FILE -o OUT\n"
    "\n"
    "Draws each material of FILE, a Wavefront .mtl file or (where ovgc reads assets) any 3D\n"
    "asset, as a lit sphere N pixels across (128 by default, at most 4096) with its name\n"
    "under it, on one sheet written as PNG, SVG or PDF as OUT's extension says. Texture\n"
    "files are looked up as named from FILE's folder, then by their file name there, in its\n"
    "textures/ or maps/ folder, above it and in any case; images the asset holds are drawn\n"
    "as they are. A material that no mesh uses and that Assimp made up is left out unless\n"
    "--all is given. A texture that cannot be read shows as a magenta and black corner and\n"
    "is reported. Exit status: 2 when FILE holds no materials or a texture could not be\n"
    "shown (the sheet is still written), 3 when a file cannot be read or OUT cannot be\n"
    "written.\n"
    "\n"
    "example: ovgc preview scene.mtl -o scene.png --size 192\n";

/// The options of kSheetOptions, and --all.
const Option kOptions[] = {{"--output", true, "-o"}, {"--size", true}, {"--all", false}};

Outcome run(const Arguments& parsed) {
  std::string out;
  int size = 0;
  if (Outcome refused = parse_sheet(parsed, "preview", out, size); refused.failed()) return refused;
  std::string path;
  if (Outcome refused = one_file(parsed, "preview", path); refused.failed()) return refused;
  AssetOptions options;
  options.all_materials = parsed.has("--all");
  AssetContents asset;
  Outcome read = read_materials(path, asset, most_tiles(size), {}, options);
  std::vector<OvGcRGBAMaterial> materials;
  for (const OvGcAnyMaterial& m : asset.materials) materials.push_back(m.as_classic());
  if (read.status == IO_FAILURE || (read.failed() && materials.empty())) return read;
  if (materials.empty()) return bad_input("'" + path + "' holds no materials");
  Status status = read.status;
  OvGcPreviewScene scene;
  scene.directory = directory_of(path);
#ifdef OVGC_HAVE_ASSETS
  scene.embedded = [&asset](std::string_view name) { return image_bytes(asset, name); };
#endif
  // What the sheet is drawn from is never written over, whatever name it goes by.
  std::vector<std::pair<std::string, std::string>> inputs = {{path, "the file drawn"}};
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const std::string texture = OvGcPreview_texture_path(materials[i], scene);
    if (!texture.empty())
      inputs.emplace_back(
          texture, "the texture of " +
                       material_place(path, static_cast<long>(i), materials[i].get_name().view()));
  }
  if (Outcome refused = refuse_input_as_output(out, inputs); refused.failed()) return refused;
  OvGcSheet sheet;
  if (Outcome refused = open_sheet(sheet, out, materials.size(), size, 1, OvGcSheet::BELOW);
      refused.failed())
    return refused;
  OvGcTextureCache textures;  // a texture that several materials share is read once
  for (std::size_t i = 0; i < materials.size(); ++i) {
    OvGcImage image;
    OvGcDiagnostic problem;
    const std::string name(materials[i].get_name().view());
    if (!OvGcPreview_render_sphere(materials[i], size, image, problem, scene, textures))
      return {status_of(problem), problem.message};
    if (problem.cause != OvGcDiagnostic::NONE) {
      say(material_place(path, static_cast<long>(i), name).append(": ").append(problem.message));
      status = BAD_INPUT;
    }
    if (!sheet.add(image, {name})) return sheet_failure(sheet);
  }
  return sheet.close() ? Outcome{status, {}} : sheet_failure(sheet);
}

}  // namespace

extern const Command kPreview("preview", "draw each material as a lit sphere",
                              "ovgc preview scene.mtl -o scene.png", kUsage, kOptions, run);

}  // namespace tool
