// The module of the program's commands that need the asset or the preview library: the
// table's entries of those commands find them here (see loaded in command.h).

#include <cstring>

#include "command.h"

// The asset library's maker of a material's glTF object, which the JSON listing of every
// command takes from the module (listing.h).
#if defined(OVGC_HAVE_ASSETS) && __has_include(<ovgcgltf.h>)
#include <ovgcgltf.h>

#include "listing.h"
#define OVGC_MODULE_GLTF_JSON
#endif

namespace tool {

#ifdef OVGC_HAVE_ASSETS
extern const Command kMaterials;
#endif
#ifdef OVGC_HAVE_PREVIEW
extern const Command kPreview, kSwatch;
#endif

}  // namespace tool

/// The module's command called `name`; null where it holds none.
extern "C" __attribute__((visibility("default"))) const tool::Command* ovgc_module_command(
    const char* name) {
#ifdef OVGC_MODULE_GLTF_JSON
  tool::gltf_json() = OvGcGltf_material_json;
#endif
  static const tool::Command* const held[] = {
#ifdef OVGC_HAVE_ASSETS
      &tool::kMaterials,
#endif
#ifdef OVGC_HAVE_PREVIEW
      &tool::kPreview,
      &tool::kSwatch,
#endif
  };
  for (const tool::Command* command : held)
    if (std::strcmp(command->name, name) == 0) return command;
  return nullptr;
}
