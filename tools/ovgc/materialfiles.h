#ifndef OVGC_TOOL_MATERIALFILES_H
#define OVGC_TOOL_MATERIALFILES_H

// The material files and assets that the mtl, materials and preview commands read, and
// what they write of them.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <ovgcdiagnostic.h>
#include <ovgcmtl.h>
#include <ovgcrgbamaterial_i.h>

#ifdef OVGC_HAVE_ASSETS
#include <ovgcasset.h>
#endif

#include "command.h"

class OvJournal;

namespace tool {

/// The status that an error of a library leads to: the program's own reading of a cause.
Status status_of(const OvGcDiagnostic& diagnostic);

/// "FILE: material N 'NAME'", where a message about one material of a file begins.
std::string material_place(const std::string& path, long index, std::string_view name);

/// Reads the MTL file `path` (standard input for "-"), saying each diagnostic with its line,
/// and gives each material to `take` as it is read. BAD_INPUT when a line was malformed;
/// an I/O failure when the file cannot be read to its end.
Outcome read_mtl_each(const std::string& path, const OvGcMtlSink& take);

/// The materials of an MTL file, as read_mtl_each reads them. With `most`, keeps no more
/// than that many and fails beyond it: what a sheet can hold.
Outcome read_mtl(const std::string& path, std::vector<OvGcRGBAMaterial>& materials,
                 std::size_t most = std::numeric_limits<std::size_t>::max());

#ifdef OVGC_HAVE_ASSETS
/// The materials of an asset file, read by the isolated importer, saying each diagnostic;
/// the status of the worst error.
Outcome read_asset(const std::string& path, std::vector<OvGcRGBAMaterial>& materials,
                   const OvGcImportLimits& limits = {});
/// As above, with the images the asset holds, and the options of the read.
Outcome read_asset(const std::string& path, OvGcAssetContents& asset,
                   const OvGcImportLimits& limits, const OvGcAssetOptions& options);
#endif

/// Refuses an output `out`, given by `option`, that is one of the command's `inputs`, which
/// pair each file with what it is: the same file by device and inode, whatever its name.
Outcome refuse_input_as_output(const char* option, const std::string& out,
                               const std::vector<std::pair<std::string, std::string>>& inputs);

/// Writes `material` as an MTL file's statements when `as_mtl`, otherwise its dump at
/// `level`; false when standard output has failed.
bool write_material(const OvGcRGBAMaterial& material, bool as_mtl, OvJournal& journal, int level);

/// Lists, material by material, the fields of `a` that differ from `b`'s; UNEQUAL when any
/// does.
Outcome diff(const std::vector<OvGcRGBAMaterial>& a, const std::vector<OvGcRGBAMaterial>& b,
             const std::string& a_name, const std::string& b_name, double tolerance);

}  // namespace tool

#endif
