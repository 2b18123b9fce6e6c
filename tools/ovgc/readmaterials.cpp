// The materials of any file that the materials and preview commands read: in the
// program's module (see materialfiles.h).

#include "materialfiles.h"
#include "ovgctext.h"

namespace tool {

Outcome read_materials(const std::string& path, std::vector<OvGcRGBAMaterial>& materials,
                       std::size_t most, [[maybe_unused]] const ImportLimits& limits) {
  if (path == "-" || ovgc::text::same_letters(ovgc::text::extension(path), "mtl"))
    return read_mtl(path, materials, most);
#ifdef OVGC_HAVE_ASSETS
  return read_asset(path, materials, limits);
#else
  return bad_input("'" + path + "' is not a .mtl file, and this ovgc reads no other assets");
#endif
}

}  // namespace tool
