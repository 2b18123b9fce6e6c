// ovgc materials: the materials of any 3D asset, dumped, written as a material file, or
// compared with another asset's.

#include <climits>
#include <iostream>
#include <string>
#include <vector>

#include <ovgcasset.h>

#include "command.h"
#include "images.h"
#include "materialfiles.h"
#include "notation.h"

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc materials [--level N] [--all] [--extract DIR] [LIMITS] FILE\n"
    "       ovgc materials --mtl [--all] [--extract DIR] [LIMITS] FILE\n"
    "       ovgc materials --diff [--tolerance T] [LIMITS] A B\n"
    "\n"
    "Reads the materials of a 3D asset file of any format Assimp reads (glTF 2.0, FBX,\n"
    "COLLADA, 3DS, OBJ, PLY, Blender, ...). Dumps each one at level N (3 by default), or\n"
    "with --mtl writes them as a Wavefront material library; with --diff lists, material by\n"
    "material, the fields of A that differ from B's beyond the tolerance (1e-12 by default).\n"
    "Assimp runs in a process of its own, so a file that crashes it is only an error. LIMITS:\n"
    "--import-seconds S gives it S seconds (30 and 1 per MiB of the file by default), and\n"
    "--import-megabytes M, M MiB of memory (1024 and 16 per MiB of the file by default).\n"
    "A material that no mesh uses and that Assimp made up is left out unless --all is given.\n"
    "--extract DIR writes each image the file holds (a .glb's, an FBX's media) once into\n"
    "DIR, as NAME_INDEX.FORMAT, and names those files in the maps, so that --mtl writes\n"
    "names any program opens.\n"
    "What was approximated or left out is said on standard error. Exit status: 1 when the\n"
    "files differ, 2 when a file is not one Assimp reads or the importer failed on it, 3 when\n"
    "it cannot be read, 4 when memory ran out.\n"
    "\n"
    "example: ovgc materials --mtl scene.gltf > scene.mtl\n";

const Option kOptions[] = {{"--level", true},          {"--mtl", false},
                           {"--diff", false},          {"--tolerance", true},
                           {"--import-seconds", true}, {"--import-megabytes", true},
                           {"--all", false},           {"--extract", true}};

Outcome parse_limits(const Arguments& parsed, OvGcImportLimits& limits) {
  if (const std::string* given = parsed.value("--import-seconds")) {
    std::string error;
    if (!parse_number(*given, limits.seconds, error) || !(limits.seconds > 0) ||
        limits.seconds > 1e6)
      return bad_input("--import-seconds: '" + *given + "' is not a number of seconds above 0");
  }
  long megabytes = 0;
  Outcome refused = parse_integer(parsed, "--import-megabytes", 1, LONG_MAX, megabytes,
                                  "is not a whole number of MiB above 0");
  if (megabytes) limits.megabytes = static_cast<unsigned long>(megabytes);
  return refused;
}

Outcome run(const Arguments& parsed) {
  int level = 3;
  if (Outcome refused = parse_level(parsed, level); refused.failed()) return refused;
  OvGcImportLimits limits;
  if (Outcome refused = parse_limits(parsed, limits); refused.failed()) return refused;
  const std::vector<std::string> files = parsed.files();
  OvGcAssetOptions options;
  options.all_materials = parsed.has("--all");
  const std::string* extract = parsed.value("--extract");
  if (parsed.has("--diff")) {
    if (extract) return bad_input("--diff takes no --extract");
    double tolerance = 0;
    if (Outcome refused = parse_tolerance(parsed, tolerance); refused.failed()) return refused;
    if (files.size() != 2) return bad_input("materials --diff takes two files");
    OvGcAssetContents a, b;
    for (const auto& [file, into] : {std::pair(&files[0], &a), std::pair(&files[1], &b)})
      if (Outcome read = read_asset(*file, *into, limits, options); read.failed()) return read;
    return diff(a.materials, b.materials, files[0], files[1], tolerance);
  }
  const bool as_mtl = parsed.has("--mtl");
  if (as_mtl && parsed.has("--level")) return bad_input("--mtl takes no --level");
  if (files.size() != 1)
    return bad_input(files.empty() ? "materials needs a file"
                                   : "materials takes one file; cannot place '" + files[1] + "'");
  OvGcAssetContents asset;
  if (Outcome read = read_asset(files[0], asset, limits, options); read.failed()) return read;
  if (extract) {
    if (Outcome failed = extract_images(asset, files[0], *extract); failed.failed()) return failed;
  } else if (as_mtl) {
    warn_of_held_images(asset, files[0]);
  }
  OvJournal journal(std::cout);
  for (const OvGcRGBAMaterial& m : asset.materials)
    if (!write_material(m, as_mtl, journal, level)) return output_failure();
  return {};
}

}  // namespace

extern const Command kMaterials("materials", "read the materials of any 3D asset",
                                "ovgc materials scene.gltf", kUsage, kOptions, run);

}  // namespace tool
