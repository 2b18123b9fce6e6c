// ovgc dump: the journal dump of a colour or of a default material.

#include <iostream>
#include <memory>
#include <string>

#include <ovgcrgbamaterial_i.h>

#include "command.h"

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc dump [--level N] COLOUR\n"
    "       ovgc dump [--level N] material\n"
    "\n"
    "Writes the journal dump of COLOUR, or of a default RGBA material, at level N (3 by\n"
    "default: the class's fields, then each base class's, one step further in).\n"
    "\n"
    "example: ovgc dump --level 2 rgba 0.5 0.25 0 0.5 --name clay\n";

const Option kOptions[] = {{"--level", true}, {"--name", true}};

// The word "material" is tried before the colour grammar, so a default material is dumped only
// when that word comes first. Any other list of words, an empty one included, goes to
// parse_words() whole, together with the options.
Outcome run(const Arguments& parsed) {
  int level = 3;
  if (Outcome refused = parse_level(parsed, "--level", level); refused.failed()) return refused;
  if (parsed.separated) return bad_input("dump takes no --");
  OvJournal journal(std::cout);
  const OvDebug dump_level = static_cast<OvDebug>(level);
  if (!parsed.words.empty() && parsed.words[0] == "material") {
    if (parsed.words.size() > 1)
      return bad_input("dump material: cannot place '" + parsed.words[1] + "'");
    // kOptions accepts --name for either form, so it can reach this point beside "material"; it is
    // refused here rather than silently dropped.
    if (parsed.has("--name")) return bad_input("--name goes with a colour");
    OvGcRGBAMaterial().debug(journal, dump_level, false, 0);
    return {};
  }
  std::string error;
  // A null colour is the failure signal and error then holds the reason, so the pointer must be
  // tested before debug() is called through it.
  const std::unique_ptr<OvGcColor> color = parse_words(parsed.words, &parsed, error);
  if (!color) return bad_input(error);
  color->debug(journal, dump_level, false, 0);
  return {};
}

}  // namespace

extern const Command kDump("dump", "dump a colour or a default material", "ovgc dump material",
                           kUsage, kOptions, run);

}  // namespace tool
