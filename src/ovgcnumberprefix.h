#ifndef OVGCNUMBERPREFIX_H
#define OVGCNUMBERPREFIX_H

// The number syntax where a number is followed by more text. Private to the library.

#include <cstddef>
#include <string_view>

#include "ovgcnumber.h"

namespace ovgc {

/// The number at the start of `text`, by the rules of OvGc_parse_number; `used` is how many
/// bytes it takes, 0 when there is none. `value` is written only when there is no error.
OvGcNumberError number_prefix(std::string_view text, double& value, std::size_t& used,
                              OvGcNumberSyntax syntax = OvGcNumberSyntax::OWN) noexcept;

}  // namespace ovgc

#endif
