// The materials of any file that the materials and preview commands read: in the
// program's module (see materialfiles.h).

#include "materialfiles.h"

#include <utility>

#include "listing.h"
#include "ovgctext.h"

namespace tool {

namespace {

/// Keeps a material in the asset's list, whose materials are of either model or, in an
/// asset library that reads only classic ones, their classic views.
[[maybe_unused]] void keep(std::vector<OvGcAnyMaterial>& into, OvGcAnyMaterial& m) {
  into.push_back(std::move(m));
}
[[maybe_unused]] void keep(std::vector<OvGcRGBAMaterial>& into, const OvGcAnyMaterial& m) {
  into.push_back(m.as_classic(models().rule));
}

}  // namespace

Outcome read_materials(const std::string& path, std::vector<OvGcAnyMaterial>& materials,
                       std::size_t most, const ImportLimits& limits) {
  AssetContents asset;
  Outcome read = read_materials(path, asset, most, limits, {});
  materials.clear();
  for (auto& m : asset.materials) materials.emplace_back(std::move(m));
  return read;
}

Outcome read_materials(const std::string& path, AssetContents& asset, std::size_t most,
                       [[maybe_unused]] const ImportLimits& limits,
                       [[maybe_unused]] const AssetOptions& options) {
  if (path == "-" || ovgc::text::same_letters(ovgc::text::extension(path), "mtl")) {
    std::vector<OvGcAnyMaterial> read;
    Outcome outcome = read_mtl(path, read, most);
    asset.materials.clear();
    for (OvGcAnyMaterial& m : read) keep(asset.materials, m);
    return outcome;
  }
#ifdef OVGC_HAVE_ASSETS
  return read_asset(path, asset, limits, options);
#else
  return bad_input("'" + path + "' is not a .mtl file, and this ovgc reads no other assets");
#endif
}

}  // namespace tool
