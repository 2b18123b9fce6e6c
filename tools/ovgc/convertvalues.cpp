// ovgc convert into a colour space or a CSS form: the colour read as a value in its own
// space, so that nothing passes through the library's premultiplied RGBA colours.

#include <string>

#include "output.h"
#include "palette.h"
#include "values.h"

namespace tool {

Outcome convert_values(const Arguments& parsed, const ValueTarget& target) {
  const std::string& to = *parsed.value("--to");
  for (const char* model_only : {"--linear", "--srgb"})
    if (parsed.has(model_only))
      return bad_input(std::string(model_only) + " goes with rgb, rgba, hls and the 8-bit " +
                       "notations; convert into srgb-linear or srgb instead");
  if (parsed.has("--name"))
    return bad_input("--name goes with rgb, rgba, hls and the 8-bit notations");
  if (parsed.has("--gamut") && !has_gamut(target))
    return bad_input("--gamut: " + to + " has no gamut");
  OvGcGamut method = OvGcGamut::CSS;
  if (Outcome refused = parse_gamut(parsed, method); refused.failed()) return refused;
  OvGcColorValue value;
  std::string error, out;
  if (reads_input(parsed)) {
    return convert_lines([&](long number, std::string_view text, std::string& into,
                             std::string& why) {
      const PaletteLine kind =
          palette_line(number, text, why,
                       [&](std::string_view t, std::string& e) { return read_value(t, value, e); });
      if (kind == PaletteLine::COLOUR) write_value(value, target, method, into);
      return kind;
    });
  }
  if (!read_value(joined(parsed.words), value, error))
    return error.empty() ? Outcome{OUT_OF_MEMORY, "out of memory"} : bad_input(error);
  write_value(value, target, method, out);
  return write_line(out) ? Outcome{} : output_failure();
}

}  // namespace tool
