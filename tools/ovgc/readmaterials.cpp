// The materials of any file that the materials and preview commands read: in the
// program's module (see materialfiles.h).

#include "materialfiles.h"

#include <utility>

#include "ovgctext.h"

namespace tool {

Outcome read_materials(const std::string& path, std::vector<OvGcRGBAMaterial>& materials,
                       std::size_t most, const ImportLimits& limits) {
  AssetContents asset;
  Outcome read = read_materials(path, asset, most, limits, {});
  materials.clear();
  for (const OvGcAnyMaterial& m : asset.materials) materials.push_back(m.as_classic());
  return read;
}

Outcome read_materials(const std::string& path, AssetContents& asset, std::size_t most,
                       [[maybe_unused]] const ImportLimits& limits,
                       [[maybe_unused]] const AssetOptions& options) {
  if (path == "-" || ovgc::text::same_letters(ovgc::text::extension(path), "mtl")) {
    std::vector<OvGcRGBAMaterial> classic;
    Outcome read = read_mtl(path, classic, most);
    asset.materials.clear();
    for (OvGcRGBAMaterial& m : classic) asset.materials.emplace_back(std::move(m));
    return read;
  }
#ifdef OVGC_HAVE_ASSETS
  return read_asset(path, asset, limits, options);
#else
  return bad_input("'" + path + "' is not a .mtl file, and this ovgc reads no other assets");
#endif
}

}  // namespace tool
