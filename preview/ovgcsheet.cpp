// The sheet: PNG and PDF drawn through Cairo; SVG written here, so that its text stays text
// (Cairo's SVG surface writes glyph outlines).

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ovgccoding.h"
#include "ovgcfile.h"
#include "ovgcpicture.h"
#include "ovgcpng.h"
#include "ovgcpreview.h"
#include "ovgcspace.h"
#include "ovgctext.h"

namespace {

constexpr int kMargin = OvGcSheet::MARGIN;
constexpr int kInset = 6;  // from a tile's edges to text written on it
constexpr const char* kFont = "sans-serif";
constexpr double kCaptionGrey = 0.13;
constexpr const char* kEllipsis = "\xe2\x80\xa6";
/// Below this contrast ratio with the white sheet, a tile gets a thin grey border.
constexpr double kBorderContrast = 1.25;
constexpr double kBorderGrey = 0.7;

enum class Format { PNG, SVG, PDF };

bool format_of(const std::string& path, Format& format) {
  using ovgc::text::same_letters;
  const std::string_view extension = ovgc::text::extension(path);
  if (same_letters(extension, "png")) return format = Format::PNG, true;
  if (same_letters(extension, "svg")) return format = Format::SVG, true;
  if (same_letters(extension, "pdf")) return format = Format::PDF, true;
  return false;
}

/// `text` as valid UTF-8 without control characters: every byte that does not begin a
/// well-formed sequence, and every C0, DEL or C1 control, becomes U+FFFD, as do the
/// noncharacters U+FFFE and U+FFFF, which XML refuses.
std::string clean(const std::string& text) {
  static const char kReplacement[] = "\xef\xbf\xbd";
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80                    ? 1
                 : lead >= 0xc2 && lead <= 0xdf ? 2
                 : lead >= 0xe0 && lead <= 0xef ? 3
                 : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                : 0;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1f
                    : length == 3 ? lead & 0x0f
                                  : lead & 0x07;
    for (int k = 1; k < length; ++k) {
      const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
      if ((next & 0xc0) != 0x80) {
        length = 0;
        break;
      }
      code = code << 6 | (next & 0x3f);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool bad = length == 0 || overlong || code > 0x10ffff ||
                     (code >= 0xd800 && code <= 0xdfff) || code < 0x20 ||
                     (code >= 0x7f && code <= 0x9f) || code == 0xfffe || code == 0xffff;
    if (bad) {
      out += kReplacement;
      i += length ? length : 1;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

using ovgc::coding::base64;
using ovgc::coding::markup_escaped;

/// A Cairo image surface holding `image`'s pixels, premultiplied as Cairo keeps them.
cairo_surface_t* surface_of(const OvGcImage& image) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.at(x, y);
      const auto premultiplied = [a = p[3]](std::uint8_t c) {
        return static_cast<std::uint32_t>((c * a + 127) / 255);
      };
      row[x] = static_cast<std::uint32_t>(p[3]) << 24 | premultiplied(p[0]) << 16 |
               premultiplied(p[1]) << 8 | premultiplied(p[2]);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

/// Relative luminance of an sRGB-encoded byte triple, averaged over a rectangle of `image`.
double luminance(const OvGcImage& image, int x0, int y0, int x1, int y1) {
  double sum = 0;
  long count = 0;
  for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x, ++count) {
      const std::uint8_t* p = image.at(x, y);
      sum += 0.2126 * OvGc_srgb_to_linear(p[0] / 255.0) +
             0.7152 * OvGc_srgb_to_linear(p[1] / 255.0) +
             0.0722 * OvGc_srgb_to_linear(p[2] / 255.0);
    }
  }
  return count ? sum / static_cast<double>(count) : 1.0;
}

/// Relative luminance of `image`'s outermost pixels, as they stand beside the sheet;
/// transparent pixels show the white sheet.
double edge_luminance(const OvGcImage& image) {
  double sum = 0;
  long count = 0;
  const auto add = [&](int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    const double a = p[3] / 255.0;
    const double l = 0.2126 * OvGc_srgb_to_linear(p[0] / 255.0) +
                     0.7152 * OvGc_srgb_to_linear(p[1] / 255.0) +
                     0.0722 * OvGc_srgb_to_linear(p[2] / 255.0);
    sum += a * l + (1 - a);
    ++count;
  };
  for (int x = 0; x < image.width; ++x) add(x, 0), add(x, image.height - 1);
  for (int y = 1; y + 1 < image.height; ++y) add(0, y), add(image.width - 1, y);
  return count ? sum / static_cast<double>(count) : 1.0;
}

/// An open sheet: its file, its surface and where the next tile goes.
struct Page {
  std::string path;
  Format format = Format::PNG;
  ovgc::file::Replacement file;
  int write_error = 0;  // errno of the first failed write
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // A PDF page is written out when it is finished, and reads its tiles then. They are kept
  // here and lent through raster sources. A tile drawn as a surface is copied by Cairo when
  // it is let go, and with little memory left Cairo 1.16 then faulted as it wrote the page,
  // every status it had returned being success.
  std::vector<cairo_surface_t*> tiles;
  static cairo_surface_t* lend(cairo_pattern_t*, void* tile, cairo_surface_t*,
                               const cairo_rectangle_int_t*) {
    return cairo_surface_reference(static_cast<cairo_surface_t*>(tile));
  }
  static void give_back(cairo_pattern_t*, void*, cairo_surface_t* tile) {
    cairo_surface_destroy(tile);
  }
  OvGcSheet::Captions captions = OvGcSheet::BELOW;
  int count = 0, added = 0, columns = 1, width = 0, height = 0, lines = 0;
  int cell_height = 0;
  double font_size = 12, line_height = 16;

  ~Page() {
    // A PDF surface destroyed unfinished still writes itself out: let it write nothing.
    if (!write_error) write_error = ECANCELED;
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
    for (cairo_surface_t* tile : tiles) cairo_surface_destroy(tile);
  }

  bool write(const char* data, std::size_t length) {
    if (write_error) return false;
    if (std::fwrite(data, 1, length, file.stream()) == length) return true;
    write_error = errno ? errno : EIO;
    return false;
  }
  bool write(const std::string& text) { return write(text.data(), text.size()); }

  static cairo_status_t cairo_write(void* closure, const unsigned char* data, unsigned int length) {
    return static_cast<Page*>(closure)->write(reinterpret_cast<const char*>(data), length)
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
  }

  /// `text` over at most `rows` lines of `room` pixels: each line as much as fits, broken
  /// after the last space that fits where there is one, the last ending in an ellipsis
  /// when the text goes on.
  std::vector<std::string> wrapped(const std::string& text, double room, int rows) const {
    std::vector<std::string> out;
    std::string rest = text;
    while (static_cast<int>(out.size()) + 1 < rows) {
      const std::string fit = fitted(rest, room);
      if (fit == rest) break;
      std::string line = fit.substr(0, fit.size() - std::strlen(kEllipsis));
      const std::size_t space = line.find_last_of(' ');
      if (space != std::string::npos && space > 0) line.resize(space + 1);
      if (line.empty()) break;
      rest.erase(0, line.size());
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.push_back(line);
    }
    out.push_back(fitted(rest, room));
    return out;
  }

  /// `text` cut to fit `room` pixels, ending in an ellipsis when it was cut.
  std::string fitted(const std::string& text, double room) const {
    const auto advance = [this](const std::string& s) {
      cairo_text_extents_t extents;
      cairo_text_extents(cr, s.c_str(), &extents);
      return extents.x_advance;
    };
    if (advance(text) <= room) return text;
    // The longest prefix of whole UTF-8 sequences that fits with the ellipsis.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) starts.push_back(i);
    std::size_t fits = 0, unknown = starts.size();
    while (fits + 1 < unknown) {
      const std::size_t middle = (fits + unknown) / 2;
      if (advance(text.substr(0, starts[middle]) + kEllipsis) <= room) {
        fits = middle;
      } else {
        unknown = middle;
      }
    }
    return text.substr(0, starts.empty() ? 0 : starts[fits]) + kEllipsis;
  }

  void text(double x, double baseline, const std::string& line, double ink) {
    if (format != Format::SVG) {
      cairo_set_source_rgb(cr, ink, ink, ink);
      cairo_move_to(cr, x, baseline);
      cairo_show_text(cr, line.c_str());
      return;
    }
    const int byte = OvGc_channel_byte(ink);
    char fill[8];
    std::snprintf(fill, sizeof fill, "#%02x%02x%02x", byte, byte, byte);
    char head[160];
    std::snprintf(head, sizeof head,
                  "<text x=\"%.2f\" y=\"%.2f\" font-family=\"%s\" font-size=\"%.2f\" "
                  "fill=\"%s\">",
                  x, baseline, kFont, font_size, fill);
    write(head + markup_escaped(line) + "</text>\n");
  }

  /// Draws `picture` with its top left corner at (x, y); Cairo's status.
  cairo_status_t image(int x, int y, const OvGcImage& picture) {
    cairo_surface_t* tile = surface_of(picture);
    cairo_status_t status = cairo_surface_status(tile);
    if (status == CAIRO_STATUS_SUCCESS && format == Format::SVG) {
      std::string png;
      ovgc::png::write(
          picture.width, picture.height, 4, 1,
          [&picture](int row, std::uint8_t* out) {
            std::memcpy(out, picture.at(0, row), static_cast<std::size_t>(picture.width) * 4);
          },
          [&png](const char* data, std::size_t length) {
            png.append(data, length);
            return true;
          });
      write("<image x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
            std::to_string(width) + "\" height=\"" + std::to_string(height) +
            "\" xlink:href=\"data:image/png;base64," + base64(png) + "\"/>\n");
    } else if (status == CAIRO_STATUS_SUCCESS && format == Format::PDF) {
      tiles.push_back(tile);  // room was made at open
      cairo_pattern_t* source =
          cairo_pattern_create_raster_source(tile, CAIRO_CONTENT_COLOR_ALPHA, width, height);
      cairo_raster_source_pattern_set_acquire(source, lend, give_back);
      cairo_matrix_t placed;
      cairo_matrix_init_translate(&placed, -x, -y);
      cairo_pattern_set_matrix(source, &placed);
      cairo_set_source(cr, source);
      cairo_pattern_destroy(source);
      cairo_rectangle(cr, x, y, width, height);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      return cairo_status(cr);
    } else if (status == CAIRO_STATUS_SUCCESS) {
      cairo_set_source_surface(cr, tile, x, y);
      cairo_rectangle(cr, x, y, width, height);
      cairo_fill(cr);
      // The source lets go of the tile, which is drawn and can be freed.
      cairo_set_source_rgb(cr, 0, 0, 0);
      status = cairo_status(cr);
    }
    cairo_surface_destroy(tile);
    return status;
  }
};

}  // namespace

/// The sheet's state: what the last call met, and the page when one is open.
struct OvGcSheet::Writer {
  Failure failure = NONE;
  int threads = 0;
  std::unique_ptr<Page> page;
};

bool OvGcSheet::writes(const std::string& path) {
  Format format;
  return format_of(path, format);
}

OvGcSheet::OvGcSheet() = default;

void OvGcSheet::set_threads(int most) {
  guarded([&] { return writer_->threads = std::max(0, most), true; });
}
OvGcSheet::~OvGcSheet() = default;

OvGcSheet::Failure OvGcSheet::failure() const {
  // Without its state, the sheet failed only where that could not be made.
  return writer_ ? writer_->failure : error_.empty() ? NONE : OUT_OF_MEMORY;
}

bool OvGcSheet::failed(const std::string& message) { return failed(REFUSED, message); }

bool OvGcSheet::failed(Failure failure, const std::string& message) {
  if (writer_) {
    writer_->page.reset();
    writer_->failure = failure;
  }
  error_ = message;
  return false;
}

bool OvGcSheet::open(const std::string& path, int count, int width, int height, int lines,
                     Captions captions) {
  return guarded([&] { return open_file(path, count, width, height, lines, captions); });
}

bool OvGcSheet::add(const OvGcImage& image, const std::vector<std::string>& lines) {
  return guarded([&] { return add_tile(image, lines); });
}

bool OvGcSheet::close() {
  return guarded([&] { return finish(); });
}

template <class Step>
bool OvGcSheet::guarded(Step step) {
  try {
    if (!writer_) writer_ = std::make_unique<Writer>();
    return step();
  } catch (const std::bad_alloc&) {
    return failed(OUT_OF_MEMORY, "out of memory");  // short enough to need no memory
  }
}

namespace {

/// How a Cairo status that is not success fails the sheet of `path`, and what it says.
OvGcSheet::Failure failure_of(cairo_status_t status) {
  return status == CAIRO_STATUS_NO_MEMORY ? OvGcSheet::OUT_OF_MEMORY : OvGcSheet::WRITE;
}
std::string said(cairo_status_t status, const std::string& path) {
  if (status == CAIRO_STATUS_NO_MEMORY) return "out of memory";
  return "cannot write '" + path + "': " + cairo_status_to_string(status);
}

}  // namespace

bool OvGcSheet::open_file(const std::string& path, int count, int width, int height, int lines,
                          Captions captions) {
  writer_->page.reset();
  writer_->failure = NONE;
  error_.clear();
  Format format;
  if (!format_of(path, format))
    return failed("cannot tell the format of '" + path + "': give it a .png, .svg or .pdf name");
  std::string problem;
  if (count < 1) return failed("a sheet needs at least one tile");
  if (lines < 0) return failed("a tile cannot have fewer than 0 lines of text");
  if (!ovgc::picture::size_ok(width, height, problem)) return failed(problem);
  const double font_size = std::clamp(width / 12.0, 9.0, 14.0);
  const double line_height = std::ceil(font_size * 1.4);
  // Every size below fits in 64 bits: a side and a caption of at most MAX_SIDE, a count of
  // at most INT_MAX.
  const auto caption = static_cast<std::int64_t>(
      captions == BELOW ? std::min<double>(lines, MAX_SIDE) * line_height : 0);
  const std::int64_t cell_width = width + kMargin, cell_height = height + caption + kMargin;
  const std::int64_t most_columns = std::max<std::int64_t>(1, (MAX_SIDE - kMargin) / cell_width);
  const auto columns = std::min<std::int64_t>(
      {count, most_columns,
       static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(count))))});
  const std::int64_t rows = (count - 1) / columns + 1;
  const std::int64_t sheet_width = kMargin + columns * cell_width,
                     sheet_height = kMargin + rows * cell_height;
  if (sheet_width > MAX_SIDE || sheet_height > MAX_SIDE || sheet_width * sheet_height > MAX_PIXELS)
    return failed(std::to_string(count) + " tiles of " + std::to_string(width) + " x " +
                  std::to_string(height) + " pixels" +
                  (caption ? " and " + std::to_string(lines) + " lines" : std::string()) +
                  " make a sheet of " + std::to_string(sheet_width) + " x " +
                  std::to_string(sheet_height) + ", beyond the limit of " +
                  std::to_string(MAX_PIXELS >> 20) + " megapixels and " + std::to_string(MAX_SIDE) +
                  " a side; take a smaller size");
  auto page = std::make_unique<Page>();
  Page& w = *page;
  w.path = path;
  w.format = format;
  w.captions = captions;
  w.count = count;
  w.width = width;
  w.height = height;
  w.lines = lines;
  w.font_size = font_size;
  w.line_height = line_height;
  w.cell_height = static_cast<int>(cell_height - kMargin);
  w.columns = static_cast<int>(columns);
  if (format == Format::PDF) w.tiles.reserve(static_cast<std::size_t>(count));
  errno = 0;
  if (!w.file.open(path))
    return errno == ENOMEM ? failed(OUT_OF_MEMORY, "out of memory")
                           : failed(WRITE, "cannot create '" + path + "': " + std::strerror(errno));
  const auto sw = static_cast<int>(sheet_width), sh = static_cast<int>(sheet_height);
  if (format == Format::PNG) {
    w.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sw, sh);
  } else if (format == Format::PDF) {
    w.surface = cairo_pdf_surface_create_for_stream(Page::cairo_write, &w, sw, sh);
  } else {
    w.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);  // measures text
    w.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
        std::to_string(sw) + "\" height=\"" + std::to_string(sh) + "\" viewBox=\"0 0 " +
        std::to_string(sw) + " " + std::to_string(sh) + "\">\n<rect width=\"100%\" " +
        "height=\"100%\" fill=\"#ffffff\"/>\n");
  }
  cairo_status_t status = cairo_surface_status(w.surface);
  // Cairo's fonts come from fontconfig, which tries again without end to load a
  // configuration that found no memory: it is loaded here, where that failure is seen.
  if (status == CAIRO_STATUS_SUCCESS && !FcInit()) status = CAIRO_STATUS_NO_MEMORY;
  if (status == CAIRO_STATUS_SUCCESS) {
    w.cr = cairo_create(w.surface);
    cairo_select_font_face(w.cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(w.cr, w.font_size);
    if (format != Format::SVG) {
      cairo_set_source_rgb(w.cr, 1, 1, 1);
      cairo_paint(w.cr);
    }
    status = cairo_status(w.cr);
  }
  writer_->page = std::move(page);
  if (status != CAIRO_STATUS_SUCCESS) return failed(failure_of(status), said(status, path));
  if (w.write_error)
    return failed(WRITE, "cannot write '" + path + "': " + std::strerror(w.write_error));
  return true;
}

