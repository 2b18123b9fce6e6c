#ifndef OVGCCOLOROPS_H
#define OVGCCOLOROPS_H

// The conversion, assignment and comparison rules that the three concrete colours
// share. Private to the library.

#include <ovassert.h>

#include <memory>
#include <new>
#include <type_traits>

#include "ovgccolor_i.h"
#include "ovgchlscolor_i.h"
#include "ovgcrgbacolor_i.h"
#include "ovgcrgbcolor_i.h"
#include "ovgctransform.h"
#include "ovgcutil.h"

namespace ovgc {

/// One of OvGcColor::as_hls, as_rgb and as_rgba, called through the virtual table.
using Conversion = void (OvGcColor::*)(OvGcColor*& result) const;

/// A conversion in two steps: into RGB, then from there by `then` into `result`. When the
/// first step yields nothing, `result` is left as it was.
void convert_via_rgb(const OvGcColor& source, Conversion then, OvGcColor*& result);

/// `other` converted by `into`, for an assignment or a comparison; null, after a failed
/// check with `rule`, when the conversion yields nothing.
std::unique_ptr<OvGcColor> operand(const OvGcColor& other, Conversion into, const char* rule);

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

/// The clamp of OvGcRGBColor's constructors and setters.
inline double rgb_clamped(double v) noexcept {
  return clamp(v, OvGcRGBColor::RGB_PARAMETER_MIN_, OvGcRGBColor::RGB_PARAMETER_MAX_);
}

/// What a composed conversion takes from its intermediate RGB colour, in place of the
/// colour: the components as its constructor stores them, and its name (`name`, or `text`
/// where the colour would have been made with a text).
struct RGBValues {
  double rgb[3];
  const OvString* name;
  const char* text;
  double r() const { return rgb[0]; }
  double g() const { return rgb[1]; }
  double b() const { return rgb[2]; }
};

/// `make(args..., name)`, with the name of `c`.
template <class Make, class... Args>
decltype(auto) named(const OvGcRGBColor& c, const Make& make, const Args&... args) {
  return make(args..., c.get_name());
}
template <class Make, class... Args>
decltype(auto) named(const RGBValues& c, const Make& make, const Args&... args) {
  if (c.name) return make(args..., *c.name);
  return make(args..., c.text);
}

/// The one-step conversions, each written once for every way of making its result:
/// `make(args...)` builds the target colour from its constructor's arguments, on the heap
/// (OnHeap) for a conversion, on the stack (InPlace) for a comparison, in the target itself
/// (Into) for an assignment, or only its values (AsValues) for the first of two steps.
template <class RGB, class Make>
decltype(auto) hls_of(const RGB& c, const Make& make) {
  double hls[3];
  rgb_to_hls(c.r(), c.g(), c.b(), hls);
  return named(c, make, hls);
}

template <class Make>
decltype(auto) rgb_of(const OvGcHLSColor& c, const Make& make) {
  double rgb[3];
  hls_to_rgb(c.h(), c.l(), c.s(), rgb);
  return make(rgb, c.get_name());
}

/// A colour whose alpha says nothing of its components becomes white, unnamed.
template <class Make>
decltype(auto) rgb_of(const OvGcRGBAColor& c, const Make& make) {
  double rgb[3];
  if (rgba_to_rgb(c.r(), c.g(), c.b(), c.a(), rgb))
    return make(rgb[0], rgb[1], rgb[2], c.get_name());
  const double white = OvGcRGBColor::RGB_PARAMETER_MAX_;
  return make(white, white, white, "");
}

template <class Make>
decltype(auto) rgba_of(const OvGcRGBColor& c, const Make& make) {
  return make(c);
}

/// From the values of an RGB colour, with the constructor from components: they lie in
/// the RGBA range, which clamps them to themselves, so the colour is the one made from the
/// RGB colour.
template <class Make>
decltype(auto) rgba_of(const RGBValues& c, const Make& make) {
  return named(c, make, c.r(), c.g(), c.b(), OvGcRGBAColor::RGBA_PARAMETER_MAX_);
}

/// Makes a T on the heap: null when memory runs out.
template <class T>
struct OnHeap {
  template <class... Args>
  T* operator()(const Args&... args) const noexcept {
    return ovgc::make<T>(args...);
  }
};

/// Makes a T in place; throws std::bad_alloc when a name cannot get its buffer.
template <class T>
struct InPlace {
  template <class... Args>
  T operator()(const Args&... args) const {
    return T(args...);
  }
};

/// Makes the values of an RGB colour, as the first step of a composed conversion gives
/// them to the second: clamped as the colour's constructor would clamp them, the name not
/// copied.
struct AsValues {
  RGBValues operator()(const double* c, const OvString& name) const {
    return (*this)(c[0], c[1], c[2], name);
  }
  RGBValues operator()(double r, double g, double b, const OvString& name) const {
    return {{rgb_clamped(r), rgb_clamped(g), rgb_clamped(b)}, &name, nullptr};
  }
  RGBValues operator()(double r, double g, double b, const char* text) const {
    return {{rgb_clamped(r), rgb_clamped(g), rgb_clamped(b)}, nullptr, text};
  }
};

/// Makes the value in `target` itself, for an assignment: where T's constructor would
/// clamp the components it is given, the name is assigned and the setter that clamps them
/// alike sets them, with no colour made in between; the name's assignment failing leaves
/// `target` as it was, after a failed check. Gives `target`.
template <class T>
struct Into {
  T& target;
  template <class Name>
  const T& operator()(const double* components, const Name& name) const {
    if (assign_text(target.get_name(), name, OVGC_TEXT_RULE(operator=))) set(components);
    return target;
  }
  template <class Name>
  const T& operator()(double x, double y, double z, const Name& name) const {
    if (assign_text(target.get_name(), name, OVGC_TEXT_RULE(operator=))) set(x, y, z);
    return target;
  }
  template <class Name>
  const T& operator()(double r, double g, double b, double a, const Name& name) const {
    if (assign_text(target.get_name(), name, OVGC_TEXT_RULE(operator=)))
      target.set_rgba(r, g, b, a);
    return target;
  }
  /// An RGBA colour takes an RGB one's components unclamped: made, then assigned.
  const T& operator()(const OvGcRGBColor& rgb) const { return target = T(rgb); }

