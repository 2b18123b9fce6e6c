#ifndef OVGC_TOOL_JSON_H
#define OVGC_TOOL_JSON_H

// The program's JSON: one document written as it is made, in the order its keys are
// given, so that a listing of a million materials needs no more memory than one.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

/// Writes one JSON document to a stream, indented by two blanks a level. Numbers are the
/// shortest decimals that read back to the same double (NaN and the infinities, which JSON
/// has not, as null); text is UTF-8, a byte that is not part of a valid sequence written
/// as U+FFFD. The caller keeps the nesting right: a key before each value of an object.
class Json {
 public:
  explicit Json(std::ostream& out) : out_(out) {}
  Json(const Json&) = delete;
  Json& operator=(const Json&) = delete;

  Json& object();
  Json& array();
  /// An array written on one line, for a few numbers: [0.5, 0.25, 0, 1].
  Json& row();
  /// Closes the innermost object or array; the document ends with a line break.
  Json& end();
  Json& key(std::string_view name);
  Json& text(std::string_view value);
  Json& number(double value);
  Json& integer(long value);
  Json& boolean(bool value);
  Json& null();
  /// A value that is JSON text already, written as it is, on one line.
  Json& raw(std::string_view value);

 private:
  void start_value();
  void open(char bracket, bool inline_row);

  std::ostream& out_;
  std::vector<char> open_;  // the closing bracket of each level
  bool in_row_ = false;     // inside an array written on one line
  bool first_ = true;       // nothing written yet at this level
  bool after_key_ = false;
};

/// `value` as the shortest decimal that reads back to it ("0.3", "20", "1e-12"); "nan",
/// "inf" and "-inf" as they are.
std::string shortest(double value);

/// `value` for a person to read: the shortest decimal of the nearest single-precision
/// number, so that a value derived from a file's number (a shininess on the material's
/// scale, a transparency from an opacity) shows neither the noise of the arithmetic nor
/// more digits than the file's single-precision numbers hold; as shortest() beyond that
/// range.
std::string readable(double value);

}  // namespace tool

#endif
