#ifndef OVGCPNG_H
#define OVGCPNG_H

// PNG written through zlib at its fastest level, which the pictures' flat regions compress
// almost as well as the default level in a fraction of the time; a large image is
// compressed in bands on as many threads, one deflate stream, as parallel gzip does.
// Private to the preview library.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ovgc::png {

/// Writes an 8-bit PNG of `width` × `height` pixels of `channels` bytes (3: RGB, 4: RGBA)
/// through `sink`, `row(y, out)` writing row y's bytes into `out`, from any of up to
/// `threads` threads (0: the machine's cores, at most 8). False when the sink refused
/// bytes; throws std::bad_alloc when memory runs out.
bool write(int width, int height, int channels, int threads,
           const std::function<void(int y, std::uint8_t* out)>& row,
           const std::function<bool(const char* data, std::size_t length)>& sink);

}  // namespace ovgc::png

#endif
