#include "ovgcpng.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "ovgcfile.h"
#include "ovgcpreview.h"

namespace ovgc::png {
namespace {

struct Writing {
  const std::function<bool(const char*, std::size_t)>* sink;
  bool refused = false;
  std::jmp_buf failed;
};

[[noreturn]] void error(png_structp png, png_const_charp) {
  std::longjmp(static_cast<Writing*>(png_get_error_ptr(png))->failed, 1);
}
void warning(png_structp, png_const_charp) {}
void bytes(png_structp png, png_bytep data, png_size_t length) {
  auto& w = *static_cast<Writing*>(png_get_io_ptr(png));
  if (!(*w.sink)(reinterpret_cast<const char*>(data), length)) {
    w.refused = true;
    png_error(png, "write");
  }
}
void flush(png_structp) {}

/// The rows, with no C++ object alive across the jump back from an error.
bool rows(png_structp png, png_infop info, Writing& w, int width, int height, int channels,
          const std::function<const std::uint8_t*(int)>& row) {
  if (setjmp(w.failed)) return false;
  png_set_write_fn(png, &w, bytes, flush);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(row(y)));
  png_write_end(png, info);
  return true;
}

}  // namespace

bool write(int width, int height, int channels, const std::function<const std::uint8_t*(int)>& row,
           const std::function<bool(const char*, std::size_t)>& sink) {
  Writing w;
  w.sink = &sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, error, warning);
  if (!png) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  const bool written = info && rows(png, info, w, width, height, channels, row);
  png_destroy_write_struct(&png, &info);
  if (!written && !w.refused) throw std::bad_alloc();
  return written;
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
        image.width, image.height, 4, [&](int y) { return image.at(0, y); },
        [&](const char* data, std::size_t length) {
          if (std::fwrite(data, 1, length, file.stream()) == length) return true;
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
