/*
 * Turns values into text and sends it to the caller's stream. The number, string and token
 * operators all end in `write`, which takes an explicit length, so nothing here depends on the
 * stream's formatting flags. The indentation helpers build on the same operators.
 */
#include "ovjournal.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>

#include "ovstring.h"

OvEndExprToken ovEndExpr;

namespace {

constexpr int kIndentStep = 2;

// The buffer must fit the longest value, because the error code of to_chars is not looked at.
template <class Number>
std::size_t to_text(char* buffer, std::size_t size, Number value) {
  return static_cast<std::size_t>(std::to_chars(buffer, buffer + size, value).ptr - buffer);
}

}  // namespace

OvJournal& OvJournal::write(const char* text, std::size_t length) {
  out_.write(text, static_cast<std::streamsize>(length));
  return *this;
}

OvJournal& OvJournal::operator<<(int value) {
  // The longest int, -2147483648, takes 11 characters.
  char buffer[16];
  return write(buffer, to_text(buffer, sizeof buffer, value));
}

OvJournal& OvJournal::operator<<(unsigned int value) {
  char buffer[16];
  return write(buffer, to_text(buffer, sizeof buffer, value));
}

OvJournal& OvJournal::operator<<(double value) {
  if (std::isnan(value)) return write("nan", 3);  // one spelling, whatever the sign bit
  // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308.
  char buffer[32];
  return write(buffer, to_text(buffer, sizeof buffer, value));
}

OvJournal& OvJournal::operator<<(const char* text) {
  return text ? write(text, std::strlen(text)) : *this;
}

OvJournal& OvJournal::operator<<(const OvString& text) {
  return write(text.c_str(), text.length());
}

OvJournal& OvJournal::operator<<(const OvToken& token) { return *this << token.text(); }

void Ov_DebugIndentation(OvJournal& journal, int width) {
  static const char blanks[] = "                                ";
  constexpr int chunk = sizeof blanks - 1;
  for (; width > chunk; width -= chunk) journal << blanks;
  // Starts inside the string so that exactly `width` blanks remain before its end: for 3, the last
  // three.
  if (width > 0) journal << (blanks + chunk - width);
}

int Ov_DebugIndentStep() { return kIndentStep; }
