#include "ovgcnumber.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "ovgcnumberprefix.h"
#include "ovgctext.h"

namespace {

using ovgc::text::digit;

/// The word without a leading '+'; from_chars takes a '-' only. Empty when the sign is
/// not followed by a digit or a point, so that "+-1" and "+" are refused.
std::string_view unsigned_plus(std::string_view word) {
  if (word.empty() || word[0] != '+') return word;
  if (word.size() < 2 || !(digit(word[1]) || word[1] == '.')) return {};
  return word.substr(1);
}

/// A number's digit counts and exponent are held within ±kSaturated: far beyond the length
/// of any text, so that a saturated value keeps the sign of every sum it enters, and no sum
/// of two overflows.
constexpr long long kSaturated = 1LL << 61;

long long saturated(long long v) { return std::min(std::max(v, -kSaturated), kSaturated); }

/// The power of ten of a well-formed number's first significant digit, with its exponent,
/// exact for digits and exponents of any length (saturated beyond any double's range);
/// only called for a number out of a double's range, so its digits are not all 0.
long long decimal_magnitude(std::string_view word) {
  std::size_t at = word[0] == '-' ? 1 : 0;
  long long before_point = 0, leading_zeros = 0;
  bool point = false, significant = false;
  for (; at < word.size() && word[at] != 'e' && word[at] != 'E'; ++at) {
    if (word[at] == '.') {
      point = true;
    } else if (significant || word[at] != '0') {
      significant = true;
      if (!point) before_point = saturated(before_point + 1);
    } else if (point) {
      leading_zeros = saturated(leading_zeros + 1);
    }
  }
  long long exponent = 0;
  if (at < word.size()) {
    ++at;
    const bool negative = word[at] == '-';
    if (word[at] == '-' || word[at] == '+') ++at;
    for (; at < word.size(); ++at)
      exponent = exponent < kSaturated / 10 ? exponent * 10 + (word[at] - '0') : kSaturated;
    if (negative) exponent = -exponent;
  }
  return saturated(before_point > 0 ? before_point - 1 : -leading_zeros - 1) + exponent;
}

}  // namespace

OvGcNumberError ovgc::general_number_prefix(std::string_view text, double& value, std::size_t& used,
                                            OvGcNumberSyntax syntax) noexcept {
  used = 0;
  const std::string_view word = unsigned_plus(text);
  const std::size_t first = !word.empty() && word[0] == '-' ? 1 : 0;
  // from_chars also reads inf, nan and, after a sign, nothing else that is not a number.
  if (first >= word.size() || !(digit(word[first]) || word[first] == '.'))
    return OvGcNumberError::NOT_A_NUMBER;
  double parsed = 0;
  const auto [stop, code] =
      std::from_chars(word.data(), word.data() + word.size(), parsed, std::chars_format::general);
  if (code != std::errc() && code != std::errc::result_out_of_range)
    return OvGcNumberError::NOT_A_NUMBER;
  if (syntax == OvGcNumberSyntax::CSS) {
    const std::string_view read(word.data(), static_cast<std::size_t>(stop - word.data()));
    const std::size_t point = read.find('.');
    if (point != std::string_view::npos && (point + 1 == read.size() || !digit(read[point + 1])))
      return OvGcNumberError::NOT_A_NUMBER;
  }
  used = static_cast<std::size_t>(stop - text.data());
  if (code == std::errc::result_out_of_range) {
    if (decimal_magnitude(word.substr(0, static_cast<std::size_t>(stop - word.data()))) >= 0)
      return OvGcNumberError::OUT_OF_RANGE;
    parsed = first ? -0.0 : 0.0;  // below the smallest subnormal
  }
  value = parsed;
  return OvGcNumberError::NONE;
}

OvGcNumberError OvGc_parse_number(std::string_view word, double& value) noexcept {
  return OvGc_parse_number(word, value, OvGcNumberSyntax::OWN);
}

OvGcNumberError OvGc_parse_number(std::string_view word, double& value,
                                  OvGcNumberSyntax syntax) noexcept {
  double parsed = 0;
  std::size_t used = 0;
  const OvGcNumberError error = ovgc::number_prefix(word, parsed, used, syntax);
  if (used != word.size()) return OvGcNumberError::NOT_A_NUMBER;
  if (error == OvGcNumberError::NONE) value = parsed;
  return error;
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
