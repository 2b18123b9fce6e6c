#ifndef OVGC_TOOL_MATERIALFILES_H
#define OVGC_TOOL_MATERIALFILES_H

// The material files and assets that the mtl, materials and preview commands read, and
// what they write of them.

#include <cstddef>
#include <limits>
#include <map>
#include <optional>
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
#include "json.h"

namespace tool {

/// How the mtl and materials commands show a material.
enum class Show { LISTING, DUMP, MTL, JSON };

/// The status that an error of a library leads to: the program's own reading of a cause.
Status status_of(const OvGcDiagnostic& diagnostic);

/// "FILE: material N 'NAME'", where a message about one material of a file begins.
std::string material_place(const std::string& path, long index, std::string_view name);

/// How many diagnostics with one message are said before the rest are only counted.
constexpr long kMostOfAKind = 5;

/// Says the diagnostics of one file: warnings unless --quiet, and of each message no more
/// than kMostOfAKind unless --verbose.
class Diagnostics {
 public:
  explicit Diagnostics(std::string source) : source_(std::move(source)) {}

  /// Says `text`, the whole line, as `diagnostic`'s kind and message allow.
  void say(const OvGcDiagnostic& diagnostic, const std::string& text);
  /// Says, for each message said no more, how many were left unsaid.
  void finish() const;

 private:
  std::string source_;
  std::map<std::string, long> seen_;  // the diagnostics of each kind and message
  std::vector<std::string> counted_;  // those said no more, in the order met
};

/// Reads the MTL file `path` (standard input for "-"), saying each diagnostic with its line,
/// and gives each material, of either model, to `take` as it is read, its colours decoded
/// as models() says. BAD_INPUT when a line was malformed; an I/O failure when the file
/// cannot be read to its end. A file with a few errors before its first material is not a
/// material library: it is refused, with a hint naming the materials command, and nothing
/// more of it is said or taken.
Outcome read_mtl_each(const std::string& path, const OvGcMtlAnySink& take);

/// The materials of an MTL file, as read_mtl_each reads them. With `most`, keeps no more
/// than that many and fails beyond it: what a sheet can hold.
Outcome read_mtl(const std::string& path, std::vector<OvGcAnyMaterial>& materials,
                 std::size_t most = std::numeric_limits<std::size_t>::max());

/// The options of the commands that read materials: --rule NAME and --mtl-colors, set
/// into models(); an unknown rule is refused with the list of rules.
Outcome parse_models(const Arguments& parsed);

/// The paragraph of a command's help that says what --rule and --mtl-colors do.
#define OVGC_TOOL_MODELS_HELP                                                                 \
  "--rule NAME chooses the conversion between the classic and the physically based model\n"   \
  "wherever a material is shown or written as the other: default, blender (Blender's OBJ\n"   \
  "importer and exporter) or three (three.js's loaders and exporter); docs/assets.md gives\n" \
  "their formulas. --mtl-colors linear|srgb says how the colours of material files are\n"     \
  "encoded: linear by default, as a material holds them; srgb for the files of tools that\n"  \
  "write sRGB values, decoded on reading and encoded on writing. A written material file\n"   \
  "and the JSON say which.\n"

#ifdef OVGC_HAVE_ASSETS
/// The materials of an asset file, read by the isolated importer with `options`, and the
/// images it holds, saying each diagnostic; the status of the worst error.
Outcome read_asset(const std::string& path, OvGcAssetContents& asset,
                   const OvGcImportLimits& limits, const OvGcAssetOptions& options);
#endif

#ifdef OVGC_HAVE_ASSETS
using ImportLimits = OvGcImportLimits;
using AssetOptions = OvGcAssetOptions;
using AssetContents = OvGcAssetContents;
#else
struct ImportLimits {};
struct AssetOptions {
  bool all_materials = false;
};
struct AssetContents {
  std::vector<OvGcAnyMaterial> materials;
};
#endif

/// The materials of `path`: a .mtl file (by its extension, in any case) or standard input
/// through the material reader, keeping no more than `most`; any other asset through the
/// importer within `limits`, where it was built.
Outcome read_materials(const std::string& path, std::vector<OvGcAnyMaterial>& materials,
                       std::size_t most = std::numeric_limits<std::size_t>::max(),
                       const ImportLimits& limits = {});
/// As above, with the images an asset holds, read with `options`.
Outcome read_materials(const std::string& path, AssetContents& asset, std::size_t most,
                       const ImportLimits& limits, const AssetOptions& options);

/// Refuses an output `out`, given by `option`, that is one of the command's `inputs`, which
/// pair each file with what it is: the same file by device and inode, whatever its name.
Outcome refuse_input_as_output(const char* option, const std::string& out,
                               const std::vector<std::pair<std::string, std::string>>& inputs);

/// Reads the materials of one file for a diff.
using MaterialReader = Outcome (*)(const std::string& path, std::vector<OvGcAnyMaterial>& materials,
                                   const ImportLimits& limits);

/// The --diff of a command: reads the two files with `read` and shows their differences,
/// with --tolerance and --json; the worst of the reads' and the diff's statuses.
Outcome run_diff(const Arguments& parsed, const char* command, MaterialReader read,
                 const ImportLimits& limits = {});

/// The options that choose how materials are shown: --dump N (--level N), --json, and
/// `mtl_flag`, the command's option for MTL statements; the listing without them.
Outcome parse_show(const Arguments& parsed, const char* mtl_flag, Show& show, int& level);

/// Shows the materials of one file, one at a time: a listing block, a journal dump at a
/// level, MTL statements (after a comment line that says how their colours are encoded),
/// or the objects of one JSON document, which finish() ends.
class Shower {
 public:
  /// For the materials of the file at `path`, which holds the images named `held`.
  Shower(Show show, int level, const std::string& path, std::vector<std::string> held = {});

  /// False when standard output has failed.
  bool show(const OvGcAnyMaterial& material);
  /// False when standard output has failed.
  bool finish();

 private:
  Show show_;
  int level_;
  std::string directory_;
  std::vector<std::string> held_;
  long index_ = 0;
  std::optional<Json> json_;
  bool started_ = false;  // something was shown
};

}  // namespace tool

#endif
