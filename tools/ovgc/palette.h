#ifndef OVGC_TOOL_PALETTE_H
#define OVGC_TOOL_PALETTE_H

// Palettes on standard input: one colour a line, with blank lines and comments.

#include <memory>
#include <string>
#include <string_view>

#include <ovgccolor_i.h>

#include "command.h"
#include "ovgclines.h"

namespace tool {

/// The longest palette line, in bytes without its line break.
constexpr std::size_t kMaxPaletteLine = 4096;

/// Standard input straight from its descriptor, which nothing else reads: a terminal gives
/// each line as it is typed, a file or pipe a block at a time.
struct StandardInput {
  int error = 0;  // errno of the read that failed; 0 while none has

  bool failed() const { return error != 0; }
  std::size_t fill(char* into, std::size_t room);
};

/// Says "line NUMBER: MESSAGE".
void say_line(long number, const std::string& message);

/// Reads standard input as the material reader reads its lines, in constant memory, and
/// gives each line to `take(number, text)`; `take` returns false to stop. A line longer
/// than kMaxPaletteLine is skipped and said, and `status` becomes BAD_INPUT. The outcome of
/// a failed read, or nothing.
template <class Take>
Outcome for_each_line(Status& status, Take take) {
  StandardInput input;
  ovgc::lines::Splitter<StandardInput, 1 << 16, kMaxPaletteLine> lines(input);
  std::string line;
  bool too_long = false;
  while (lines.next(line, too_long)) {
    if (!too_long) {
      if (!take(lines.number(), std::string_view(line))) break;
      continue;
    }
    say_line(lines.number(), "longer than " + std::to_string(kMaxPaletteLine) + " bytes, skipped");
    status = BAD_INPUT;
  }
  if (input.failed()) return io_failure("cannot read standard input", input.error);
  return {};
}

/// What a palette line holds.
enum class PaletteLine { COLOUR, BLANK, COMMENT, BAD };

/// Reads palette line `number`: a colour into `color`; a blank line; a comment, a line
/// starting with # that is not a whole colour (said when it looks like a mistyped hex
/// colour, so that no typo passes unseen); or a bad line, with `error` saying why (empty
/// when memory ran out).
PaletteLine palette_line(long number, std::string_view text, std::unique_ptr<OvGcColor>& color,
                         std::string& error);

}  // namespace tool

#endif
