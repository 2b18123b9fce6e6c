#ifndef OVGCPICTURE_H
#define OVGCPICTURE_H

// What the renderers share: the size check, the checkerboard, the sRGB encoding of pixels
// and the missing-texture marker. Private to the preview library.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <ovgcnotation.h>

#include "ovgcpreview.h"

namespace ovgc::picture {

/// The sRGB-encoded grey of the neutral backdrop.
constexpr double kBackdropGrey = 0.5;

/// NaN as 0, anything else as it is.
inline double number(double v) { return v == v ? v : 0.0; }

inline bool side_ok(int side) { return side >= 1 && side <= OVGC_PREVIEW_MAX_SIZE; }

/// True when `width` × `height` is a size the renderers draw; otherwise false with
/// `problem` saying why.
inline bool size_ok(int width, int height, std::string& problem) {
  for (const int side : {width, height}) {
    if (side_ok(side)) continue;
    problem = "a picture side of " + std::to_string(side) + " pixels is outside 1 to " +
              std::to_string(OVGC_PREVIEW_MAX_SIZE);
    return false;
  }
  return true;
}

/// The 8-bit sRGB encoding of linear values, exactly as OvGc_channel_byte of
/// OvGc_linear_to_srgb gives it, without a power per value. The encoding rises with its
/// input; each byte value starts at a threshold found once by bisection, and a table of
/// 4096 equal steps of input, narrower than any byte's span, gives the byte at the start
/// of each step, so that a value is at most one threshold past it.
class Encoder {
 public:
  Encoder() {
    for (int k = 1; k < 256; ++k) {
      double low = 0.0, high = 1.0;  // byte_of(low) < k <= byte_of(high)
      for (;;) {
        const double middle = low + (high - low) / 2;
        if (middle <= low || middle >= high) break;
        (byte_of(middle) >= k ? high : low) = middle;
      }
      next_[k - 1] = high;
    }
    next_[255] = 2.0;  // above every clamped value
    for (int i = 0; i < kSteps; ++i)
      start_[i] = static_cast<std::uint8_t>(byte_of(i / double(kSteps)));
  }

  /// The byte of `linear`, clamped into [0, 1]; NaN gives 0.
  std::uint8_t operator()(double linear) const {
    if (!(linear > 0.0)) return 0;
    if (linear >= 1.0) return 255;
    const std::uint8_t at = start_[static_cast<int>(linear * kSteps)];
    return static_cast<std::uint8_t>(at + (next_[at] <= linear));
  }

  static int byte_of(double linear) {
    return OvGc_channel_byte(OvGc_linear_to_srgb(std::clamp(linear, 0.0, 1.0)));
  }

  static const Encoder& instance() {
    static const Encoder encoder;
    return encoder;
  }

 private:
  static constexpr int kSteps = 4096;
  double next_[256];  // where the byte after each begins
  std::uint8_t start_[kSteps];
};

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
    columns_.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) columns_[static_cast<std::size_t>(x)] = (x / square_) & 1;
  }

  /// True where the board is dark grey.
  bool dark(int x, int y) const {
    return (columns_[static_cast<std::size_t>(x)] ^ (y / square_)) & 1;
  }
  double checker_encoded(int x, int y) const { return dark(x, y) ? kDark : kLight; }
  double checker_linear(int x, int y) const { return dark(x, y) ? dark_ : light_; }

  /// Writes a pixel's red, green and blue bytes.
  void put_bytes(int x, int y, const std::uint8_t rgb[3]) {
    std::uint8_t* p = pixel(x, y);
    p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
  }
  /// Writes a pixel given in linear light, each channel clamped into [0, 1] and encoded,
  /// with its alpha.
  void put(int x, int y, const double rgb[3], double alpha = 1) {
    std::uint8_t* p = pixel(x, y);
    for (int c = 0; c < 3; ++c) p[c] = encoder_(rgb[c]);
    p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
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
  std::uint8_t* pixel(int x, int y) {
    return &image_.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) +
                           static_cast<std::size_t>(x)) *
                          4];
  }

  OvGcImage& image_;
  const Encoder& encoder_ = Encoder::instance();
  const int square_;
  std::vector<int> columns_;  // the parity of each column's square
  const double light_ = OvGc_srgb_to_linear(kLight), dark_ = OvGc_srgb_to_linear(kDark);
};

}  // namespace ovgc::picture

#endif
