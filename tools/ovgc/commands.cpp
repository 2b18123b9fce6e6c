// The table of the program's commands: the dispatcher, the help and the commands whose
// library was not built all read it.

#include "command.h"

namespace tool {

extern const Command kConvert, kCompare, kDeltaE, kMix, kContrast, kDump, kMtl;

#ifdef OVGC_HAVE_ASSETS
extern const Command kMaterials;
#else
const Command kMaterials("materials", "Assimp was not found (Debian: libassimp-dev)");
#endif

#ifdef OVGC_HAVE_PREVIEW
extern const Command kPreview, kSwatch;
#else
constexpr const char* kNoPreview = "Cairo or stb was not found (Debian: libcairo2-dev libstb-dev)";
const Command kPreview("preview", kNoPreview);
const Command kSwatch("swatch", kNoPreview);
#endif

const std::vector<const Command*>& commands() {
  static const std::vector<const Command*> all = {&kConvert,  &kCompare, &kDeltaE, &kMix,
                                                  &kContrast, &kDump,    &kMtl,    &kMaterials,
                                                  &kPreview,  &kSwatch};
  return all;
}

}  // namespace tool
