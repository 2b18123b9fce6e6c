#ifndef OVGCDEFS_H
#define OVGCDEFS_H

#include "ovgc_export.h"

/// The tolerance of every operator== and operator!= of the library. The colour transforms
/// and the 8-bit rounding of the notations have thresholds of their own.
inline constexpr double OVGC_DEFAULT_TOLERANCE = 1e-12;

#endif
