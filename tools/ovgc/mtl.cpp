// ovgc mtl: a material file listed, dumped, written back normalised, or compared with
// another.

#include <string>
#include <vector>

#include "command.h"
#include "materialfiles.h"
#include "output.h"

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc mtl [--dump N | --json | --write] [--rule NAME] [--mtl-colors linear|srgb]\n"
    "                [-o OUT] FILE\n"
    "       ovgc mtl --diff [--tolerance T] [--json] [--rule NAME] [--mtl-colors E] A B\n"
    "\n"
    "Reads the materials of a Wavefront .mtl file (standard input for -) and lists each one:\n"
    "its name, its colours as hex and as numbers, shininess, transparency and refraction, and\n"
    "each texture with the file it is read from and whether it was found. --dump N gives the\n"
    "library's journal dump at level N instead (--level N is the same), --json one JSON\n"
    "document (docs/json.md), and --write the file back normalised, in the statements the\n"
    "material holds, each value as the file wrote it. --diff pairs the materials of A and B\n"
    "by name (by position where a name is missing or repeated, which it says) and shows each\n"
    "field that differs beyond the tolerance (1e-12 by default) with both values, and the\n"
    "materials only one file has; exit status 1 when anything differs. A block with the\n"
    "physically based statements (Pr, Pm, Ps, Pc, Pcr, aniso, anisor, map_Pr, map_Pm,\n"
    "map_Ps, norm) is a physically based material, listed by its own fields and written\n"
    "back with them. Diagnostics go to standard error with their line numbers, a few of\n"
    "each kind (--verbose: all); a file with errors before its first newmtl is not a\n"
    "material library and is refused (ovgc materials reads OBJ files). The exit status is 2\n"
    "when a line was malformed, 3 when the file cannot be read.\n"
    "\n" OVGC_TOOL_MODELS_HELP
    "\n"
    "example: ovgc mtl scene.mtl\n"
    "         ovgc mtl --write -o clean.mtl scene.mtl\n";

// --level is an alias, so its value is stored under --dump and the code need ask for that name
// only. -o and --verbose, which the usage also mentions, come from the common options.
const Option kOptions[] = {{"--dump", true, "--level"}, {"--json", false},     {"--write", false},
                           {"--diff", false},           {"--tolerance", true}, {"--rule", true},
                           {"--mtl-colors", true}};

// Gives read_mtl the signature run_diff calls its reader with. The import limits are left unnamed
// because this reader makes no use of them.
Outcome read_only_mtl(const std::string& path, std::vector<OvGcAnyMaterial>& materials,
                      const ImportLimits&) {
  return read_mtl(path, materials);
}

Outcome run(const Arguments& parsed) {
  // Checked before the two ways part, so that a bad model option is refused for --diff as well as
  // for a listing.
  if (Outcome refused = parse_models(parsed); refused.failed()) return refused;
  if (parsed.has("--diff")) return run_diff(parsed, "mtl", read_only_mtl);
  Show show;
  // The level in force unless parse_show puts another in its place.
  int level = 3;
  if (Outcome refused = parse_show(parsed, "--write", show, level); refused.failed())
    return refused;
  std::string file;
  if (Outcome refused = one_file(parsed, "mtl", file, " (- for standard input)"); refused.failed())
    return refused;
  // Shared with the callback below: true until a write fails, and never set back to true.
  bool written = true;
  Shower shower(show, level, file);
  // Each material is shown as soon as it is read; after a failed write, said when it
  // fails, the rest is only read through.
  const Outcome read = read_mtl_each(file, [&](const OvGcAnyMaterial& m) {
    // The order of the test matters: once `written` is false, && stops before show is called, so
    // the failure is said once however many materials follow. Reading goes on regardless, as the
    // callback gives no signal to stop.
    if (written && !(written = shower.show(m))) say(output_failure().message);
  });
  // The shower is finished only when each material went out, so nothing is added after a failed
  // write and the failure is not said again.
  if (written && !(written = shower.finish())) say(output_failure().message);
  // A failed write outranks whatever the read came to. Its message is left empty because it was
  // already said above; with output intact, the outcome of the read, malformed lines included, is
  // the command's.
  return written ? read : Outcome{IO_FAILURE, {}};
}

}  // namespace

extern const Command kMtl("mtl", "list a Wavefront material library", "ovgc mtl scene.mtl", kUsage,
                          kOptions, run);

}  // namespace tool
