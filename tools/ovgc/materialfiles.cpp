#include "materialfiles.h"

#include <cerrno>
#include <fstream>
#include <iostream>

#include <ovgcmaterialdiff.h>

#include "output.h"
#include "ovgcfile.h"

namespace tool {

Status status_of(const OvGcDiagnostic& diagnostic) {
  if (diagnostic.kind != OvGcDiagnostic::ERROR) return DONE;
  switch (diagnostic.cause) {
    case OvGcDiagnostic::UNREADABLE:
      return IO_FAILURE;
    case OvGcDiagnostic::OUT_OF_MEMORY:
      return OUT_OF_MEMORY;
    default:
      return BAD_INPUT;
  }
}

std::string material_place(const std::string& path, long index, std::string_view name) {
  std::string where = path;
  where.append(": material ").append(std::to_string(index)).append(" '").append(name).append("'");
  return where;
}

Outcome read_mtl_each(const std::string& path, const OvGcMtlSink& take) {
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) return io_failure("cannot open '" + path + "'", errno);
  }
  const std::string source = path == "-" ? "<stdin>" : path;
  Status worst = DONE;
  const bool whole =
      OvGcMtl_read_each(path == "-" ? std::cin : file, take, [&](const OvGcMtlDiagnostic& d) {
        worst = std::max(worst, status_of(d));
        say(source + ":" + std::to_string(d.line) + ": " +
            (d.kind == OvGcMtlDiagnostic::ERROR ? "error: " : "warning: ") + d.message);
      });
  return {whole ? worst : IO_FAILURE, {}};
}

Outcome read_mtl(const std::string& path, std::vector<OvGcRGBAMaterial>& materials,
                 std::size_t most) {
  std::size_t seen = 0;
  Outcome read = read_mtl_each(path, [&](const OvGcRGBAMaterial& m) {
    if (++seen <= most) materials.push_back(m);
  });
  if (read.status == IO_FAILURE || seen <= most) return read;
  materials.clear();
  return bad_input("'" + path + "' holds " + std::to_string(seen) +
                   " materials; a sheet of tiles this size holds " + std::to_string(most));
}

#ifdef OVGC_HAVE_ASSETS
Outcome read_asset(const std::string& path, std::vector<OvGcRGBAMaterial>& materials,
                   const OvGcImportLimits& limits) {
  OvGcAssetContents asset;
  Outcome read = read_asset(path, asset, limits, {});
  materials = std::move(asset.materials);
  return read;
}

Outcome read_asset(const std::string& path, OvGcAssetContents& asset,
                   const OvGcImportLimits& limits, const OvGcAssetOptions& options) {
  Status worst = DONE;
  const bool read = OvGcAsset_read_isolated(
      path, asset,
      [&path, &worst](const OvGcAssetDiagnostic& d) {
        if (d.cause == OvGcAssetDiagnostic::UNREADABLE) {
          say(d.message);
        } else {
          const std::string where =
              d.material >= 0 ? material_place(path, d.material, d.name) : path;
          say(where + (d.kind == OvGcAssetDiagnostic::ERROR ? ": error: " : ": warning: ") +
              d.message);
        }
        worst = std::max(worst, status_of(d));
      },
      limits, options);
  return {read || worst ? worst : BAD_INPUT, {}};
}
#endif

Outcome refuse_input_as_output(const char* option, const std::string& out,
                               const std::vector<std::pair<std::string, std::string>>& inputs) {
  for (const auto& [file, what] : inputs)
    if (ovgc::file::same_file(out, file)) {
      std::string message = std::string(option) + ": '" + out + "' is also ";
      return bad_input(message += what + "; give the output another name");
    }
  return {};
}

bool write_material(const OvGcRGBAMaterial& material, bool as_mtl, OvJournal& journal, int level) {
  if (as_mtl)
    OvGcMtl_write(std::cout, material,
                  [](const OvGcMtlDiagnostic& d) { say("warning: " + d.message); });
  else
    material.debug(journal, static_cast<OvDebug>(level), false, 0);
  return static_cast<bool>(std::cout);
}

Outcome diff(const std::vector<OvGcRGBAMaterial>& a, const std::vector<OvGcRGBAMaterial>& b,
             const std::string& a_name, const std::string& b_name, double tolerance) {
  bool differ = a.size() != b.size();
  if (differ && !write_line(a_name + " has " + std::to_string(a.size()) + " materials, " + b_name +
                            " " + std::to_string(b.size())))
    return output_failure();
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    std::string fields;
    OvGc_material_differences(a[i], b[i], tolerance, [&fields](const char* label) {
      fields.append(fields.empty() ? "" : ", ").append(label);
    });
    if (fields.empty()) continue;
    differ = true;
    std::string line = "material " + std::to_string(i);
    line.append(" '").append(escaped(a[i].get_name().view())).append("': ").append(fields);
    if (!write_line(line)) return output_failure();
  }
  return {differ ? UNEQUAL : DONE, {}};
}

}  // namespace tool