bool OvGcSheet::add_tile(const OvGcImage& image, const std::vector<std::string>& lines) {
  if (!writer_->page)
    return error_.empty() ? failed("the sheet is not open") : failed(writer_->failure, error_);
  Page& w = *writer_->page;
  if (w.added == w.count)
    return failed("'" + w.path + "' has room for " + std::to_string(w.count) + " tiles only");
  if (image.width != w.width || image.height != w.height ||
      image.pixels.size() !=
          static_cast<std::size_t>(w.width) * static_cast<std::size_t>(w.height) * 4)
    return failed("a tile of " + std::to_string(image.width) + " x " +
                  std::to_string(image.height) + " pixels does not fit a sheet of " +
                  std::to_string(w.width) + " x " + std::to_string(w.height));
  const int x = kMargin + (w.added % w.columns) * (w.width + kMargin);
  const int y = kMargin + (w.added / w.columns) * (w.cell_height + kMargin);
  ++w.added;
  cairo_status_t status = w.image(x, y, image);
  if (status != CAIRO_STATUS_SUCCESS) return failed(failure_of(status), said(status, w.path));
  if (w.format == Format::SVG) {
    // The whole text, searchable, however much of it the tile shows.
    std::string title;
    for (const std::string& line : lines) title += (title.empty() ? "" : " ") + clean(line);
    w.write("<g>\n<title>" + markup_escaped(title) + "</title>\n");
  }
  if (OvGc_luminance_contrast(edge_luminance(image), 1.0) < kBorderContrast) {
    if (w.format == Format::SVG) {
      const int grey = OvGc_channel_byte(kBorderGrey);
      char rect[200];
      std::snprintf(rect, sizeof rect,
                    "<rect x=\"%.1f\" y=\"%.1f\" width=\"%d\" height=\"%d\" fill=\"none\" "
                    "stroke=\"#%02x%02x%02x\"/>\n",
                    x - 0.5, y - 0.5, w.width + 1, w.height + 1, grey, grey, grey);
      w.write(rect);
    } else {
      cairo_set_source_rgb(w.cr, kBorderGrey, kBorderGrey, kBorderGrey);
      cairo_set_line_width(w.cr, 1);
      cairo_rectangle(w.cr, x - 0.5, y - 0.5, w.width + 1, w.height + 1);
      cairo_stroke(w.cr);
    }
  }
  // The lines given, each over as many rows as the others leave it.
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(rows.size()) < w.lines; ++i) {
    const int left =
        w.lines - static_cast<int>(rows.size()) - static_cast<int>(lines.size() - 1 - i);
    const double room = w.captions == BELOW ? w.width : w.width - 2 * kInset;
    for (std::string& row : w.wrapped(clean(lines[i]), room, std::max(1, left)))
      if (static_cast<int>(rows.size()) < w.lines) rows.push_back(std::move(row));
  }
  const int shown = static_cast<int>(rows.size());
  cairo_font_extents_t font;
  cairo_font_extents(w.cr, &font);
  double ink = kCaptionGrey;
  if (w.captions == ON_IMAGE) {
    const double band = shown * w.line_height + kInset;
    const double l = luminance(image, 0, static_cast<int>(w.height - band), w.width, w.height);
    // Black or white, whichever contrasts more with what lies under the text.
    ink = OvGc_luminance_contrast(l, 0.0) >= OvGc_luminance_contrast(l, 1.0) ? 0.0 : 1.0;
  }
  for (int i = 0; i < shown && cairo_status(w.cr) == CAIRO_STATUS_SUCCESS; ++i) {
    const std::string& line = rows[static_cast<std::size_t>(i)];
    if (w.captions == BELOW) {
      const std::string& fit = line;
      cairo_text_extents_t extents;
      cairo_text_extents(w.cr, fit.c_str(), &extents);
      const double baseline = y + w.height + (i + 1) * w.line_height - font.descent;
      w.text(x + (w.width - extents.x_advance) / 2, baseline, fit, ink);
    } else {
      const double baseline =
          y + w.height - kInset - (shown - 1 - i) * w.line_height - font.descent;
      w.text(x + kInset, baseline, line, ink);
    }
  }
  if (w.format == Format::SVG) w.write("</g>\n");
  status = cairo_status(w.cr);
  if (status != CAIRO_STATUS_SUCCESS) return failed(failure_of(status), said(status, w.path));
  if (w.write_error)
    return failed(WRITE, "cannot write '" + w.path + "': " + std::strerror(w.write_error));
  return true;
}

