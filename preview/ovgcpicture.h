#ifndef OVGCPICTURE_H
#define OVGCPICTURE_H

// What the renderers share: the size check, the checkerboard, the sRGB encoding of pixels
// and the missing-texture marker. Private to the preview library.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <ovgcnotation.h>

#include "ovgcpreview.h"

namespace ovgc::picture {

/// NaN as 0, anything else as it is.
inline double number(double v) { return v == v ? v : 0.0; }

/// True when `width` × `height` is a size the renderers draw; otherwise false with
/// `problem` saying why.
inline bool size_ok(int width, int height, std::string& problem) {
  for (const int side : {width, height}) {
    if (side >= 1 && side <= OVGC_PREVIEW_MAX_SIZE) continue;
    problem = "a picture side of " + std::to_string(side) + " pixels is outside 1 to " +
              std::to_string(OVGC_PREVIEW_MAX_SIZE);
    return false;
  }
  return true;
}

/// An opaque image being drawn, over a checkerboard of light and dark grey squares.
class Canvas {
 public:
  /// The sRGB-encoded greys of the checkerboard.
  static constexpr double kLight = 0.8, kDark = 0.6;

  Canvas(OvGcImage& image, int width, int height)
      : image_(image), square_(std::max(2, std::min(width, height) / 8)) {
    image_.width = width;
    image_.height = height;
    image_.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                         255);
  }

  double checker_encoded(int x, int y) const {
    return (x / square_ + y / square_) % 2 ? kDark : kLight;
  }
  double checker_linear(int x, int y) const {
    return (x / square_ + y / square_) % 2 ? dark_ : light_;
  }

  /// Writes a pixel given in sRGB-encoded values, each clamped into [0, 1].
  void put_encoded(int x, int y, const double rgb[3]) {
    std::uint8_t* p = pixel(x, y);
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(OvGc_channel_byte(rgb[c]));
  }
  /// Writes a pixel given in linear light, each channel clamped into [0, 1] and encoded.
  void put(int x, int y, const double rgb[3]) {
    const double encoded[3] = {encode(rgb[0]), encode(rgb[1]), encode(rgb[2])};
    put_encoded(x, y, encoded);
  }

  /// The sign of a texture that could not be read: a square of magenta and black quarters
  /// in the top right corner.
  void marker() {
    const int side = std::max(4, std::min(image_.width, image_.height) / 5) & ~1;
    for (int y = 0; y < std::min(side, image_.height); ++y) {
      for (int x = std::max(0, image_.width - side); x < image_.width; ++x) {
        const bool magenta = (y < side / 2) == (x < image_.width - side / 2);
        std::uint8_t* p = pixel(x, y);
        p[0] = p[2] = magenta ? 255 : 0;
        p[1] = 0;
      }
    }
  }

 private:
  static double encode(double linear) {
    return OvGc_linear_to_srgb(std::clamp(number(linear), 0.0, 1.0));
  }
  std::uint8_t* pixel(int x, int y) {
    return &image_.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) +
                           static_cast<std::size_t>(x)) *
                          4];
  }

  OvGcImage& image_;
  const int square_;
  const double light_ = OvGc_srgb_to_linear(kLight), dark_ = OvGc_srgb_to_linear(kDark);
};

}  // namespace ovgc::picture

#endif
