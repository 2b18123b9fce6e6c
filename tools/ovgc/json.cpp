/*
 * Writes JSON to a stream piece by piece, remembering only a stack of closing brackets and three
 * flags. Each value passes through start_value(), which writes the comma, line break and indent
 * due before it, while open() and end() keep the stack and flags in step with the nesting. Two
 * number formatters stand beside the writer, one exact and one for people.
 */
#include "json.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tool {
namespace {

/// The length of the valid UTF-8 sequence at the start of `s`, or 0.
std::size_t utf8_length(std::string_view s) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
  if (lead < 0x80) return 1;
  // 0x80 to 0xbf only continue a sequence, and 0xc0 and 0xc1 could only start overlong forms, so
  // these leads keep length 0.
  if (lead >= 0xc2 && lead <= 0xdf) length = 2;
  if (lead >= 0xe0 && lead <= 0xef) length = 3;
  if (lead >= 0xf0 && lead <= 0xf4) length = 4;
  if (lead == 0xe0) low = 0xa0;   // no overlong form
  if (lead == 0xed) high = 0x9f;  // no surrogate
  if (lead == 0xf0) low = 0x90;   // no overlong form
  if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
  // The size is tested before at(1), so a sequence cut off by the end of the text is not read past
  // it. Bytes e0 80 80 fail here, as 80 is below the a0 that low then holds.
  if (length == 0 || s.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (at(i) < 0x80 || at(i) > 0xbf) return 0;
  return length;
}

}  // namespace

std::string shortest(double value) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string readable(double value) {
  // Written as a negation so that NaN, which fails every comparison, leaves here along with the
  // infinities and numbers too large for the cast to float.
  if (!(std::abs(value) <= std::numeric_limits<float>::max())) return shortest(value);
  char buffer[32];
  // 0.1 + 0.2 is 0.30000000000000004 as a double, but comes out as 0.3 here.
  return std::string(buffer,
                     std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value)).ptr);
}

void Json::start_value() {
  // The key's own text() call has already written the separator and cleared first_, so its value
  // follows directly.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (in_row_) {
    if (!first_) out_ << ", ";
  } else if (!open_.empty()) {
    out_ << (first_ ? "\n" : ",\n");
    out_ << std::string(2 * open_.size(), ' ');
  }
  first_ = false;
}

void Json::open(char bracket, bool inline_row) {
  // Must come before the push, so that the bracket is indented by the level it stands in, not the
  // one it opens.
  start_value();
  out_.put(bracket);
  open_.push_back(bracket == '{' ? '}' : ']');
  first_ = true;
  in_row_ = inline_row;
}

Json& Json::object() { return open('{', false), *this; }
Json& Json::array() { return open('[', false), *this; }
Json& Json::row() { return open('[', true), *this; }

// Needs an open level. An empty object or array closes on the same line. in_row_ is not kept for
// each level but simply cleared, so a row is for plain values and not for nested ones.
Json& Json::end() {
  const char bracket = open_.back();
  open_.pop_back();
  if (!first_ && !in_row_) out_ << '\n' << std::string(2 * open_.size(), ' ');
  in_row_ = false;
  out_.put(bracket);
  first_ = false;
  if (open_.empty()) out_.put('\n');
  return *this;
}

Json& Json::key(std::string_view name) {
  text(name);
  out_ << ": ";
  after_key_ = true;
  return *this;
}

Json& Json::text(std::string_view value) {
  start_value();
  out_.put('"');
  for (std::size_t i = 0; i < value.size();) {
    const auto byte = static_cast<unsigned char>(value[i]);
    if (byte == '"' || byte == '\\') {
      out_.put('\\').put(static_cast<char>(byte));
    } else if (byte == '\n') {
      out_ << "\\n";
    } else if (byte == '\t') {
      out_ << "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      const char* hex = "0123456789abcdef";
      out_ << "\\u00" << hex[byte >> 4] << hex[byte & 15];
    } else if (const std::size_t length = utf8_length(value.substr(i)); length > 0) {
      out_.write(value.data() + i, static_cast<std::streamsize>(length));
      i += length;
      continue;
    } else {
      // Only one byte is passed over, and reading resumes at the next: e2 82 41 gives two
      // replacement characters and then "A".
      out_ << "\xef\xbf\xbd";  // U+FFFD
    }
    ++i;
  }
  out_.put('"');
  return *this;
}

Json& Json::number(double value) {
  if (!std::isfinite(value)) return null();
  start_value();
  out_ << shortest(value);
  return *this;
}

Json& Json::integer(long value) {
  start_value();
  out_ << value;
  return *this;
}

Json& Json::boolean(bool value) {
  start_value();
  out_ << (value ? "true" : "false");
  return *this;
}

Json& Json::null() {
  start_value();
  out_ << "null";
  return *this;
}

Json& Json::raw(std::string_view value) {
  start_value();
  out_ << value;
  return *this;
}

}  // namespace tool
