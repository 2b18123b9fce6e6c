#ifndef OVGCDEFS_H
#define OVGCDEFS_H

#include "ovgc_export.h"

/// The tolerance of every operator== and operator!= of the library, and the threshold
/// of every test inside the colour transforms.
inline constexpr double OVGC_DEFAULT_TOLERANCE = 1e-12;

#endif
