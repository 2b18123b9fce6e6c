#ifndef OVGC_TOOL_PALETTE_H
#define OVGC_TOOL_PALETTE_H

// Palettes on standard input: one colour a line, with blank lines and comments.

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <ovgccolor_i.h>

#include "command.h"
#include "json.h"
#include "output.h"
#include "ovgclines.h"
#include "ovgctext.h"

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

/// What a line that `read` did not take is, `error` saying why it did not: a comment when
/// it starts with # (said when it looks like a mistyped hex colour, so that no typo passes
/// unseen), else a bad line.
PaletteLine not_a_colour(long number, std::string_view text, const std::string& error);

/// Reads palette line `number` with `read(text, error)`, true for a colour: a colour, a
/// blank line, a comment or a bad line, with `error` saying why (empty when memory ran out).
template <class Read>
PaletteLine palette_line(long number, std::string_view text, std::string& error, Read read) {
  if (ovgc::text::trim(text).empty()) return PaletteLine::BLANK;
  error.clear();
  return read(text, error) ? PaletteLine::COLOUR : not_a_colour(number, text, error);
}

/// Reads palette line `number` as a colour of the library into `color`.
PaletteLine palette_line(long number, std::string_view text, std::unique_ptr<OvGcColor>& color,
                         std::string& error);

/// The document of convert --json, started with its target when --json is given (the
/// colours follow, each through json_colour); null without it.
Json* start_document(std::optional<Json>& json, const Arguments& parsed, std::string_view target);

/// One colour of the document: its line (0 for the command line's), its text, and what it
/// became or why it could not.
void json_colour(Json& json, long line, std::string_view input, const std::string& output,
                 const std::string& error);

/// Converts standard input line by line, in constant memory: `convert(number, text, out,
/// error)` reads a palette line and, for a colour, writes its line into `out`. Blank lines
/// and comments pass through, so that output lines match input lines; a bad line is said
/// with its number (BAD with `error` empty: out of memory) and the others still converted.
/// With `json`, each colour goes into its document instead, blank lines and comments left
/// out.
template <class Convert>
Outcome convert_lines(Convert convert, Json* json = nullptr) {
  Status status = DONE;
  bool written = true;
  std::string out;  // each line's text, in one buffer
  std::string error;
  Outcome read = for_each_line(status, [&](long number, std::string_view text) {
    const PaletteLine kind = convert(number, text, out, error);
    if (kind == PaletteLine::BLANK || kind == PaletteLine::COMMENT)
      return written = json || write_line(kind == PaletteLine::BLANK ? std::string_view() : text);
    const bool done = kind == PaletteLine::COLOUR;
    if (!done) {
      if (error.empty()) error = "out of memory";
      say_line(number, error);
      status = BAD_INPUT;
    }
    if (json) json_colour(*json, number, text, out, done ? std::string() : error);
    if (done && !json) return written = write_line(out);
    return written = static_cast<bool>(std::cout);
  });
  if (!written) return output_failure();
  return read.failed() ? read : Outcome{status, {}};
}

}  // namespace tool

#endif
