// ovgc mix: two colours mixed in a colour space, as CSS's color-mix() mixes them.

#include <string>

#include "notation.h"
#include "values.h"

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc mix [--amount T] [--in SPACE] [--to TARGET [--gamut css|clip]] COLOUR COLOUR\n"
    "\n"
    "Prints the two colours mixed in SPACE (oklab by default), T of the second (0 to 1, 0.5\n"
    "by default), as CSS's color-mix() mixes: with premultiplied alpha, a missing component\n"
    "taking the other colour's, hues the shorter way round. The mix is written as convert\n"
    "writes TARGET, by default SPACE's components; --gamut as convert takes "
    "it.\n" OVGC_TOOL_PAIR_HELP
    "\n"
    "example: ovgc mix --amount 0.25 red blue\n"
    "         ovgc mix --in lch --to css-lch red -- rgb 0 0 1\n";

// Each of these takes a value. --output, --quiet and --verbose are not listed because
// parse_arguments looks them up among the common options.
const Option kOptions[] = {{"--amount", true}, {"--in", true}, {"--to", true}, {"--gamut", true}};

/// What each pair is mixed by.
struct Mixing {
  // The share of the second colour, which run keeps within 0 to 1: 0.25 with "red blue" asks for a
  // quarter of blue.
  double amount = 0.5;
  OvGcSpace space = OvGcSpace::OKLAB;
  ValueTarget target;
  OvGcGamut method = OvGcGamut::CSS;
};

// The callback run_pairs gets from run. `how` must point to a Mixing, since the cast from void
// cannot check it.
void mixed(const OvGcColorValue& a, const OvGcColorValue& b, const void* how, std::string& out) {
  const Mixing& m = *static_cast<const Mixing*>(how);
  write_value(OvGc_mix(a, b, m.amount, m.space), m.target, m.method, out);
}

Outcome run(const Arguments& parsed) {
  Mixing how;
  if (const std::string* amount = parsed.value("--amount")) {
    std::string error;
    if (!parse_number(*amount, how.amount, error)) return bad_input("--amount: " + error);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(how.amount >= 0 && how.amount <= 1))
      return bad_input("--amount: '" + *amount + "' is not from 0 to 1");
  }
  if (Outcome refused = parse_space(parsed, "--in", how.space); refused.failed()) return refused;
  // Set once --in is read and before --to: with "--in lch" alone the mix is written in lch, and a
  // --to given overrides it.
  how.target.space = how.space;
  const std::string* to = parsed.value("--to");
  if (to && !find_value_target(*to, how.target))
    return bad_input("--to: unknown target '" + *to + "' (expected " + value_target_names() + ")");
  // Has to wait until the target is settled, as it is the space written, not the one mixed in,
  // that needs a gamut.
  if (parsed.has("--gamut") && !has_gamut(how.target))
    return bad_input("--gamut: " + std::string(OvGc_space_name(how.target.space)) +
                     " has no gamut");
  if (Outcome refused = parse_gamut(parsed, how.method); refused.failed()) return refused;
  // `how` is passed by address and lives on this stack frame, so it serves only while run_pairs
  // runs.
  return run_pairs(parsed, mixed, &how);
}

}  // namespace

// A const at namespace scope is local to its file unless declared extern; without the word no
// other file could link to this command.
extern const Command kMix("mix", "mix two colours in a colour space", "ovgc mix red blue", kUsage,
                          kOptions, run);

}  // namespace tool
