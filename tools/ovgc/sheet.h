#ifndef OVGC_TOOL_SHEET_H
#define OVGC_TOOL_SHEET_H

// The sheets of tiles that the preview and swatch commands draw.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <ovgcpreview.h>

#include "command.h"

namespace tool {

/// The options of a command that draws.
extern const Option kSheetOptions[2];

/// The -o OUT of a command that draws, checked to be a file a sheet writes, and its --size
/// (128 by default).
Outcome parse_sheet(const Arguments& parsed, const char* command, std::string& out, int& size);

/// The outcome of the sheet's failure.
Outcome sheet_failure(const OvGcSheet& sheet);

/// Refuses an output `out` that is one of the command's `inputs`, which pair each file with
/// what it is.
Outcome refuse_input_as_output(const std::string& out,
                               const std::vector<std::pair<std::string, std::string>>& inputs);

/// Opens `sheet` for `count` tiles of `size` pixels.
Outcome open_sheet(OvGcSheet& sheet, const std::string& out, std::size_t count, int size, int lines,
                   OvGcSheet::Captions captions);

/// No sheet of tiles `size` pixels across holds more than this many, so reading stops there.
std::size_t most_tiles(int size);

}  // namespace tool

#endif
