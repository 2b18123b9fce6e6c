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

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc convert --to TARGET [--linear | --srgb] [--json] [COLOUR | -]\n"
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
    "example: ovgc convert --to hls rgb 1 0.5 0 --name orange\n"
    "         ovgc convert --to hex 'hsl(30 100% 50%)'\n"
    "         ovgc convert --to rgb < palette.txt\n";

const Option kOptions[] = {
    {"--to", true}, {"--name", true}, {"--linear", false}, {"--srgb", false}, {"--json", false}};

using Transfer = std::unique_ptr<OvGcColor> (*)(const OvGcColor&) noexcept;

/// What convert does to each colour: the transfer asked for, if any, then the target.
struct Conversion {
  const Target* target;
  Transfer transfer;
};

/// `color` converted as `how` says, into `out`; false, with `out` empty, when memory ran out.
bool convert_one(const OvGcColor& color, const Conversion& how, std::string& out) {
  if (!how.transfer) return converted(color, *how.target, out);
  const std::unique_ptr<OvGcColor> moved = how.transfer(color);
  if (moved) return converted(*moved, *how.target, out);
  out.clear();
  return false;
}

/// One colour of the JSON document: its line (0 for the command line's), its text, and
/// what it became or why it could not.
void json_colour(Json& json, long line, std::string_view input, const std::string& output,
                 const std::string& error) {
  json.object();
  if (line > 0) json.key("line").integer(line);
  json.key("input").text(input);
  error.empty() ? json.key("output").text(output) : json.key("error").text(error);
  json.end();
}

/// Converts standard input line by line, in constant memory; with `json`, into the
/// colours of its document, blank lines and comments left out.
Outcome convert_stream(const Conversion& how, Json* json) {
  Status status = DONE;
  bool written = true;
  std::string out;  // each line's text, in one buffer
  std::unique_ptr<OvGcColor> color;
  std::string error;
  Outcome read = for_each_line(status, [&](long number, std::string_view text) {
    const PaletteLine kind = palette_line(number, text, color, error);
    // Blank lines and comments pass through, so output lines match input lines.
    if (kind == PaletteLine::BLANK || kind == PaletteLine::COMMENT)
      return written = json || write_line(kind == PaletteLine::BLANK ? std::string_view() : text);
    const bool done = kind == PaletteLine::COLOUR && convert_one(*color, how, out);
    if (!done) {
      if (kind == PaletteLine::COLOUR || error.empty()) error = "out of memory";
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

Outcome run(const Arguments& parsed) {
  if (parsed.separated) return bad_input("convert takes no --");
  const std::string* to = parsed.value("--to");
  if (!to) return bad_input("convert needs --to MODEL");
  Conversion how{find_target(*to), nullptr};
  if (!how.target)
    return bad_input("unknown model '" + *to + "'" + did_you_mean(*to, target_list()) +
                     " (expected " + target_names() + ")");
  if (parsed.has("--linear") && parsed.has("--srgb"))
    return bad_input("--linear and --srgb go in opposite directions; give one");
  if (parsed.has("--linear")) how.transfer = &OvGc_srgb_to_linear;
  if (parsed.has("--srgb")) how.transfer = &OvGc_linear_to_srgb;
  std::optional<Json> json;
  if (parsed.has("--json")) {
    json.emplace(std::cout);
    json->object().key("target").text(how.target->name).key("colours").array();
  }
  Outcome outcome;
  if (parsed.words.empty() || (parsed.words.size() == 1 && parsed.words[0] == "-")) {
    if (parsed.has("--name"))
      return bad_input("--name goes with a colour given on the command line");
    outcome = convert_stream(how, json ? &*json : nullptr);
  } else {
    std::string error;
    const std::unique_ptr<OvGcColor> color = parse_words(parsed.words, &parsed, error);
    if (!color) return bad_input(error);
    std::string out;
    if (!convert_one(*color, how, out)) return bad_input("out of memory");
    if (json) {
      std::string words;
      for (const std::string& word : parsed.words)
        words.append(words.empty() ? "" : " ").append(word);
      json_colour(*json, 0, words, out, "");
    } else if (!write_line(out)) {
      return output_failure();
    }
  }
  if (json) json->end().end();
  return std::cout ? outcome : output_failure();
}

}  // namespace

extern const Command kConvert("convert", "convert colours into another model",
                              "ovgc convert --to hls rgb 1 0.5 0", kUsage, kOptions, run);

}  // namespace tool
