/*
 * Checks and opens the output of the commands that draw tiles, and turns failures of a sheet into
 * outcomes. A command calls parse_sheet first for the file and tile size, and open_sheet once it
 * knows its number of tiles. sheet_failure then serves for opening, adding and closing alike.
 */
#include "sheet.h"

#include <limits>

#include "materialfiles.h"

namespace tool {

const Option kSheetOptions[2] = {{"--output", true, "-o"}, {"--size", true}};

Outcome parse_sheet(const Arguments& parsed, const char* command, std::string& out, int& size) {
  long value = 128;
  const std::string expected =
      "is not a whole number of pixels from 1 to " + std::to_string(OVGC_PREVIEW_MAX_SIZE);
  if (Outcome refused =
          parse_integer(parsed, "--size", 1, OVGC_PREVIEW_MAX_SIZE, value, expected.c_str());
      refused.failed())
    return refused;
  size = static_cast<int>(value);
  const std::string* output = parsed.value("--output");
  if (!output) return bad_input(std::string(command) + " needs -o OUT (a .png, .svg or .pdf file)");
  out = *output;
  if (OvGcSheet::writes(out)) return {};
  return bad_input("-o: cannot tell the format of '" + out +
                   "': give it a .png, .svg or .pdf name");
}

Outcome sheet_failure(const OvGcSheet& sheet) {
  switch (sheet.failure()) {
    case OvGcSheet::OUT_OF_MEMORY:
      return {OUT_OF_MEMORY, sheet.error()};
    case OvGcSheet::WRITE:
      return {IO_FAILURE, sheet.error()};
    default:
      return bad_input(sheet.error());
  }
}

Outcome refuse_input_as_output(const std::string& out,
                               const std::vector<std::pair<std::string, std::string>>& inputs) {
  return refuse_input_as_output("-o", out, inputs);
}

Outcome open_sheet(OvGcSheet& sheet, const std::string& out, std::size_t count, int size, int lines,
                   OvGcSheet::Captions captions) {
  // The sheet counts tiles in an int, so a larger count is refused before the cast could change
  // it.
  if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return bad_input("too many tiles for one sheet");
  if (sheet.open(out, static_cast<int>(count), size, size, lines, captions)) return {};
  return sheet_failure(sheet);
}

std::size_t most_tiles(int size) {
  // Each tile is charged its margin in both directions, and the division rounds down. Captions are
  // not counted, so this is an upper bound and open_sheet may still refuse fewer tiles.
  const long tile = static_cast<long>(size + OvGcSheet::MARGIN) * (size + OvGcSheet::MARGIN);
  return static_cast<std::size_t>(OvGcSheet::MAX_PIXELS / tile);
}

}  // namespace tool
