// ovgc compare: two colours, within a tolerance.

#include <iostream>
#include <memory>
#include <string>

#include <ovgcnotation.h>

#include "command.h"
#include "json.h"
#include "output.h"
#include "values.h"

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc compare [--tolerance T] [--delta-e METRIC] [--json] COLOUR -- COLOUR\n"
    "\n"
    "Compares the first colour with the second as the first one's model does (names take\n"
    "part; the default tolerance is 1e-12). With --delta-e, compares them perceptually:\n"
    "equal when the colour difference METRIC (76, 94, cmc, 2000 or ok, as ovgc delta-e\n"
    "takes them) of the second from the first is below the tolerance. Prints 'equal' and\n"
    "exits 0, or prints 'unequal' and exits 1; --json writes the verdict as a JSON document\n"
    "(docs/json.md).\n"
    "\n"
    "example: ovgc compare --tolerance 0.2 rgb 1 0 0 -- hls 6 0.5 1\n"
    "         ovgc compare --delta-e 2000 --tolerance 1 '#ff0000' -- '#fe0000'\n";

const Option kOptions[] = {
    {"--tolerance", true}, {"--name", true}, {"--json", false}, {"--delta-e", true}};

Outcome run(const Arguments& parsed) {
  double tolerance = 0;
  if (Outcome refused = parse_tolerance(parsed, tolerance); refused.failed()) return refused;
  if (!parsed.separated) return bad_input("compare needs two colours separated by --");
  // Both comparisons share the tolerance and the need for --, so those are checked first; from
  // here the perceptual one reads the words in its own way and returns its own outcome.
  if (parsed.has("--delta-e")) return compare_by_difference(parsed, tolerance);
  // The words after -- are the second colour as written, its own --name included.
  std::string error;
  // Passing `parsed` gives the first colour the name from --name; the call for the second passes
  // null, or that name would land on both.
  const std::unique_ptr<OvGcColor> a = parse_words(parsed.words, &parsed, error);
  if (!a) return bad_input("first colour: " + error);
  const std::unique_ptr<OvGcColor> b = parse_words(parsed.after_separator, nullptr, error);
  if (!b) return bad_input("second colour: " + error);
  // The first colour is the one asked, so its model decides how the two are compared; swapping the
  // operands could change the verdict.
  const bool equal = a->is_equal_to(*b, tolerance);
  if (parsed.has("--json")) {
    Json json(std::cout);
    json.object().key("a").text(OvGc_format_color(*a, OvGcNotation::OWN));
    json.key("b").text(OvGc_format_color(*b, OvGcNotation::OWN));
    json.key("tolerance").number(tolerance).key("equal").boolean(equal).end();
    // The chained Json calls give no status here, so the stream is tested once the document has
    // ended.
    if (!std::cout) return output_failure();
  } else if (!write_line(equal ? "equal" : "unequal")) {
    return output_failure();
  }
  // An unequal verdict is a status, not an error: the message stays empty, so main has nothing to
  // say on standard error, yet failed() is true for it.
  return {equal ? DONE : UNEQUAL, {}};
}

}  // namespace

extern const Command kCompare("compare", "compare two colours within a tolerance",
                              "ovgc compare rgb 1 0 0 -- hls 0 0.5 1", kUsage, kOptions, run);

}  // namespace tool
