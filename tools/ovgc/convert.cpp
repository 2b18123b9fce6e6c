// ovgc convert: colours into another model or notation, one given or a palette.

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <ovgcnotation.h>

#include "command.h"
#include "json.h"
#include "notation.h"
#include "output.h"
#include "palette.h"
#include "values.h"

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc convert --to TARGET [--linear | --srgb | --gamut css|clip] [--json]\n"
    "                    [COLOUR | -]\n"
    "\n"
    "Prints COLOUR converted into TARGET on one line: a model (rgb, rgba, hls) in the\n"
    "library's notation, or a CSS notation of any model (hex, css-rgb, css-hsl, css-name:\n"
    "the colour's CSS name where it has one, otherwise hex). --linear decodes the sRGB\n"
    "values first into linear light, --srgb encodes linear values. Without COLOUR (or with\n"
    "-), converts standard input, one colour a line, and writes one line for each: blank\n"
    "lines stay blank and lines starting with # that are not a colour pass through as\n"
    "comments (one that looks like a mistyped hex colour is warned about); a bad line is\n"
    "reported on standard error with its number, and the others are still converted.\n"
    "TARGET is read in any case. --json writes one JSON document instead (docs/json.md).\n"
    "\n"
    "TARGET may also be a colour space (srgb, srgb-linear, hsl, hwb, lab, lch, oklab,\n"
    "oklch, xyz-d65, xyz-d50, display-p3, a98-rgb, prophoto-rgb, rec2020): its name and\n"
    "components, each the shortest decimal that reads back to the same double, then\n"
    "' / ALPHA' when alpha is below 1. Lab and LCh lightness go from 0 to 100, OKLab and\n"
    "OKLCh lightness from 0 to 1, XYZ and RGB from 0 to 1, HSL saturation and lightness and\n"
    "HWB whiteness and blackness from 0 to 100; hues are in degrees, a powerless one 0.\n"
    "Or css-SPACE: the colour in SPACE as CSS serialises it (lab(), oklch(), hwb(), and\n"
    "color() for the spaces without a function of their own); or css: the colour as CSS\n"
    "serialises it, in the space it was written in. These read the colour as written, its\n"
    "alpha straight, so a transparent colour keeps its colour, and bring it into a space\n"
    "with a gamut by CSS's gamut mapping, or by clipping with --gamut clip; a name follows\n"
    "as with the other targets.\n"
    "\n"
    "example: ovgc convert --to hls rgb 1 0.5 0 --name orange\n"
    "         ovgc convert --to hex 'hsl(30 100% 50%)'\n"
    "         ovgc convert --to rgb < palette.txt\n"
    "         ovgc convert --to oklch 'color(display-p3 1 0 0)'\n";

const Option kOptions[] = {{"--to", true},    {"--name", true},  {"--linear", false},
                           {"--srgb", false}, {"--json", false}, {"--gamut", true}};

using Transfer = std::unique_ptr<OvGcColor> (*)(const OvGcColor&) noexcept;

/// What convert does to each colour: the transfer asked for, if any, then the target.
struct Conversion {
  // Null only while run is still choosing; convert_one dereferences it unchecked.
  const Target* target;
  Transfer transfer;
};

/// `color` converted as `how` says, into `out`; false, with `out` empty, when memory ran out.
bool convert_one(const OvGcColor& color, const Conversion& how, std::string& out) {
  if (!how.transfer) return converted(color, *how.target, out);
  // The transfer makes a new colour, and null from it means memory ran out; `out` is then cleared
  // so that no earlier text is left in it.
  const std::unique_ptr<OvGcColor> moved = how.transfer(color);
  if (moved) return converted(*moved, *how.target, out);
  out.clear();
  return false;
}

/// Converts standard input line by line, in constant memory, as convert_lines does.
Outcome convert_stream(const Conversion& how, Json* json) {
  // Declared outside the lambda, which holds it by reference: palette_line fills it and
  // convert_one reads it within the same call.
  std::unique_ptr<OvGcColor> color;
  return convert_lines(
      [&](long number, std::string_view text, std::string& out, std::string& error) {
        const PaletteLine kind = palette_line(number, text, color, error);
        // The order of the test matters: a blank line, a comment or a bad line is returned before
        // `color` is read, since only COLOUR says that it holds this line's colour.
        if (kind != PaletteLine::COLOUR || convert_one(*color, how, out)) return kind;
        // BAD with an empty error stands for a conversion that ran out of memory, the sign
        // convert_values reads the same way for a single colour.
        error.clear();
        return PaletteLine::BAD;
      },
      json);
}

Outcome run(const Arguments& parsed) {
  if (parsed.separated) return bad_input("convert takes no --");
  const std::string* to = parsed.value("--to");
  if (!to) return bad_input("convert needs --to MODEL");
  Conversion how{find_target(*to), nullptr};
  // Value targets are looked up only when find_target does not know the name, so its table wins
  // for a name in both. They leave here, since convert_values does its own option checks, reading
  // and output.
  if (ValueTarget value; !how.target && find_value_target(*to, value))
    return convert_values(parsed, value);
  // Both tables' names go into one list so that the suggestion for a typo can come from either.
  if (!how.target) {
    std::vector<std::string> names = target_list();
    const std::vector<std::string> more = value_target_list();
    names.insert(names.end(), more.begin(), more.end());
    return bad_input("unknown target '" + *to + "'" + did_you_mean(*to, names) + " (expected " +
                     target_names() + "; or " + value_target_names() + ")");
  }
  if (parsed.has("--gamut"))
    return bad_input("--gamut goes with a space or a CSS form of one; " + *to +
                     " maps into sRGB as CSS does");
  if (parsed.has("--linear") && parsed.has("--srgb"))
    return bad_input("--linear and --srgb go in opposite directions; give one");
  // At most one of these two lines takes effect, as giving both options was refused above; with
  // neither, the transfer stays null.
  if (parsed.has("--linear")) how.transfer = &OvGc_srgb_to_linear;
  if (parsed.has("--srgb")) how.transfer = &OvGc_linear_to_srgb;
  std::optional<Json> document;
  // `json` is null without --json; otherwise it points into `document`, which therefore has to
  // live until the closing ends are written.
  Json* const json = start_document(document, parsed, how.target->name);
  Outcome outcome;
  // No words and a lone - both mean standard input; a - among other words is left to the colour
  // parser.
  if (parsed.words.empty() || (parsed.words.size() == 1 && parsed.words[0] == "-")) {
    if (parsed.has("--name"))
      return bad_input("--name goes with a colour given on the command line");
    outcome = convert_stream(how, json);
  } else {
    std::string error;
    const std::unique_ptr<OvGcColor> color = parse_words(parsed.words, &parsed, error);
    if (!color) return bad_input(error);
    std::string out;
    if (!convert_one(*color, how, out)) return bad_input("out of memory");
    if (json) {
      json_colour(*json, 0, joined(parsed.words), out, "");
    } else if (!write_line(out)) {
      return output_failure();
    }
  }
  // Closes the two levels that start_document left open, for a stream and a single colour alike.
  if (json) json->end().end();
  // A failed stream outranks `outcome`: a run with some bad lines still reports the lost output,
  // the worse of the two.
  return std::cout ? outcome : output_failure();
}

}  // namespace

// A const at namespace scope is local to its file unless declared extern, and the table in
// commands.cpp refers to this one by name. The option count is deduced from the array, here 6.
extern const Command kConvert("convert", "convert colours into another model",
                              "ovgc convert --to hls rgb 1 0.5 0", kUsage, kOptions, run);

}  // namespace tool
