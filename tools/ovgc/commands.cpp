// The table of the program's commands: the dispatcher, the help and the commands whose
// library was not built all read it.

#include "command.h"

namespace tool {

extern const Command kConvert, kCompare, kDump, kMtl;

namespace {

/// A command whose library was not built: it says so, with what to install.
constexpr Command not_built(const char* name, const char* missing) {
  return {name, nullptr, nullptr, nullptr, nullptr, 0, nullptr, missing};
}

}  // namespace

#ifdef OVGC_HAVE_ASSETS
extern const Command kMaterials;
#else
const Command kMaterials = not_built("materials", "Assimp was not found (Debian: libassimp-dev)");
#endif

#ifdef OVGC_HAVE_PREVIEW
extern const Command kPreview, kSwatch;
#else
constexpr const char* kNoPreview = "Cairo or stb was not found (Debian: libcairo2-dev libstb-dev)";
const Command kPreview = not_built("preview", kNoPreview);
const Command kSwatch = not_built("swatch", kNoPreview);
#endif

const std::vector<const Command*>& commands() {
  static const std::vector<const Command*> all = {&kConvert,   &kCompare, &kDump,  &kMtl,
                                                  &kMaterials, &kPreview, &kSwatch};
  return all;
}

}  // namespace tool
