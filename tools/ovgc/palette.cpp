/*
 * Reads colours from standard input line by line and reports what became of them, as messages or
 * as entries of a JSON document. StandardInput supplies the bytes, palette_line sorts each line,
 * and not_a_colour decides between comment and error for those that did not read. For JSON,
 * start_document must come before the first json_colour, which adds to the array it leaves open.
 */
#include "palette.h"

#include <unistd.h>

#include <cerrno>

#include <ovgcnotation.h>

#include "notation.h"
#include "output.h"
#include "ovgctext.h"

namespace tool {

std::size_t StandardInput::fill(char* into, std::size_t room) {
  ssize_t got;
  do got = ::read(STDIN_FILENO, into, room);
  while (got < 0 && errno == EINTR);
  if (got < 0) error = errno;
  // Zero stands for both the end of input and a failure; only `error` tells them apart.
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void say_line(long number, const std::string& message) {
  say("line " + std::to_string(number) + ": " + message);
}

PaletteLine not_a_colour(long number, std::string_view text, const std::string& error) {
  const std::string_view trimmed = ovgc::text::trim(text);
  // An empty error means that memory ran out, so the line is bad even if it starts with #: it was
  // never judged as a colour.
  if (error.empty() || trimmed.empty() || trimmed[0] != '#') return PaletteLine::BAD;
  if (looks_like_hex(trimmed))
    say("warning: line " + std::to_string(number) + ": " + error + "; passed through as a comment");
  return PaletteLine::COMMENT;
}

PaletteLine palette_line(long number, std::string_view text, std::unique_ptr<OvGcColor>& color,
                         std::string& error) {
  return palette_line(number, text, error, [&](std::string_view line, std::string& why) {
    color = OvGc_parse_color(line, &why);
    return color != nullptr;
  });
}

// The pointer leads into the caller's optional, which therefore has to outlive its use.
Json* start_document(std::optional<Json>& json, const Arguments& parsed, std::string_view target) {
  if (!parsed.has("--json")) return nullptr;
  json.emplace(std::cout);
  json->object().key("target").text(target).key("colours").array();
  return &*json;
}

void json_colour(Json& json, long line, std::string_view input, const std::string& output,
                 const std::string& error) {
  json.object();
  if (line > 0) json.key("line").integer(line);
  json.key("input").text(input);
  // An empty `error` is what marks success, so a caller with a failure must pass some text;
  // convert_lines fills in "out of memory" for that reason.
  error.empty() ? json.key("output").text(output) : json.key("error").text(error);
  json.end();
}

}  // namespace tool
