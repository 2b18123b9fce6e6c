#ifndef OVGCNUMBERPREFIX_H
#define OVGCNUMBERPREFIX_H

// The number syntax where a number is followed by more text. Private to the library.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ovgcnumber.h"
#include "ovgctext.h"

namespace ovgc {

/// The most digits that a double holds exactly, whatever they are.
constexpr std::size_t kExactDigits = 15;

/// number_prefix for every number: out of line, for those that are not digits alone.
OvGcNumberError general_number_prefix(std::string_view text, double& value, std::size_t& used,
                                      OvGcNumberSyntax syntax) noexcept;

/// The number at the start of `text`, by the rules of OvGc_parse_number; `used` is how many
/// bytes it takes, 0 when there is none. `value` is written only when there is no error.
/// Digits alone after an optional '-', the commonest number, are read inline (exactly: a
/// double holds every integer of up to kExactDigits digits), as from_chars would read them.
inline OvGcNumberError number_prefix(std::string_view text, double& value, std::size_t& used,
                                     OvGcNumberSyntax syntax = OvGcNumberSyntax::OWN) noexcept {
  const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t last = std::min(text.size(), first + kExactDigits);
  std::size_t end = first;
  std::uint64_t integer = 0;
  while (end < last && text::digit(text[end]))
    integer = integer * 10 + static_cast<unsigned>(text[end++] - '0');
  const auto continues = [](char c) { return text::digit(c) || c == '.' || c == 'e' || c == 'E'; };
  if (end == first || (end < text.size() && continues(text[end])))
    return general_number_prefix(text, value, used, syntax);
  const double magnitude = static_cast<double>(integer);
  value = first ? -magnitude : magnitude;
  used = end;
  return OvGcNumberError::NONE;
}

}  // namespace ovgc

#endif
