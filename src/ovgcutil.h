#ifndef OVGCUTIL_H
#define OVGCUTIL_H

// Rules that every class of the library shares. Private to the library.

#include <ovassert.h>
#include <ovstring.h>

#include <cmath>
#include <new>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ovgc {

/// The one clamp: two ordered comparisons, so a NaN passes unchanged.
template <class T>
constexpr T clamp(T value, T min, T max) noexcept {
  if (value < min) value = min;
  if (value > max) value = max;
  return value;
}

#if defined(__SSE2__)
/// The same on doubles without a branch: a maximum and a minimum instruction, which give
/// their second operand when the first is not strictly beyond it or either is a NaN, so
/// every value, a NaN and either zero included, comes out as above. (Written plainly, the
/// compiler turns the lower bound into a branch on the value.)
inline double clamp(double value, double min, double max) noexcept {
  const __m128d low = _mm_max_sd(_mm_set_sd(min), _mm_set_sd(value));
  return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(max), low));
}
#endif

/// The strict tolerance test on one difference: equal to the tolerance fails, a NaN
/// fails, and so does every difference when the tolerance is 0 or below.
inline bool within(double a, double b, double tolerance) noexcept {
  return std::fabs(a - b) < tolerance;
}

/// The same test on the Euclidean distance of the differences, summed in order; a
/// negative tolerance acts as its magnitude. Identical components are within every
/// tolerance above 0, also one whose square underflows to 0.
template <class... Differences>
bool within_distance(double tolerance, Differences... d) noexcept {
  const double squared = (... + (d * d));
  if (tolerance * tolerance > squared) return true;
  return squared == 0 && ((d == 0) && ...) && std::fabs(tolerance) > 0;
}

#if defined(__GNUC__)
#define OVGC_FLATTEN __attribute__((flatten))
/// A function kept out of line with everything it calls inlined into it: the slower path
/// of a flattened caller, which then needs no stack frame on its fast path.
#define OVGC_COLD_PATH __attribute__((noinline, flatten))
#else
#define OVGC_FLATTEN
#define OVGC_COLD_PATH
#endif

/// The one way the library makes a heap object: null when memory runs out, also when a
/// member (a long name) cannot get its buffer after the object itself was allocated. The
/// allocation and every constructor are inlined into it, where the build lets them be.
template <class T, class... Args>
OVGC_FLATTEN T* make(const Args&... args) noexcept {
  try {
    return new (std::nothrow) T(args...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

/// True when `object` is exactly of class T, at the cost of reading its type: a fast path
/// that subclasses stay off. The type information's address is compared, so a copy of it in
/// another binary only sends the caller down its general path.
template <class T, class U>
bool is_exactly(const U& object) noexcept {
  return &typeid(object) == &typeid(T);
}

/// What the library's checks require, as the caller of `function` sees it; each check
/// names its own.
#define OVGC_RESULT_RULE(function) \
#function ": the result pointer must be null on entry; it was overwritten"
#define OVGC_TEXT_RULE(function) \
#function ": memory ran out for a copy of the text; the text assigned to stays as it was"
#define OVGC_CONVERSION_RULE(function, outcome)                                         \
#function                                                                             \
      ": the other colour could not be converted into this colour's model (memory ran " \
      "out); " outcome

/// Text assignment that never throws: when memory for the text runs out, the check fails
/// with `rule` (an OVGC_TEXT_RULE) and `to` keeps its text. Gives whether `to` took the new
/// text.
template <class Text>
bool assign_text(OvString& to, const Text& from, const char* rule) noexcept {
  try {
    to = from;
    return true;
  } catch (const std::bad_alloc&) {
    OV_CHECK(false, rule);
    return false;
  }
}

}  // namespace ovgc

#endif
