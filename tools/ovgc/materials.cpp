// ovgc materials: the materials of any 3D asset or material file, listed, dumped, written
// as a material file, or compared with another file's.

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include <ovgcasset.h>
#include <ovgcgltf.h>

#include "command.h"
#include "images.h"
#include "listing.h"
#include "materialfiles.h"
#include "notation.h"
#include "output.h"

namespace tool {
namespace {

// The default import limits are told here but not set in this code, which leaves alone the fields
// of OvGcImportLimits that no option gave. A change of those defaults has to be repeated in this
// text.
const char kUsage[] =
    "usage: ovgc materials [--dump N | --json | --mtl] [--all] [--extract DIR] [-o OUT]\n"
    "                      [--rule NAME] [--mtl-colors linear|srgb] [LIMITS] FILE\n"
    "       ovgc materials --gltf OUT.gltf [--all] [--extract DIR] [--rule NAME] [LIMITS] FILE\n"
    "       ovgc materials --diff [--tolerance T] [--json] [--rule NAME] [LIMITS] A B\n"
    "\n"
    "Reads the materials of a 3D asset file of any format Assimp reads (glTF 2.0, FBX,\n"
    "COLLADA, 3DS, OBJ, PLY, Blender, ...) or of a Wavefront .mtl file, and lists each one as\n"
    "ovgc mtl does: name, colours, shininess, transparency, refraction, and each texture with\n"
    "whether it was found. --dump N gives the journal dump at level N (--level N is the same),\n"
    "--json one JSON document (docs/json.md), --mtl a Wavefront material library. --diff\n"
    "pairs the materials of A and B by name (by position where a name is missing or\n"
    "repeated) and shows each field that differs beyond the tolerance (1e-12 by default),\n"
    "with both values. Assimp runs in a process of its own, so a file that crashes it is only\n"
    "an error. LIMITS: --import-seconds S gives it S seconds (30 and 1 per MiB of the file by\n"
    "default), and --import-megabytes M, M MiB of memory (1024 and 16 per MiB of the file by\n"
    "default). A material that no mesh uses and that Assimp made up is left out unless --all\n"
    "is given. --extract DIR writes each image the file holds (a .glb's, an FBX's media) once\n"
    "into DIR, as NAME_INDEX.FORMAT, and names those files in the maps, so that --mtl writes\n"
    "names any program opens. --gltf OUT writes the materials, with the textures, images and\n"
    "samplers they use, as a glTF 2.0 document instead of listing them (docs/assets.md).\n"
    "What was approximated or left out is said on standard error.\n"
    "Exit status: 1 when the files differ, 2 when a file is not one Assimp reads or the\n"
    "importer failed on it, 3 when it cannot be read, 4 when memory ran out.\n"
    "\n" OVGC_TOOL_MODELS_HELP
    "\n"
    "example: ovgc materials scene.gltf\n"
    "         ovgc materials --mtl scene.gltf -o scene.mtl\n"
    "         ovgc materials --gltf library.gltf scene.mtl\n";

// --output is left out on purpose of the table's meaning: a command that lists it is taken to
// write that file itself, while this one prints to standard output and lets the program redirect
// it.
const Option kOptions[] = {{"--dump", true, "--level"},
                           {"--json", false},
                           {"--mtl", false},
                           {"--diff", false},
                           {"--tolerance", true},
                           {"--import-seconds", true},
                           {"--import-megabytes", true},
                           {"--all", false},
                           {"--extract", true},
                           {"--gltf", true},
                           {"--rule", true},
                           {"--mtl-colors", true}};

// Fields are overwritten only for options that were given, so the defaults of `limits` hold
// otherwise.
Outcome parse_limits(const Arguments& parsed, OvGcImportLimits& limits) {
  if (const std::string* given = parsed.value("--import-seconds")) {
    std::string error;
    // The number is parsed straight into limits.seconds. Writing the test as !(x > 0) refuses NaN
    // along with zero and negative numbers, which x <= 0 would let through.
    if (!parse_number(*given, limits.seconds, error) || !(limits.seconds > 0) ||
        limits.seconds > 1e6)
      return bad_input("--import-seconds: '" + *given + "' is not a number of seconds above 0");
  }
  long megabytes = 0;
  Outcome refused = parse_integer(parsed, "--import-megabytes", 1, LONG_MAX, megabytes,
                                  "is not a whole number of MiB above 0");
  // Zero means the option was not given, as the accepted range starts at 1.
  if (megabytes) limits.megabytes = static_cast<unsigned long>(megabytes);
  return refused;
}

// Gives read_materials the exact signature of MaterialReader: a function pointer carries no
// default arguments, so the unlimited count has to be passed here.
Outcome read_any(const std::string& path, std::vector<OvGcAnyMaterial>& materials,
                 const ImportLimits& limits) {
  return read_materials(path, materials, std::numeric_limits<std::size_t>::max(), limits);
}

/// Writes the asset's materials to `out` as a glTF document, refusing to write over the
/// file read or a texture it names.
Outcome write_gltf(const OvGcAssetContents& asset, const std::string& file,
                   const std::string& out) {
  std::vector<std::pair<std::string, std::string>> inputs = {{file, "the file read"}};
  const std::string directory = directory_of(file);
  for (const OvGcAnyMaterial& m : asset.materials)
    for (const Texture& texture : textures_of(m.as_classic(), directory, held_names(asset)))
      inputs.emplace_back(texture.path, "a texture of the file read");
  // All inputs are gathered and checked before the writer is called, so a refusal leaves every
  // file as it was.
  if (Outcome refused = refuse_input_as_output("--gltf", out, inputs); refused.failed())
    return refused;
  // A classic material by the rule asked for, its textures named from where the document
  // is written.
  const std::vector<std::string> held = held_names(asset);
  // Both directories are made absolute because a relative path can only be worked out between two
  // paths with the same root. An empty directory stands for the current one.
  const std::filesystem::path from = std::filesystem::absolute(directory.empty() ? "." : directory);
  const std::filesystem::path to =
      std::filesystem::absolute(directory_of(out).empty() ? "." : directory_of(out));
  std::vector<OvGcAnyMaterial> pbr;
  pbr.reserve(asset.materials.size());
  for (const OvGcAnyMaterial& m : asset.materials) {
    // The reference points into the element just added, so the edits below change the copy in
    // `pbr` and the asset keeps its own texture names.
    OvGcPBRMaterial& written = *pbr.emplace_back(m.as_pbr(models().rule)).pbr();
    for (std::uint32_t t = 0; t < OvGcPBRMaterial::TEXTURE_COUNT; ++t) {
      const auto which = static_cast<OvGcPBRMaterial::Texture>(t);
      OvGcTextureRef ref = written.texture(which);
      const std::filesystem::path uri(ref.uri);
      // Left as they are: unused slots, absolute paths, names with a colon such as data: or http:
      // URIs, and names of images held in the asset, which are not files beside it.
      if (ref.empty() || uri.is_absolute() || ref.uri.find(':') != std::string::npos ||
          std::find(held.begin(), held.end(), ref.uri) != held.end())
        continue;
      // Run in /w, with the asset in models and the document in out, tex/a.png becomes
      // /w/models/tex/a.png and then ../models/tex/a.png. The work is purely on the text of the
      // paths, so the texture need not exist, and generic_string gives the forward slashes a URI
      // needs.
      ref.uri = (from / uri).lexically_normal().lexically_relative(to).generic_string();
      written.set_texture(which, ref);
    }
  }
  Status worst = DONE;
  Diagnostics said(file);
  const bool written =
      OvGcGltf_write_file(out, pbr, asset.images, [&](const OvGcAssetDiagnostic& d) {
        const bool error = d.kind == OvGcAssetDiagnostic::ERROR;
        // A negative index means the diagnostic is not about one material, so the message starts
        // with the output's name instead.
        said.say(d, (d.material >= 0 ? material_place(file, d.material, d.name) : out) +
                        (error ? ": error: " : ": warning: ") + d.message);
        worst = std::max(worst, error ? status_of(d) : DONE);
      });
  said.finish();
  // Once the document is written the outcome is DONE, even if errors were said on the way; `worst`
  // counts only when it was not.
  return {written ? DONE : worst, {}};
}

// The order is fixed by what each step needs: the rule and encoding before any reading, all
// options checked before the importer starts, and images extracted before anything names them.
Outcome run(const Arguments& parsed) {
  if (Outcome refused = parse_models(parsed); refused.failed()) return refused;
  OvGcImportLimits limits;
  if (Outcome refused = parse_limits(parsed, limits); refused.failed()) return refused;
  const std::string* extract = parsed.value("--extract");
  const std::string* gltf = parsed.value("--gltf");
  // Handled apart and early, since a diff takes two files where the rest of this function takes
  // one.
  if (parsed.has("--diff")) {
    if (extract || gltf || parsed.has("--all"))
      return bad_input("--diff takes no --extract, --gltf or --all");
    return run_diff(parsed, "materials", read_any, limits);
  }
  Show show;
  int level = 3;
  if (Outcome refused = parse_show(parsed, "--mtl", show, level); refused.failed()) return refused;
  // Any form other than the listing must have been asked for by an option, so this test catches
  // --dump, --json and --mtl together.
  if (gltf && (show != Show::LISTING || parsed.has("--output")))
    return bad_input("--gltf writes its own file: it takes no --dump, --json, --mtl or -o");
  std::string file;
  if (Outcome refused = one_file(parsed, "materials", file); refused.failed()) return refused;
  OvGcAssetOptions options;
  options.all_materials = parsed.has("--all");
  OvGcAssetContents asset;
  Outcome read =
      read_materials(file, asset, std::numeric_limits<std::size_t>::max(), limits, options);
  // A file that is partly bad still has its good materials shown, and `read` carries BAD_INPUT to
  // the exit status. A failed read or a lack of memory ends the command even if some materials
  // arrived.
  if (read.failed() && (asset.materials.empty() || read.status != BAD_INPUT)) return read;
  if (extract) {
    // Must come before write_gltf and the Shower, so that the maps they write name the extracted
    // files.
    if (Outcome failed = extract_images(asset, file, *extract); failed.failed()) return failed;
  } else if (show == Show::MTL) {
    warn_of_held_images(asset, file);
  }
  if (gltf) {
    // A failure to write takes precedence; otherwise the status of the read stands, so a partly
    // bad input still ends with 2.
    Outcome written = write_gltf(asset, file, *gltf);
    return written.failed() ? written : read;
  }
  Shower shower(show, level, file, held_names(asset));
  for (const auto& m : asset.materials)
    if (!shower.show(m)) return output_failure();
  // finish() has to run even when there are no materials, or a JSON document would be left open.
  return shower.finish() ? read : output_failure();
}

}  // namespace

// A const object at namespace scope is private to its file by default; `extern` lets the table of
// commands refer to this one.
extern const Command kMaterials("materials", "list the materials of any 3D asset",
                                "ovgc materials scene.gltf", kUsage, kOptions, run);

}  // namespace tool
