// ovgc delta-e: the colour difference of two colours; and compare --delta-e, which
// compares by it.

#include <iostream>
#include <string>

#include "json.h"
#include "output.h"
#include "values.h"

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc delta-e [--metric 76|94|cmc|2000|ok] COLOUR COLOUR\n"
    "\n"
    "Prints the colour difference of the second colour from the first, the reference, as\n"
    "one number in the shortest form that reads back to the same double: CIEDE2000 by\n"
    "default, or CIE 1976, CIE 1994 (graphic-arts weights), CMC l:c 2:1, each in CIE Lab\n"
    "relative to D50 as CSS's lab() is, or the distance in OKLab (lightness 0 to 1). Alpha\n"
    "takes no part.\n" OVGC_TOOL_PAIR_HELP
    "\n"
    "example: ovgc delta-e 'lab(50 2.6772 -79.7751)' 'lab(50 0 -82.7485)'\n"
    "         ovgc delta-e --metric ok red -- rgb 1 0 0.1\n";

const Option kOptions[] = {{"--metric", true}};

void difference(const OvGcColorValue& a, const OvGcColorValue& b, const void* how,
                std::string& out) {
  // `how` must point to an OvGcDeltaE: run_pairs takes the setting as an untyped pointer, which
  // contrast leaves null. The order of the colours counts, because CIE 1994 and CMC weight by the
  // first one.
  out = shortest(OvGc_delta_e(a, b, *static_cast<const OvGcDeltaE*>(how)));
}

Outcome run(const Arguments& parsed) {
  OvGcDeltaE metric = OvGcDeltaE::E2000;
  if (Outcome refused = parse_metric(parsed, "--metric", metric); refused.failed()) return refused;
  // The callback gets the address of this local, so it may be used only while run_pairs runs.
  return run_pairs(parsed, difference, &metric);
}

}  // namespace

Outcome compare_by_difference(const Arguments& parsed, double tolerance) {
  OvGcDeltaE metric = OvGcDeltaE::E2000;
  // compare calls this only when --delta-e is present, so the default set above is just a starting
  // value.
  if (Outcome refused = parse_metric(parsed, "--delta-e", metric); refused.failed()) return refused;
  if (parsed.has("--name")) return bad_input("--name takes no part in a colour difference");
  OvGcColorValue a, b;
  if (Outcome refused = read_pair(parsed, a, b); refused.failed()) return refused;
  const double difference = OvGc_delta_e(a, b, metric);
  // Strict, so with a tolerance of 1 a difference of exactly 1 is unequal; a difference of 0 still
  // passes because parse_tolerance refuses a tolerance of 0 or below.
  const bool equal = difference < tolerance;
  if (parsed.has("--json")) {
    Json json(std::cout);
    // The colours appear as typed here, while the plain comparison writes them in the library's
    // own notation.
    json.object().key("a").text(joined(parsed.words)).key("b").text(joined(parsed.after_separator));
    json.key("metric").text(*parsed.value("--delta-e")).key("difference").number(difference);
    json.key("tolerance").number(tolerance).key("equal").boolean(equal).end();
    if (!std::cout) return output_failure();
  } else if (!write_line(equal ? "equal" : "unequal")) {
    return output_failure();
  }
  return {equal ? DONE : UNEQUAL, {}};
}

extern const Command kDeltaE("delta-e", "the colour difference of two colours",
                             "ovgc delta-e '#ff0000' '#fe0000'", kUsage, kOptions, run);

}  // namespace tool
