// The assets that the materials and preview commands read: in the program's module, with
// the asset library (see materialfiles.h).

#include "materialfiles.h"

#include <algorithm>

#include "output.h"

namespace tool {

Outcome read_asset(const std::string& path, OvGcAssetContents& asset,
                   const OvGcImportLimits& limits, const OvGcAssetOptions& options) {
  Status worst = DONE;
  Diagnostics said(path);
  const bool read = OvGcAsset_read_isolated(
      path, asset,
      [&](const OvGcAssetDiagnostic& d) {
        if (d.cause == OvGcAssetDiagnostic::UNREADABLE) {
          said.say(d, d.message);
        } else {
          const std::string where =
              d.material >= 0 ? material_place(path, d.material, d.name) : path;
          said.say(d, where + (d.kind == OvGcAssetDiagnostic::ERROR ? ": error: " : ": warning: ") +
                          d.message);
        }
        worst = std::max(worst, status_of(d));
      },
      limits, options);
  said.finish();
  return {read || worst ? worst : BAD_INPUT, {}};
}

}  // namespace tool
