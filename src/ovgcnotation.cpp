#include "ovgcnotation.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

/// The word without a leading '+'; from_chars takes a '-' only. Empty when the sign is
/// not followed by a digit or a point, so that "+-1" and "+" are refused.
std::string_view unsigned_plus(std::string_view word) {
  if (word.empty() || word[0] != '+') return word;
  if (word.size() < 2 || !(digit(word[1]) || word[1] == '.')) return {};
  return word.substr(1);
}

/// The power of ten of a well-formed number's first significant digit, with its exponent;
/// only called for a number out of a double's range, so its digits are not all 0.
long decimal_magnitude(std::string_view word) {
  std::size_t at = word[0] == '-' ? 1 : 0;
  long before_point = 0, leading_zeros = 0;
  bool point = false, significant = false;
  for (; at < word.size() && word[at] != 'e' && word[at] != 'E'; ++at) {
    if (word[at] == '.') {
      point = true;
    } else if (significant || word[at] != '0') {
      significant = true;
      if (!point) ++before_point;
    } else if (point) {
      ++leading_zeros;
    }
  }
  long exponent = 0;
  if (at < word.size()) {
    ++at;
    const bool negative = word[at] == '-';
    if (word[at] == '-' || word[at] == '+') ++at;
    for (; at < word.size() && exponent < 100000; ++at) exponent = exponent * 10 + (word[at] - '0');
    if (negative) exponent = -exponent;
  }
  return (before_point > 0 ? before_point - 1 : -leading_zeros - 1) + exponent;
}

}  // namespace

OvGcNumberError OvGc_parse_number(std::string_view word, double& value) noexcept {
  word = unsigned_plus(word);
  const std::size_t first = !word.empty() && word[0] == '-' ? 1 : 0;
  // from_chars also reads inf, nan and, after a sign, nothing else that is not a number.
  if (first >= word.size() || !(digit(word[first]) || word[first] == '.'))
    return OvGcNumberError::NOT_A_NUMBER;
  double parsed = 0;
  const char* end = word.data() + word.size();
  const auto [stop, code] = std::from_chars(word.data(), end, parsed, std::chars_format::general);
  if (stop != end || (code != std::errc() && code != std::errc::result_out_of_range))
    return OvGcNumberError::NOT_A_NUMBER;
  if (code == std::errc::result_out_of_range) {
    if (decimal_magnitude(word) >= 0) return OvGcNumberError::OUT_OF_RANGE;
    parsed = first ? -0.0 : 0.0;  // below the smallest subnormal
  }
  value = parsed;
  return OvGcNumberError::NONE;
}

OvGcNumberError OvGc_parse_integer(std::string_view word, long& value, long min,
                                   long max) noexcept {
  word = unsigned_plus(word);
  const std::size_t first = !word.empty() && word[0] == '-' ? 1 : 0;
  if (first >= word.size() || !digit(word[first])) return OvGcNumberError::NOT_A_NUMBER;
  long parsed = 0;
  const char* end = word.data() + word.size();
  const auto [stop, code] = std::from_chars(word.data(), end, parsed);
  if (stop != end || (code != std::errc() && code != std::errc::result_out_of_range))
    return OvGcNumberError::NOT_A_NUMBER;
  if (code == std::errc::result_out_of_range || parsed < min || parsed > max)
    return OvGcNumberError::OUT_OF_RANGE;
  value = parsed;
  return OvGcNumberError::NONE;
}