 private:
  void set(const double* c) const { set(c[0], c[1], c[2]); }
  void set(double x, double y, double z) const {
    if constexpr (std::is_same_v<T, OvGcHLSColor>)
      target.set_hls(x, y, z);
    else
      target.set_rgb(x, y, z);
  }
};

///@{
/// `c` in the model of the class the second argument points to, as `make` makes it: the
/// conversions above, and those in two steps through the values of an RGB colour.
template <class Make>
decltype(auto) in_model(const OvGcRGBColor& c, const OvGcHLSColor*, const Make& make) {
  return hls_of(c, make);
}
template <class Make>
decltype(auto) in_model(const OvGcRGBColor& c, const OvGcRGBAColor*, const Make& make) {
  return rgba_of(c, make);
}
template <class Make>
decltype(auto) in_model(const OvGcHLSColor& c, const OvGcRGBColor*, const Make& make) {
  return rgb_of(c, make);
}
template <class Make>
decltype(auto) in_model(const OvGcHLSColor& c, const OvGcRGBAColor*, const Make& make) {
  return rgba_of(rgb_of(c, AsValues()), make);
}
template <class Make>
decltype(auto) in_model(const OvGcRGBAColor& c, const OvGcRGBColor*, const Make& make) {
  return rgb_of(c, make);
}
template <class Make>
decltype(auto) in_model(const OvGcRGBAColor& c, const OvGcHLSColor*, const Make& make) {
  return hls_of(rgb_of(c, AsValues()), make);
}
///@}

/// A composed conversion of `source` into T: when `source` is exactly of class S, in one
/// go through the values of the intermediate RGB colour, with the result the two
/// conversions would give; otherwise by convert_via_rgb, through its own conversions.
template <class T, class S>
void convert_composed(const S& source, Conversion then, OvGcColor*& result) {
  if (is_exactly<S>(source))
    result = in_model(source, static_cast<const T*>(nullptr), OnHeap<T>());
  else
    convert_via_rgb(source, then, result);
}

/// `use(v)`, v being `s` in X's model as `make` makes it (`s` itself when it is an X).
template <class X, class S, class Make, class Use>
bool use_in_model(const S& s, const Make& make, const Use& use) {
  if constexpr (std::is_same_v<S, X>)
    return use(s);
  else
    return use(in_model(s, static_cast<const X*>(nullptr), make));
}

/// `use(v)`, v being `other` in X's model: made by `make` (InPlace or Into) when `other` is
/// exactly of one of the library's classes, otherwise by `other`'s own conversion `into` (a
/// subclass may have its own). False, after a failed check with `rule`, when memory ran out.
template <class X, class Make, class Use>
bool use_converted(const OvGcColor& other, Conversion into, const Make& make, const Use& use,
                   const char* rule) {
  try {
    if (is_exactly<OvGcRGBColor>(other))
      return use_in_model<X>(static_cast<const OvGcRGBColor&>(other), make, use);
    if (is_exactly<OvGcHLSColor>(other))
      return use_in_model<X>(static_cast<const OvGcHLSColor&>(other), make, use);
    if (is_exactly<OvGcRGBAColor>(other))
      return use_in_model<X>(static_cast<const OvGcRGBAColor&>(other), make, use);
  } catch (const std::bad_alloc&) {
    OV_CHECK(false, rule);
    return false;
  }
  const std::unique_ptr<OvGcColor> converted = operand(other, into, rule);
  return converted && use(static_cast<const X&>(*converted));
}

/// Assignment of `self`, of class X whose own conversion is `into`, from `other` of
/// another class: from `other` converted into X. Out of line, so that the same-class path
/// of its caller needs no stack frame.
template <class X>
OVGC_COLD_PATH X& assign_across(X& self, const OvGcColor& other, Conversion into) {
  use_converted<X>(
      other, into, Into<X>{self},
      [&self](const X& value) {
        if (&value != &self) self = value;
        return true;
      },
      OVGC_CONVERSION_RULE(operator=, "the colour assigned to is unchanged"));
  return self;
}

/// Assignment of `self`, of class X whose own conversion is `into`, from a colour of any
/// class: directly from another X, otherwise from `other` converted into X.
template <class X>
X& assign_any(X& self, const OvGcColor& other, Conversion into) {
  if (const X* same = as_class<X>(other)) return self = *same;
  return assign_across(self, other, into);
}

/// Comparison of `self`, of class X whose own conversion is `into`, with `other` of
/// another class: the richer model compares, otherwise `other` is converted into X. Out
/// of line, as assign_across is.
template <class X>
OVGC_COLD_PATH bool equal_across(const X& self, const OvGcColor& other, double tolerance,
                                 Conversion into) {
  if (const X* same = as_class<X>(other)) return self.is_equal_to(*same, tolerance);
  if (other.is_color_model_superset_of(self)) return other.is_equal_to(self, tolerance);
  return use_converted<X>(
      other, into, InPlace<X>(),
      [&self, tolerance](const X& value) { return self.is_equal_to(value, tolerance); },
      OVGC_CONVERSION_RULE(is_equal_to, "the colours count as unequal"));
}

/// Comparison of `self`, of class X whose own conversion is `into`, with a colour of any
/// class.
template <class X>
bool equal_any(const X& self, const OvGcColor& other, double tolerance, Conversion into) {
  if (&other == &self) return true;
  if (is_exactly<X>(other)) return self.is_equal_to(static_cast<const X&>(other), tolerance);
  return equal_across(self, other, tolerance, into);
}

/// The same-class comparison of two RGBA colours: the distance of the four components
/// within the tolerance, and equal names (last, as in every same-class comparison: the
/// numbers need no call). Inline, so that a material compares its colours in place.
inline bool rgba_equal(const OvGcRGBAColor& a, const OvGcRGBAColor& b, double tolerance) {
  return within_distance(tolerance, a.r() - b.r(), a.g() - b.g(), a.b() - b.b(), a.a() - b.a()) &&
         a.get_name() == b.get_name();
}

}  // namespace ovgc

/// Defines the members that every concrete colour T implements alike: cloning, the copy
/// conversion into its own model (`own`, one of as_hls, as_rgb and as_rgba), and
/// assignment and comparison across models, which go through that conversion.
#define OVGC_DEFINE_COLOR(T, own)                                                    \
  OvDynObj* T::clone() const { return ovgc::make<T>(*this); }                        \
  OVGC_FLATTEN void T::own(OvGcColor*& result) const {                               \
    OV_CHECK(!result, OVGC_RESULT_RULE(own));                                        \
    result = ovgc::make<T>(*this);                                                   \
  }                                                                                  \
  OVGC_FLATTEN OvGcColor& T::operator=(const OvGcColor& other) {                     \
    return ovgc::assign_any(*this, other, &OvGcColor::own);                          \
  }                                                                                  \
  OVGC_FLATTEN bool T::is_equal_to(const OvGcColor& other, double tolerance) const { \
    return ovgc::equal_any(*this, other, tolerance, &OvGcColor::own);                \
  }

#endif
