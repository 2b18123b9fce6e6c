/*
 * Encodes pixel rows as a PNG whose compression is shared among threads, and saves an image to a
 * file that way. The rows are split into bands, each filtered, checksummed and deflated on its
 * own. Once every thread has been joined, the calling thread merges the checksums and passes the
 * chunks to the sink in row order. Saving supplies a row source that copies from the image and a
 * sink that writes to a replacement file, committed only after the whole PNG has been written.
 */
#include "ovgcpng.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ovgcfile.h"
#include "ovgcpreview.h"

namespace ovgc::png {
namespace {

/// The rows of a band, filtered and deflated.
struct Band {
  int first = 0, end = 0;
  bool last = false;
  std::string deflated;
  // Adler-32 starts from 1, not 0. The length counts filtered bytes, filter type bytes included,
  // because joining two checksums needs the length of the second part.
  uLong adler = 1, length = 0;
  bool failed = false;  // out of memory
};

/// Filters the band's rows (each byte less the one a pixel to its left) and deflates them
/// as raw deflate, ending on a byte (a sync flush) unless it is the last.
void compress(Band& band, int width, int channels,
              const std::function<void(int, std::uint8_t*)>& row) {
  // An exception leaving a thread's function would end the program, so running out of memory is
  // recorded in the band and thrown again by write() after the join.
  try {
    const std::size_t line = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> pixels(line), filtered(line + 1);
    z_stream z{};
    // Negative window bits give raw deflate without header or trailer, so the bands can be laid
    // end to end inside one zlib wrapper that write() supplies.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::bad_alloc();
    band.deflated.resize(deflateBound(&z, (line + 1) * static_cast<uLong>(band.end - band.first)) +
                         16);
    z.next_out = reinterpret_cast<Bytef*>(&band.deflated[0]);
    z.avail_out = static_cast<uInt>(band.deflated.size());
    int status = Z_OK;
    for (int y = band.first; y < band.end && status == Z_OK; ++y) {
      row(y, pixels.data());
      filtered[0] = 1;  // Sub
      // The first pixel has no left neighbour and is stored as it is; differences wrap modulo 256,
      // so 3 after 5 becomes 254.
      for (std::size_t i = 0; i < line; ++i)
        filtered[i + 1] = static_cast<std::uint8_t>(
            pixels[i] - (i >= static_cast<std::size_t>(channels) ? pixels[i - channels] : 0));
      band.adler = adler32(band.adler, filtered.data(), static_cast<uInt>(line + 1));
      band.length += line + 1;
      z.next_in = filtered.data();
      z.avail_in = static_cast<uInt>(line + 1);
      const bool end = y + 1 == band.end;
      status = deflate(&z, end ? (band.last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH);
      // Z_FINISH reports success as Z_STREAM_END, which would otherwise count as a failure below.
      if (status == Z_STREAM_END) status = Z_OK;
    }
    band.deflated.resize(band.deflated.size() - z.avail_out);
    deflateEnd(&z);
    band.failed = status != Z_OK;
  } catch (const std::bad_alloc&) {
    band.failed = true;
  }
}

void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xff);
}

}  // namespace

bool write(int width, int height, int channels, int threads,
           const std::function<void(int, std::uint8_t*)>& row,
           const std::function<bool(const char*, std::size_t)>& sink) {
  // Bands of at least 2 MB of pixels, one a thread.
  const std::size_t line = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  // Width and channels must be positive, or this divides by zero. For 1000 RGBA pixels a row is
  // 4000 bytes, giving 524 rows; a height of 2000 then allows up to 4 bands.
  const int rows_a_band = static_cast<int>(std::max<std::size_t>(1, (std::size_t{2} << 20) / line));
  if (threads < 1) threads = static_cast<int>(std::min(8u, std::thread::hardware_concurrency()));
  const int bands =
      std::max(1, std::min(std::max(threads, 1), (height + rows_a_band - 1) / rows_a_band));
  std::vector<Band> band(static_cast<std::size_t>(bands));
  for (int b = 0; b < bands; ++b) {
    // Neighbouring bands share a bound, so no row is lost or repeated: 10 rows in 3 bands give
    // 0–3, 3–6 and 6–10.
    band[b].first = static_cast<int>(static_cast<long>(height) * b / bands);
    band[b].end = static_cast<int>(static_cast<long>(height) * (b + 1) / bands);
    band[b].last = b + 1 == bands;
  }
  std::vector<std::thread> pool;
  for (int b = 1; b < bands; ++b) {
    try {
      pool.emplace_back(compress, std::ref(band[b]), width, channels, std::cref(row));
    } catch (const std::system_error&) {
      // When no thread can be started, the band is compressed here instead, so the picture still
      // completes.
      compress(band[b], width, channels, row);
    }
  }
  compress(band[0], width, channels, row);
  for (std::thread& thread : pool) thread.join();
  uLong adler = 1;
  for (const Band& b : band) {
    // Thrown before the sink has received a byte.
    if (b.failed) throw std::bad_alloc();
    adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.length));
  }
  // A chunk's length counts its data alone, while its CRC covers the type and the data.
  const auto chunk = [&sink](const char* type, const std::string& data) {
    std::string out;
    put32(out, static_cast<std::uint32_t>(data.size()));
    out += type;
    out += data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    put32(out, static_cast<std::uint32_t>(crc));
    return sink(out.data(), out.size());
  };
  std::string header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header += std::string{8, static_cast<char>(channels == 4 ? 6 : 2), 0, 0, 0};
  std::string trailer;
  put32(trailer, static_cast<std::uint32_t>(adler));
  // The zlib header of the fastest level, the bands' deflate, and the checksum.
  if (!sink("\x89PNG\r\n\x1a\n", 8) || !chunk("IHDR", header) || !chunk("IDAT", "\x78\x01"))
    return false;
  // Readers join the data of consecutive IDAT chunks into one zlib stream, so the chunk borders
  // may fall anywhere, but the order must be that of the rows.
  for (const Band& b : band)
    if (!chunk("IDAT", b.deflated)) return false;
  return chunk("IDAT", trailer) && chunk("IEND", "");
}

}  // namespace ovgc::png

bool OvGcPreview_save_png(const OvGcImage& image, const std::string& path,
                          std::string& problem) noexcept {
  try {
    problem.clear();
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
      problem = "cannot write '" + path + "': the image is empty or not of its size";
      return false;
    }
    ovgc::file::Replacement file;
    errno = 0;
    if (!file.open(path)) {
      problem = "cannot create '" + path + "': " + std::strerror(errno);
      return false;
    }
    int failure = 0;
    const bool written = ovgc::png::write(
        image.width, image.height, 4, 0,
        [&image](int y, std::uint8_t* out) {
          std::memcpy(out, image.at(0, y), static_cast<std::size_t>(image.width) * 4);
        },
        [&](const char* data, std::size_t length) {
          if (std::fwrite(data, 1, length, file.stream()) == length) return true;
          // Saved at once, since later calls may change errno; a short write that sets no errno is
          // reported as EIO.
          failure = errno ? errno : EIO;
          return false;
        });
    if (!written || !file.commit()) {
      problem = "cannot write '" + path + "': " + std::strerror(failure ? failure : errno);
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    problem = "out of memory";
    return false;
  }
}
