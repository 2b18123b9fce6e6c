#ifndef OVGCPNG_H
#define OVGCPNG_H

// PNG written through libpng at zlib's fastest level, which the pictures' flat regions
// compress almost as well as the default level in a fraction of the time. Private to the
// preview library.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ovgc::png {

/// Writes an 8-bit PNG of `width` × `height` pixels of `channels` bytes (3: RGB, 4: RGBA),
/// each row as `row(y)` gives it, through `sink`. False when the sink refused bytes or
/// memory ran out.
bool write(int width, int height, int channels,
           const std::function<const std::uint8_t*(int y)>& row,
           const std::function<bool(const char* data, std::size_t length)>& sink);

}  // namespace ovgc::png

#endif