bool OvGcSheet::finish() {
  if (!writer_->page)
    return error_.empty() ? failed("the sheet is not open") : failed(writer_->failure, error_);
  Page& w = *writer_->page;
  // Neither drawn into nor written out once in error: Cairo's own state may be broken.
  cairo_status_t status = cairo_status(w.cr);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(w.surface);
  if (status == CAIRO_STATUS_SUCCESS) {
    if (w.format == Format::PNG) {
      cairo_surface_flush(w.surface);
      const unsigned char* data = cairo_image_surface_get_data(w.surface);
      const int stride = cairo_image_surface_get_stride(w.surface);
      const int width = cairo_image_surface_get_width(w.surface);
      ovgc::png::write(
          width, cairo_image_surface_get_height(w.surface), 3, writer_->threads,
          [&](int y, std::uint8_t* row) {
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(
                data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < width; ++x) {
              std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
              p[0] = static_cast<std::uint8_t>(pixels[x] >> 16);
              p[1] = static_cast<std::uint8_t>(pixels[x] >> 8);
              p[2] = static_cast<std::uint8_t>(pixels[x]);
            }
          },
          [&w](const char* bytes, std::size_t length) { return w.write(bytes, length); });
    } else if (w.format == Format::PDF) {
      cairo_destroy(w.cr);
      w.cr = nullptr;
      status = cairo_surface_status(w.surface);
      if (status == CAIRO_STATUS_SUCCESS) {
        cairo_surface_finish(w.surface);
        status = cairo_surface_status(w.surface);
      }
    } else {
      w.write("</svg>\n");
    }
  }
  if (w.write_error)
    return failed(WRITE, "cannot write '" + w.path + "': " + std::strerror(w.write_error));
  if (status != CAIRO_STATUS_SUCCESS) return failed(failure_of(status), said(status, w.path));
  if (!w.file.commit())
    return failed(WRITE, "cannot write '" + w.path + "': " + std::strerror(errno));
  writer_->page.reset();
  return true;
}
