#ifndef OVGCNUMBER_H
#define OVGCNUMBER_H

// Numbers as people write them, in every text the project reads: colours, material files,
// the program's options.

#include <string_view>

#include "ovgcdefs.h"

/// Why a word is not a number.
enum class OvGcNumberError { NONE, NOT_A_NUMBER, OUT_OF_RANGE };

/// The two number syntaxes: the project's own, and CSS's number token, which is the same
/// but for a point, which needs a digit after it (`1.` and `1.e3` are not CSS numbers).
enum class OvGcNumberSyntax { OWN, CSS };

/// The one number syntax of every text the project reads: an optional sign (+ or -),
/// decimal digits with an optional point and at least one digit, and an optional exponent
/// (e or E, an optional sign, digits); the whole word, nothing else (no blanks, no inf,
/// nan or hexadecimal), its digits and exponent of any length. A value too small for a
/// double becomes a subnormal or a zero of its sign, as it rounds; one too large is
/// OUT_OF_RANGE. `value` is written only on NONE.
OVGC_API OvGcNumberError OvGc_parse_number(std::string_view word, double& value) noexcept;

/// The same in `syntax`.
OVGC_API OvGcNumberError OvGc_parse_number(std::string_view word, double& value,
                                           OvGcNumberSyntax syntax) noexcept;

/// An optional sign (+ or -) and decimal digits, the whole word; OUT_OF_RANGE outside
/// [`min`, `max`]. `value` is written only on NONE.
OVGC_API OvGcNumberError OvGc_parse_integer(std::string_view word, long& value, long min,
                                            long max) noexcept;

#endif
