#ifndef OVGCDEFS_H
#define OVGCDEFS_H

// Marks what the graphics library exports; everything else in it is hidden.
#if defined(_WIN32)
#if defined(OVGC_BUILDING)
#define OVGC_API __declspec(dllexport)
#else
#define OVGC_API __declspec(dllimport)
#endif
#else
#define OVGC_API __attribute__((visibility("default")))
#endif

/// The tolerance of every operator== and operator!= of the library. The colour transforms
/// and the 8-bit rounding of the notations have thresholds of their own.
inline constexpr double OVGC_DEFAULT_TOLERANCE = 1e-12;

#endif
