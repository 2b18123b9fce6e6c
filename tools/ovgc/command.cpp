/*
 * Builds the outcomes that commands return for refused input and failed I/O, and turns their
 * arguments into numbers, a file name or a colour. The option parsers return an empty Outcome for
 * success and write the result through a reference. An absent option is not an error: the integer
 * parsers keep the caller's value, while the tolerance falls back to its default.
 */
#include "command.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <ovgcdefs.h>
#include <ovgcnotation.h>

#include "notation.h"

namespace tool {

Outcome bad_input(std::string message) { return {BAD_INPUT, std::move(message)}; }

// An `error` of 0 means that no system reason is known, and the message ends with `what`.
Outcome io_failure(const std::string& what, int error) {
  return {IO_FAILURE, error ? what + ": " + std::strerror(error) : what};
}

// Reads errno, so call it straight after the failed write, before another call can change it.
Outcome output_failure() { return io_failure("cannot write standard output", errno); }

Outcome parse_integer(const Arguments& parsed, const char* name, long lowest, long highest,
                      long& value, const char* expected) {
  const std::string* given = parsed.value(name);
  if (!given || OvGc_parse_integer(*given, value, lowest, highest) == OvGcNumberError::NONE)
    return {};
  return bad_input(std::string(name) + ": '" + *given + "' " + expected);
}

Outcome one_file(const Arguments& parsed, const char* command, std::string& file,
                 const char* hint) {
  const std::vector<std::string> files = parsed.files();
  if (files.empty()) return bad_input(std::string(command) + " needs a file" + hint);
  if (files.size() > 1)
    return bad_input(std::string(command) + " takes one file; cannot place '" + files[1] + "'");
  file = files[0];
  return {};
}

Outcome parse_level(const Arguments& parsed, const char* name, int& level) {
  long value = level;
  // The bounds are those of int, so an accepted value survives the cast below unchanged.
  Outcome refused = parse_integer(parsed, name, INT_MIN, INT_MAX, value, "is not an integer");
  level = static_cast<int>(value);
  return refused;
}

Outcome parse_tolerance(const Arguments& parsed, double& tolerance) {
  tolerance = OVGC_DEFAULT_TOLERANCE;
  const std::string* given = parsed.value("--tolerance");
  if (!given) return {};
  std::string error;
  if (!parse_number(*given, tolerance, error)) return bad_input("--tolerance: " + error);
  // Tested as "above 0" so that a NaN falls through to the refusal along with 0 and negatives.
  if (tolerance > 0) return {};
  return bad_input("--tolerance: '" + *given +
                   "' is not above 0; a difference counts when it reaches the tolerance");
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text.append(text.empty() ? "" : " ").append(word);
  return text;
}

std::unique_ptr<OvGcColor> parse_words(const std::vector<std::string>& words,
                                       const Arguments* parsed, std::string& error) {
  const std::string text = joined(words);
  std::unique_ptr<OvGcColor> color = OvGc_parse_color(text, &error);
  // A null colour with no message is taken as a failed allocation, so callers have a reason to
  // show.
  if (!color && error.empty()) error = "out of memory";
  if (!color) suggest_color(text, error);
  // `parsed` may be null, for callers without a --name option.
  if (!color || !parsed) return color;
  if (const std::string* name = parsed->value("--name")) color->set_name(OvString(*name));
  return color;
}

}  // namespace tool
