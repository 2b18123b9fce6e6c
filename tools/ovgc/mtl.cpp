// ovgc mtl: a material file dumped, written back normalised, or compared with another.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "materialfiles.h"
#include "output.h"

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc mtl [--level N] FILE\n"
    "       ovgc mtl --write FILE\n"
    "       ovgc mtl --diff [--tolerance T] A B\n"
    "\n"
    "Reads the materials of a Wavefront .mtl file (standard input for -). Dumps each one at\n"
    "level N (3 by default), or with --write writes the file back normalised, in the\n"
    "statements the material holds; with --diff lists the fields that differ, material by\n"
    "material (exit status 1 when any does). Diagnostics go to standard error with their line\n"
    "numbers; the exit status is 2 when a line was malformed, 3 when the file cannot be\n"
    "read.\n"
    "\n"
    "example: ovgc mtl scene.mtl --level 2\n";

const Option kOptions[] = {
    {"--level", true}, {"--write", false}, {"--diff", false}, {"--tolerance", true}};

Outcome run_diff(const Arguments& parsed) {
  double tolerance = 0;
  if (Outcome refused = parse_tolerance(parsed, tolerance); refused.failed()) return refused;
  if (parsed.words.size() != 2) return bad_input("mtl --diff takes two files");
  if (parsed.words[0] == "-" && parsed.words[1] == "-")
    return bad_input("mtl --diff reads standard input for one file only");
  std::vector<OvGcRGBAMaterial> a, b;
  Outcome read_a = read_mtl(parsed.words[0], a);
  if (read_a.status == IO_FAILURE) return read_a;
  Outcome read_b = read_mtl(parsed.words[1], b);
  if (read_b.status == IO_FAILURE) return read_b;
  // A malformed file is bad input, whatever the rest of it says.
  Outcome differ = diff(a, b, parsed.words[0], parsed.words[1], tolerance);
  if (differ.status == IO_FAILURE) return differ;
  return {std::max({differ.status, read_a.status, read_b.status}), {}};
}

Outcome run(const Arguments& parsed) {
  int level = 3;
  if (Outcome refused = parse_level(parsed, level); refused.failed()) return refused;
  if (parsed.has("--diff")) return run_diff(parsed);
  const bool write = parsed.has("--write");
  if (write && parsed.has("--level"))
    return bad_input("--write writes the file; it takes no --level");
  const std::vector<std::string> files = parsed.files();
  if (files.empty()) return bad_input("mtl needs a file (- for standard input)");
  if (files.size() > 1) return bad_input("mtl takes one file; cannot place '" + files[1] + "'");
  bool written = true;
  OvJournal journal(std::cout);
  // Each material is written as soon as it is read; after a failed write, said when it
  // fails, the rest is only read through.
  const Outcome read = read_mtl_each(files[0], [&](const OvGcRGBAMaterial& m) {
    if (written && !(written = write_material(m, write, journal, level)))
      say(output_failure().message);
  });
  return written ? read : Outcome{IO_FAILURE, {}};
}

}  // namespace

extern const Command kMtl("mtl", "read a Wavefront material library",
                          "ovgc mtl scene.mtl --level 2", kUsage, kOptions, run);

}  // namespace tool
