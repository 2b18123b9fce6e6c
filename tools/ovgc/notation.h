#ifndef OVGC_TOOL_NOTATION_H
#define OVGC_TOOL_NOTATION_H

// What the program makes of colours on top of the library's notation: the targets of
// convert, and the palette lines that are comments.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ovgccolor_i.h>
#include <ovgcnotation.h>

namespace tool {

/// A target of convert --to: a model to convert into (rgb, rgba, hls), or a notation that
/// writes any model (hex, css-rgb, css-hsl, css-name).
struct Target {
  const char* name;
  void (OvGcColor::*conversion)(OvGcColor*& result) const;  // null: written as it is
  OvGcNotation notation;
};

/// The target called `name`, or null.
const Target* find_target(std::string_view name);

/// The names of the targets, for messages: "rgb, rgba, hls, hex, css-rgb, css-hsl or css-name".
const char* target_names();

/// The names of the targets, for a suggestion.
std::vector<std::string> target_list();

/// A colour name one letter away from `word` (dropped, changed or added), for a
/// suggestion; empty when `word` is no word of letters, is a colour, or none is near.
std::string color_name_near(std::string_view word);

/// `color` in `target`, into `out` (its storage reused); false, with `out` empty, when
/// memory ran out.
bool converted(const OvGcColor& color, const Target& target, std::string& out);

/// A number in the syntax of OvGc_parse_number; on failure, `error` says why.
bool parse_number(std::string_view word, double& value, std::string& error);

/// True for a line that reads as a hex colour with too few or too many digits ("#ff000",
/// perhaps followed by --name, or by -- and the second colour of a pair): a palette line
/// that is not a colour is a comment when it starts with #, unless it looks like this.
bool looks_like_hex(std::string_view line);

}  // namespace tool

#endif
