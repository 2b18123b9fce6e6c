#ifndef OVGCTRANSFORM_H
#define OVGCTRANSFORM_H

// The colour transforms, on components in the ranges of the colour classes. Private to
// the library. A NaN component may give NaN components; it never traps.

namespace ovgc {

/// Hue in degrees; a computed hue of 359.999999999999 or more becomes 0.
void rgb_to_hls(double r, double g, double b, double hls[3]) noexcept;

/// A hue of 360 counts as 0.
void hls_to_rgb(double h, double l, double s, double rgb[3]) noexcept;

/// Divides out alpha and caps each quotient at 1. False, with `rgb` unwritten, for an
/// alpha within 1e-12 of 0, whose colour components say nothing.
bool rgba_to_rgb(double r, double g, double b, double a, double rgb[3]) noexcept;

}  // namespace ovgc

#endif
