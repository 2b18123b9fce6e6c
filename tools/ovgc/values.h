#ifndef OVGC_TOOL_VALUES_H
#define OVGC_TOOL_VALUES_H

// Colours as values in their own space, for the commands of colour science: the targets
// of convert that write a space's components or a CSS form, the options that name a space,
// a gamut mapping or a colour difference, and the commands that take two colours.

#include <string>
#include <string_view>
#include <vector>

#include <ovgcnotation.h>
#include <ovgcspace.h>

#include "command.h"

namespace tool {

/// The colour that `text` writes, in its own space; false with `error` set (empty when
/// memory ran out). Every command that reads values reads them here.
bool read_value(std::string_view text, OvGcColorValue& value, std::string& error);

/// A target of convert that writes a value: the components of `space` as plain numbers
/// (`lab 50 20 -30`), or a CSS form in `notation`, the colour first converted into `space`
/// unless `own_space` (the target `css`: as CSS serialises the colour as it was read).
struct ValueTarget {
  std::string name;  // as the help spells it
  OvGcSpace space = OvGcSpace::SRGB;
  bool css = false;
  OvGcNotation notation = OvGcNotation::CSS;
  bool own_space = false;
};

/// The target called `name` (in any case): a space's name, `css`, or `css-` and a space's
/// name; false, with `target` unchanged, for another name.
bool find_value_target(std::string_view name, ValueTarget& target);

/// The names of the value targets, for messages.
std::string value_target_names();

/// Every value target's name, for a suggestion.
std::vector<std::string> value_target_list();

/// True when `target` brings the colour into a gamut, so that --gamut applies.
bool has_gamut(const ValueTarget& target);

/// `value` written as `target` says into `out`, brought into the target's gamut by
/// `method` where it has one: the space's name, the components each in the shortest
/// decimal that reads back to the same double (HSL's saturation and lightness and HWB's
/// whiteness and blackness 0 to 100, a powerless hue 0), and ` / ALPHA` when alpha is
/// below 1.
void write_value(const OvGcColorValue& value, const ValueTarget& target, OvGcGamut method,
                 std::string& out);

/// --gamut css|clip, `method` staying as it is when it is not given.
Outcome parse_gamut(const Arguments& parsed, OvGcGamut& method);

/// The space named by option `name`, `space` staying as it is when it is not given.
Outcome parse_space(const Arguments& parsed, const char* name, OvGcSpace& space);

/// The colour difference named by option `name` (76, 94, cmc, 2000 or ok), `metric`
/// staying as it is when it is not given.
Outcome parse_metric(const Arguments& parsed, const char* name, OvGcDeltaE& metric);

/// The paragraph of a two-colour command's help that says how the pair is given.
#define OVGC_TOOL_PAIR_HELP                                                                \
  "\n"                                                                                     \
  "The two colours are two words, or the words before and after -- when one is written\n"  \
  "in several words (rgb 1 0 0 -- red). Without colours (or with -), reads standard\n"     \
  "input, one pair a line written in the same way ('#ff0000 -- #fe0000' or 'red blue'),\n" \
  "and writes one line for each: blank lines and comments pass through and bad lines\n"    \
  "are reported, as convert does.\n"

/// What a two-colour command makes of a pair: its line of output in `out`.
using PairLine = void (*)(const OvGcColorValue& a, const OvGcColorValue& b, const void* how,
                          std::string& out);

/// Runs a two-colour command on the pair of the command line or on each pair of standard
/// input, as OVGC_TOOL_PAIR_HELP says: `line(a, b, how, out)` writes each pair's line.
Outcome run_pairs(const Arguments& parsed, PairLine line, const void* how);

/// The pair of the command line: two words, or the words before and after --.
Outcome read_pair(const Arguments& parsed, OvGcColorValue& a, OvGcColorValue& b);

/// True when the command line gives no colour, or -: the colours come on standard input.
bool reads_input(const Arguments& parsed);

/// compare --delta-e METRIC: equal when the difference of the second colour from the
/// first is below the tolerance.
Outcome compare_by_difference(const Arguments& parsed, double tolerance);

/// convert into a value target, --json as convert takes it.
Outcome convert_values(const Arguments& parsed, const ValueTarget& target);

}  // namespace tool

#endif
