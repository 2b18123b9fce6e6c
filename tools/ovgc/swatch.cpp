// ovgc swatch: colours drawn as a sheet of swatches.

#include <memory>
#include <new>
#include <string>
#include <vector>

#include <ovgcnotation.h>
#include <ovgcpreview.h>

#include "command.h"
#include "output.h"
#include "palette.h"
#include "sheet.h"

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc swatch [--size N] -o OUT [COLOUR ...]\n"
    "\n"
    "Draws each COLOUR (one argument each: quote a colour of several words) as a tile N\n"
    "pixels across (128 by default, at most 4096), filled with it, its name and hex value\n"
    "written on it in black or white, whichever reads better; without COLOUR, the palette\n"
    "on standard input, one colour a line (blank lines and comments skipped). The sheet is\n"
    "PNG, SVG or PDF as OUT's extension says. A bad colour is reported and the others are\n"
    "still drawn, with exit status 2.\n"
    "\n"
    "example: ovgc swatch -o sky.svg '#87ceeb' 'rgb 0 0 0.5 --name navy' 'hsl(200 60% 40%)'\n";

using Colors = std::vector<std::unique_ptr<OvGcColor>>;

/// The colours of the palette on standard input, no more than `most`.
Outcome read_palette(std::size_t most, int size, Colors& colors, Status& status) {
  // Set once there is one colour too many, which tells a palette that just fits from one that does
  // not. With `most` at 3, the third colour reads on and the fourth stops the reading and is
  // refused below.
  bool full = false;
  std::unique_ptr<OvGcColor> color;
  std::string error;
  Outcome read = for_each_line(status, [&](long number, std::string_view text) {
    const PaletteLine kind = palette_line(number, text, color, error);
    // A bad line without a message means that memory ran out while the message was made, so it is
    // not reported as a bad colour.
    if (kind == PaletteLine::BAD && error.empty()) throw std::bad_alloc();
    if (kind == PaletteLine::BAD) {
      say_line(number, error);
      status = BAD_INPUT;
    }
    if (kind == PaletteLine::COLOUR) colors.push_back(std::move(color));
    // Returning false ends the reading; the assignment inside records why it ended.
    return !(full = colors.size() > most);
  });
  if (read.failed() || !full) return read;
  return bad_input("more colours than one sheet of " + std::to_string(size) + "-pixel tiles holds");
}

/// The two captions of a swatch: the name, or the CSS name of the value where it has one;
/// then the value.
std::vector<std::string> captions(const OvGcColor& color) {
  std::string name(color.get_name().view());
  const std::string hex = OvGc_format_color(color, OvGcNotation::HEX);
  if (name.empty()) {
    name = OvGc_format_color(color, OvGcNotation::CSS_NAME);
    // Getting the hex value back means the colour has no CSS name; clearing it avoids writing the
    // same value twice.
    if (name == hex) name.clear();
  }
  // Keeps what stands before the first blank, or the whole text when there is none.
  return {name, hex.substr(0, hex.find(' '))};
}

Outcome run(const Arguments& parsed) {
  std::string out;
  int size = 0;
  if (Outcome refused = parse_sheet(parsed, "swatch", out, size); refused.failed()) return refused;
  if (parsed.separated) return bad_input("swatch takes no --");
  Status status = DONE;
  Colors colors;
  // A word that cannot be read is reported and passed over, so the remaining colours are still
  // drawn and only the exit status shows it.
  for (const std::string& word : parsed.words) {
    std::string error;
    std::unique_ptr<OvGcColor> color = OvGc_parse_color(word, &error);
    if (!color && error.empty()) throw std::bad_alloc();
    if (color) {
      colors.push_back(std::move(color));
    } else {
      std::string message = "'" + word + "': ";
      say(message += error);
      status = BAD_INPUT;
    }
  }
  // Standard input is read only when no colour was given as an argument. Arguments are not held to
  // most_tiles here; open_sheet judges their number.
  if (parsed.words.empty())
    if (Outcome read = read_palette(most_tiles(size), size, colors, status); read.failed())
      return read;
  // A nonzero status means the bad colours were already reported, so no second message is given;
  // otherwise there was simply nothing to draw.
  if (colors.empty())
    return status ? Outcome{status, {}} : bad_input("swatch needs at least one colour");
  // Only matters when the palette came from standard input, which may be redirected from the very
  // file that -o names.
  if (parsed.words.empty())
    if (Outcome refused = refuse_input_as_output(out, {{"/dev/stdin", "standard input"}});
        refused.failed())
      return refused;
  OvGcSheet sheet;
  if (Outcome refused = open_sheet(sheet, out, colors.size(), size, 2, OvGcSheet::ON_IMAGE);
      refused.failed())
    return refused;
  for (const auto& color : colors) {
    OvGcImage image;
    if (!OvGcPreview_render_swatch(*color, size, size, image)) throw std::bad_alloc();
    if (!sheet.add(image, captions(*color))) return sheet_failure(sheet);
  }
  // Closing can fail as well, and that failure takes the place of a status left by a bad colour.
  return sheet.close() ? Outcome{status, {}} : sheet_failure(sheet);
}

}  // namespace

extern const Command kSwatch("swatch", "draw colours as a sheet of swatches",
                             "ovgc swatch -o sky.svg '#87ceeb' navy", kUsage, kSheetOptions, run);

}  // namespace tool
