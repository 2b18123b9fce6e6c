// ovgc contrast: the WCAG 2 contrast ratio of two colours.

#include <string>

#include "json.h"
#include "values.h"

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc contrast COLOUR COLOUR\n"
    "\n"
    "Prints the contrast ratio of WCAG 2 of the two colours, from 1 to 21, the same in\n"
    "either order, in the shortest form that reads back to the same double; each colour is\n"
    "clipped into sRGB and its alpha takes no part.\n" OVGC_TOOL_PAIR_HELP
    "\n"
    "example: ovgc contrast white '#767676'\n";

// No options of its own: the table takes an array, and --help is every command's.
const Option kOptions[] = {{"--help", false}};

void ratio(const OvGcColorValue& a, const OvGcColorValue& b, const void*, std::string& out) {
  out = shortest(OvGc_contrast_ratio(a, b));
}

Outcome run(const Arguments& parsed) { return run_pairs(parsed, ratio, nullptr); }

}  // namespace

extern const Command kContrast("contrast", "the WCAG contrast ratio of two colours",
                               "ovgc contrast white '#767676'", kUsage, kOptions, run);

}  // namespace tool
