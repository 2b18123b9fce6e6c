#ifndef OVGC_TOOL_NOTATION_H
#define OVGC_TOOL_NOTATION_H

// The command line's notation of a colour: MODEL C1 C2 C3 [C4] [--name NAME], with MODEL
// one of rgb, rgba and hls, and the components in the model's own scale.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ovgccolor_i.h>

namespace tool {

/// A number in the syntax of OvGc_parse_number; on failure, `error` says why.
bool parse_number(std::string_view word, double& value, std::string& error);

/// The colour written by `words`; null with `error` set when they do not write one.
std::unique_ptr<OvGcColor> parse_color(const std::vector<std::string>& words, std::string& error);

/// The words of one input line: blank-separated, except that what follows --name is one
/// word, the rest of the line without its surrounding blanks.
std::vector<std::string> split_line(std::string_view line);

/// `model` is rgb, rgba or hls; gives the converted colour, null when memory ran out.
std::unique_ptr<OvGcColor> convert(const OvGcColor& color, std::string_view model);

/// The colour in the notation above, numbers in their shortest round-trip form; line breaks
/// in the name are written as blanks, so that the colour stays on one line.
std::string format(const OvGcColor& color);

}  // namespace tool

#endif
