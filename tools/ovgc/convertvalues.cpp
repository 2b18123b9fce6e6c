// ovgc convert into a colour space or a CSS form: the colour read as a value in its own
// space, so that nothing passes through the library's premultiplied RGBA colours.

#include <iostream>
#include <optional>
#include <string>

#include "output.h"
#include "ovgctext.h"
#include "palette.h"
#include "values.h"

namespace tool {
namespace {

/// The colour of `text` converted into `target`, into `out`, followed by its name: `name`
/// when given, else the one after --name in `text`; false with `error` set.
bool convert_text(std::string_view text, const std::string* name, const ValueTarget& target,
                  OvGcGamut method, std::string& out, std::string& error) {
  std::string_view written;
  if (ovgc::text::split_name(text, written) && written.empty()) {
    error = "--name needs a name";
    return false;
  }
  OvGcColorValue value;
  if (!read_value(text, value, error)) return false;
  write_value(value, target, method, out);
  ovgc::text::append_name(out, name ? std::string_view(*name) : written);
  return true;
}

}  // namespace

Outcome convert_values(const Arguments& parsed, const ValueTarget& target) {
  const std::string& to = *parsed.value("--to");
  for (const char* model_only : {"--linear", "--srgb"})
    if (parsed.has(model_only))
      return bad_input(std::string(model_only) + " goes with rgb, rgba, hls and the 8-bit " +
                       "notations; convert into srgb-linear or srgb instead");
  if (parsed.has("--gamut") && !has_gamut(target))
    return bad_input("--gamut: " + to + " has no gamut");
  OvGcGamut method = OvGcGamut::CSS;
  if (Outcome refused = parse_gamut(parsed, method); refused.failed()) return refused;
  if (reads_input(parsed) && parsed.has("--name"))
    return bad_input("--name goes with a colour given on the command line");
  std::string out;
  if (std::string error;
      !reads_input(parsed) &&
      !convert_text(joined(parsed.words), parsed.value("--name"), target, method, out, error))
    return error.empty() ? Outcome{OUT_OF_MEMORY, "out of memory"} : bad_input(error);
  std::optional<Json> document;
  Json* const json = start_document(document, parsed, target.name);
  Outcome outcome;
  if (reads_input(parsed)) {
    outcome = convert_lines(
        [&](long number, std::string_view text, std::string& into, std::string& error) {
          return palette_line(number, text, error, [&](std::string_view line, std::string& why) {
            return convert_text(line, nullptr, target, method, into, why);
          });
        },
        json);
  } else if (json) {
    json_colour(*json, 0, joined(parsed.words), out, "");
  } else if (!write_line(out)) {
    return output_failure();
  }
  if (json) json->end().end();
  return std::cout ? outcome : output_failure();
}

}  // namespace tool
