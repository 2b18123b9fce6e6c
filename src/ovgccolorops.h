#ifndef OVGCCOLOROPS_H
#define OVGCCOLOROPS_H

// The conversion, assignment and comparison rules that the three concrete colours
// share. Private to the library.

#include <ovassert.h>

#include <memory>

#include "ovgccolor_i.h"
#include "ovgchlscolor_i.h"
#include "ovgcrgbacolor_i.h"
#include "ovgcrgbcolor_i.h"
#include "ovgcutil.h"

namespace ovgc {

/// One of OvGcColor::as_hls, as_rgb and as_rgba, called through the virtual table.
using Conversion = void (OvGcColor::*)(OvGcColor*& result) const;

/// A conversion in two steps: into RGB, then from there by `then` into `result`. When the
/// first step yields nothing, `result` is left as it was.
void convert_via_rgb(const OvGcColor& source, Conversion then, OvGcColor*& result);

/// `other` converted by `into`, for an assignment or a comparison; null, after a failed
/// check, when the conversion yields nothing.
std::unique_ptr<OvGcColor> operand(const OvGcColor& other, Conversion into);

/// `other` as an X when its type test accepts X, otherwise null. A colour of exactly one of
/// the library's classes is told apart by its type information, without a call.
template <class X>
const X* as_class(const OvGcColor& other) {
  if (is_exactly<X>(other)) return static_cast<const X*>(&other);
  if (is_exactly<OvGcRGBColor>(other) || is_exactly<OvGcHLSColor>(other) ||
      is_exactly<OvGcRGBAColor>(other))
    return nullptr;
  return X::cast(&other);
}

/// Assignment of `self`, of class X whose own conversion is `into`, from a colour of any
/// class: directly from another X, otherwise from `other` converted into X.
template <class X>
X& assign_any(X& self, const OvGcColor& other, Conversion into) {
  if (const X* same = as_class<X>(other)) return self = *same;
  const std::unique_ptr<OvGcColor> converted = operand(other, into);
  if (converted) self = static_cast<const X&>(*converted);
  return self;
}

/// Comparison of `self`, of class X whose own conversion is `into`, with a colour of any
/// class: the richer model compares, otherwise `other` is converted into X.
template <class X>
bool equal_any(const X& self, const OvGcColor& other, double tolerance, Conversion into) {
  if (&other == &self) return true;
  if (const X* same = as_class<X>(other)) return self.is_equal_to(*same, tolerance);
  if (other.is_color_model_superset_of(self)) return other.is_equal_to(self, tolerance);
  const std::unique_ptr<OvGcColor> converted = operand(other, into);
  return converted && self.is_equal_to(static_cast<const X&>(*converted), tolerance);
}

/// The same-class comparison of two RGBA colours: equal names, and the distance of the four
/// components within the tolerance. Inline, so that a material compares its colours in place.
inline bool rgba_equal(const OvGcRGBAColor& a, const OvGcRGBAColor& b, double tolerance) {
  return a.get_name() == b.get_name() &&
         within_distance(tolerance, a.r() - b.r(), a.g() - b.g(), a.b() - b.b(), a.a() - b.a());
}

}  // namespace ovgc

/// Defines the members that every concrete colour T implements alike: cloning, the copy
/// conversion into its own model (`own`, one of as_hls, as_rgb and as_rgba), and
/// assignment and comparison across models, which go through that conversion.
#define OVGC_DEFINE_COLOR(T, own)                                                    \
  OvDynObj* T::clone() const { return ovgc::make<T>(*this); }                        \
  OVGC_FLATTEN void T::own(OvGcColor*& result) const {                               \
    OV_CHECK(!result);                                                               \
    result = ovgc::make<T>(*this);                                                   \
  }                                                                                  \
  OVGC_FLATTEN OvGcColor& T::operator=(const OvGcColor& other) {                     \
    return ovgc::assign_any(*this, other, &OvGcColor::own);                          \
  }                                                                                  \
  OVGC_FLATTEN bool T::is_equal_to(const OvGcColor& other, double tolerance) const { \
    return ovgc::equal_any(*this, other, tolerance, &OvGcColor::own);                \
  }

#endif
