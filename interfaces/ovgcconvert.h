#ifndef OVGCCONVERT_H
#define OVGCCONVERT_H

// A colour of any model converted into a chosen one in one call, on the colours' own
// conversions.

#include <memory>
#include <new>
#include <optional>
#include <type_traits>

#include "ovgchlscolor_i.h"
#include "ovgcrgbacolor_i.h"
#include "ovgcrgbcolor_i.h"

/// `from` converted into `To` (OvGcRGBColor, OvGcRGBAColor or OvGcHLSColor), name
/// included, as a new colour the caller owns; null when memory ran out.
template <class To>
std::unique_ptr<To> OvGc_converted(const OvGcColor& from) noexcept {
  OvGcColor* result = nullptr;
  if constexpr (std::is_same_v<To, OvGcRGBColor>) {
    from.as_rgb(result);
  } else if constexpr (std::is_same_v<To, OvGcRGBAColor>) {
    from.as_rgba(result);
  } else {
    static_assert(std::is_same_v<To, OvGcHLSColor>, "To is one of the three colour classes");
    from.as_hls(result);
  }
  return std::unique_ptr<To>(static_cast<To*>(result));
}

/// The same conversion by value: `OvGc_convert<OvGcHLSColor>(rgb)`; empty when memory ran
/// out.
template <class To>
std::optional<To> OvGc_convert(const OvGcColor& from) noexcept {
  const std::unique_ptr<To> converted = OvGc_converted<To>(from);
  if (!converted) return std::nullopt;
  try {
    return std::optional<To>(*converted);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

#endif
