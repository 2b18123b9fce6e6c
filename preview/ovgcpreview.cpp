#include "ovgcpreview.h"

#include <fcntl.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string_view>
#include <tuple>

#include <ovgcnotation.h>

#include "ovgcpicture.h"
#include "ovgctexturefind.h"

namespace {

///@{
/// The largest texture read; a bigger image would take more memory than any preview.
constexpr int kMaxTextureSide = 16384;
constexpr std::int64_t kMaxTexturePixels = std::int64_t{64} << 20;
///@}

/// A texture as sRGB-encoded bytes, three a texel, row by row from the top.
struct Texture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> texels;
};

/// A file, or an image file's bytes in memory, read for stb_image, which does not say when
/// a decoder ran past the end of the file for every format. Its own buffer is refilled
/// through `read`, and a refill that finds nothing means a byte was wanted beyond the end;
/// every other read fills a decoder's own memory and must be filled whole.
struct Source {
  std::FILE* file = nullptr;     // null: `memory` is read
  std::string_view memory;       // what is left of it
  const char* buffer = nullptr;  // stb_image's buffer: the first read fills it
  bool short_read = false;
  bool past_end = false;  // a skip went beyond the end of `memory`

  static int read(void* user, char* data, int size) {
    auto& source = *static_cast<Source*>(user);
    if (!source.buffer) source.buffer = data;
    std::size_t got = static_cast<std::size_t>(size);
    if (source.file) {
      got = std::fread(data, 1, got, source.file);
    } else {
      got = std::min(got, source.memory.size());
      std::memcpy(data, source.memory.data(), got);
      source.memory.remove_prefix(got);
    }
    if (data == source.buffer ? got == 0 : got < static_cast<std::size_t>(size))
      source.short_read = true;
    return static_cast<int>(got);
  }
  static void skip(void* user, int n) {
    auto& source = *static_cast<Source*>(user);
    if (!source.file) {
      const std::size_t step = static_cast<std::size_t>(std::max(n, 0));
      source.past_end = source.past_end || step > source.memory.size();
      source.memory.remove_prefix(std::min(step, source.memory.size()));
      return;
    }
    std::fseek(source.file, n, SEEK_CUR);
    const int next = std::fgetc(source.file);  // so that the end of the file is seen
    if (next != EOF) std::ungetc(next, source.file);
  }
  static int eof(void* user) {
    const auto& source = *static_cast<Source*>(user);
    if (!source.file) return source.past_end || source.memory.empty();
    return std::feof(source.file) || std::ferror(source.file);
  }
  static constexpr stbi_io_callbacks kCallbacks = {read, skip, eof};
};

/// The size a PNG's header gives, where stb_image refuses to say it.
bool png_size(const unsigned char (&header)[24], std::size_t length, int& width, int& height) {
  static const unsigned char kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                           0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  if (length < sizeof header || std::memcmp(header, kStart, sizeof kStart) != 0) return false;
  const auto word = [&](int at) {
    return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
           std::uint32_t{header[at + 2]} << 8 | header[at + 3];
  };
  if (word(16) > INT_MAX || word(20) > INT_MAX) return false;
  width = static_cast<int>(word(16));
  height = static_cast<int>(word(20));
  return true;
}

/// Why a texture of `width` × `height` is not read; empty when it is.
std::string too_large(const std::string& path, int width, int height) {
  const std::string size = "texture '" + path + "' is " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels, ";
  if (width > kMaxTextureSide || height > kMaxTextureSide)
    return size + "larger than " + std::to_string(kMaxTextureSide) + " a side";
  if (std::int64_t{width} * height > kMaxTexturePixels)
    return size + "more than " + std::to_string(kMaxTexturePixels >> 20) + " megapixels";
  return "";
}

/// The linear values of a texture's bytes.
struct Decoder {
  Decoder() {
    for (int i = 0; i < 256; ++i) linear[i] = OvGc_srgb_to_linear(i / 255.0);
  }
  static const Decoder& instance() {
    static const Decoder decoder;
    return decoder;
  }
  double linear[256];
};

/// `pixels`, `width` × `height` bytes of three channels, reduced for a sphere `size`
/// pixels across, as ovgcpreview.h says, into `texture`.
void reduce(const stbi_uc* pixels, int width, int height, int size, Texture& texture) {
  int w = width, h = height;
  while (w / 2 >= 2 * size) w /= 2;
  while (h / 2 >= size) h /= 2;
  texture.width = w;
  texture.height = h;
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
  if (w == width && h == height) {
    texture.texels.assign(pixels, pixels + n);
    return;
  }
  // Each texel the mean, in linear light, of the box of pixels that falls on it.
  texture.texels.resize(n);
  const Decoder& decode = Decoder::instance();
  const ovgc::picture::Encoder& encode = ovgc::picture::Encoder::instance();
  std::vector<int> column(static_cast<std::size_t>(width)), across(static_cast<std::size_t>(w));
  for (int x = 0; x < width; ++x)
    ++across[column[x] = static_cast<int>(std::int64_t{x} * w / width)];
  std::vector<double> sum(static_cast<std::size_t>(w) * 3);
  for (int y = 0, row = 0; row < h; ++row) {
    std::fill(sum.begin(), sum.end(), 0.0);
    int down = 0;
    for (; y < height && std::int64_t{y} * h / height == row; ++y, ++down) {
      const stbi_uc* p = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) sum[column[x] * 3u + c] += decode.linear[p[x * 3 + c]];
    }
    std::uint8_t* out = &texture.texels[static_cast<std::size_t>(row) * w * 3];
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) out[x * 3 + c] = encode(sum[x * 3u + c] / (across[x] * down));
  }
}

/// Decodes the image that `start` gives a fresh Source of, called `what` in messages, into
/// `texture`, reduced for a sphere `size` pixels across; NONE, or why it cannot with
/// `problem` set. Throws std::bad_alloc when memory runs out.
template <class Start>
OvGcDiagnostic::Cause decode(const Start& start, const std::string& what, int size,
                             Texture& texture, std::string& problem) {
  constexpr OvGcDiagnostic::Cause malformed = OvGcDiagnostic::MALFORMED;
  unsigned char header[24];
  Source source = start();
  const std::size_t length = static_cast<std::size_t>(std::max(
      0, Source::read(&source, reinterpret_cast<char*>(header), static_cast<int>(sizeof header))));
  int width = 0, height = 0, channels = 0;
  source = start();
  if (!stbi_info_from_callbacks(&Source::kCallbacks, &source, &width, &height, &channels) &&
      !(png_size(header, length, width, height) && !too_large(what, width, height).empty())) {
    problem =
        "texture '" + what + "' is not an image stb_image reads (" + stbi_failure_reason() + ")";
    return malformed;
  }
  if (!(problem = too_large(what, width, height)).empty()) return malformed;
  if (width < 1 || height < 1) {  // as a PNM header cut short reads
    problem = "texture '" + what + "' has no pixels";
    return malformed;
  }
  source = start();
  stbi_uc* pixels =
      stbi_load_from_callbacks(&Source::kCallbacks, &source, &width, &height, &channels, 3);
  if (!pixels) {
    if (std::strcmp(stbi_failure_reason(), "outofmem") == 0) throw std::bad_alloc();
    problem = "cannot decode texture '" + what + "' (" + stbi_failure_reason() + ")";
    return malformed;
  }
  const std::unique_ptr<stbi_uc, void (*)(void*)> decoded(pixels, stbi_image_free);
  if (source.file && std::ferror(source.file)) {
    problem = "cannot read texture '" + what + "': " + std::strerror(errno ? errno : EIO);
    return OvGcDiagnostic::UNREADABLE;
  }
  if (source.short_read) {
    problem = "texture '" + what + "' is cut short";
    return malformed;
  }
  reduce(pixels, width, height, size, texture);
  return OvGcDiagnostic::NONE;
}

/// Reads the image file at `path` as decode() does.
OvGcDiagnostic::Cause load_texture(const std::string& path, int size, Texture& texture,
                                   std::string& problem) {
  // Not blocked by a FIFO, nor taking a terminal: only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    problem = "cannot open texture '" + path + "': " + std::strerror(errno);
    return OvGcDiagnostic::UNREADABLE;
  }
  struct stat status;
  const int flags = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? fcntl(fd, F_GETFL) : -1;
  std::FILE* file =
      flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 ? nullptr : fdopen(fd, "rb");
  if (!file) {
    const int error = errno;
    ::close(fd);
    if (error == ENOMEM) throw std::bad_alloc();
    problem = flags < 0 ? "texture '" + path + "' is not a regular file"
                        : "cannot read texture '" + path + "': " + std::strerror(error);
    return OvGcDiagnostic::UNREADABLE;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(file, std::fclose);
  return decode(
      [file] {
        std::rewind(file);
        Source source;
        source.file = file;
        return source;
      },
      path, size, texture, problem);
}

/// The texel that longitude and latitude of the unit normal `n` fall on.
const std::uint8_t* sample(const Texture& texture, const double n[3]) {
  const double u = 0.5 + std::atan2(n[0], n[2]) / (2 * M_PI);
  const double v = std::acos(std::clamp(n[1], -1.0, 1.0)) / M_PI;
  const int x = std::min(texture.width - 1, static_cast<int>(u * texture.width));
  const int y = std::min(texture.height - 1, static_cast<int>(v * texture.height));
  return &texture.texels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.width) +
                          static_cast<std::size_t>(x)) *
                         3];
}

/// The colour's straight components taken as they are, NaN as 0.
void components(const OvGcColor& color, double rgb[3]) {
  double alpha = 0;
  OvGc_straight_rgb(color, rgb, alpha);
  for (int i = 0; i < 3; ++i) rgb[i] = ovgc::picture::number(rgb[i]);
}

/// What OvGcPreview_find_texture gives; throws std::bad_alloc.
OvGcTextureSource find_texture(const OvGcMaterial& material, const OvGcPreviewScene& scene) {
  const std::string_view name = material.get_texture_filename().view();
  if (!material.is_texture_enabled() || name.empty()) return {};
  if (scene.embedded && !scene.embedded(name).empty())
    return {OvGcTextureSource::EMBEDDED, std::string(name)};
  ovgc::texture::Found found = ovgc::texture::find(scene.directory, name);
  using Found = ovgc::texture::How;
  const OvGcTextureSource::How how = found.how == Found::AS_WRITTEN  ? OvGcTextureSource::AS_WRITTEN
                                     : found.how == Found::BESIDE    ? OvGcTextureSource::BESIDE
                                     : found.how == Found::IN_FOLDER ? OvGcTextureSource::IN_FOLDER
                                     : found.how == Found::ABOVE     ? OvGcTextureSource::ABOVE
                                     : found.how == Found::ANY_CASE  ? OvGcTextureSource::ANY_CASE
                                                                     : OvGcTextureSource::MISSING;
  return {how, std::move(found.path)};
}

/// Draws the sphere with `texture`, or white when it is null, and the marker when asked.
void render(const OvGcMaterial& material, int size, OvGcImage& image, const OvGcPreviewScene& scene,
            const Texture* texture, bool marker) {
  using namespace ovgc::picture;
  double ambient[3], diffuse[3], specular[3], emissive[3];
  components(material.get_ambient_color(), ambient);
  components(material.get_diffuse_color(), diffuse);
  components(material.get_specular_color(), specular);
  components(material.get_emissive_color(), emissive);
  const double exponent = number(material.get_shininess());
  const double transparency = std::clamp(number(material.get_transparency()), 0.0, 1.0);
  const double light = number(scene.light), ambient_light = number(scene.ambient);
  const Decoder& decode = Decoder::instance();

  // Light from the upper left, toward the viewer; the viewer looks down -z.
  const double third = 1 / std::sqrt(3.0);
  const double to_light[3] = {-third, third, third};
  const double halfway_length = std::sqrt(2 + 2 * third);
  const double halfway[3] = {-third / halfway_length, third / halfway_length,
                             (1 + third) / halfway_length};

  Canvas canvas(image, size, size);
  const double radius = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double n0 = (x + 0.5 - radius) / radius, n1 = (radius - y - 0.5) / radius;
      const double distance = std::sqrt(n0 * n0 + n1 * n1);
      // The share of the pixel the sphere covers, so that its rim is smooth.
      const double coverage = std::clamp((1 - distance) * radius + 0.5, 0.0, 1.0);
      const double under = canvas.checker_linear(x, y);
      const double background[3] = {under, under, under};
      if (coverage == 0) {
        canvas.put(x, y, background);
        continue;
      }
      double n[3] = {n0, n1, 0};
      if (distance < 1) {
        n[2] = std::sqrt(1 - distance * distance);
      } else {
        n[0] /= distance, n[1] /= distance;
      }
      const double lambert =
          std::max(0.0, n[0] * to_light[0] + n[1] * to_light[1] + n[2] * to_light[2]);
      const double facing =
          std::max(0.0, n[0] * halfway[0] + n[1] * halfway[1] + n[2] * halfway[2]);
      // No highlight where the light does not reach, as fixed-function lighting has it.
      const double highlight = lambert > 0 ? light * std::pow(facing, exponent) : 0.0;
      const std::uint8_t* texel = texture ? sample(*texture, n) : nullptr;
      double out[3];
      for (int c = 0; c < 3; ++c) {
        const double lit = ambient[c] * ambient_light +
                           diffuse[c] * (texel ? decode.linear[texel[c]] : 1.0) * light * lambert +
                           specular[c] * highlight + emissive[c];
        const double seen = (1 - transparency) * lit + transparency * background[c];
        out[c] = coverage * seen + (1 - coverage) * background[c];
      }
      canvas.put(x, y, out);
    }
  }
  if (marker) canvas.marker();
}

}  // namespace

/// The textures of a cache: for each file or embedded image and picture size, what
/// reading it gave.
struct OvGcTextureCache::Store {
  struct Entry {
    Texture texture;
    OvGcDiagnostic problem;  // NONE: read
  };
  std::map<std::tuple<bool, std::string, int>, Entry> entries;  // embedded, name, size
};

OvGcTextureCache::OvGcTextureCache() noexcept = default;
OvGcTextureCache::~OvGcTextureCache() = default;

void OvGcTextureCache::clear() noexcept { store_.reset(); }

OvGcTextureSource OvGcPreview_find_texture(const OvGcMaterial& material,
                                           const OvGcPreviewScene& scene) noexcept {
  try {
    return find_texture(material, scene);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::string OvGcPreview_texture_path(const OvGcMaterial& material,
                                     const OvGcPreviewScene& scene) noexcept {
  OvGcTextureSource source = OvGcPreview_find_texture(material, scene);
  return source.how == OvGcTextureSource::EMBEDDED ? "" : std::move(source.path);
}

bool OvGcPreview_render_sphere(const OvGcMaterial& material, int size, OvGcImage& image,
                               std::string& problem, const OvGcPreviewScene& scene) noexcept {
  OvGcTextureCache textures;
  return OvGcPreview_render_sphere(material, size, image, problem, scene, textures);
}

bool OvGcPreview_render_sphere(const OvGcMaterial& material, int size, OvGcImage& image,
                               std::string& problem, const OvGcPreviewScene& scene,
                               OvGcTextureCache& textures) noexcept {
  OvGcDiagnostic said;
  const bool drawn = OvGcPreview_render_sphere(material, size, image, said, scene, textures);
  problem.swap(said.message);
  return drawn;
}

bool OvGcPreview_render_sphere(const OvGcMaterial& material, int size, OvGcImage& image,
                               OvGcDiagnostic& problem, const OvGcPreviewScene& scene,
                               OvGcTextureCache& textures) noexcept {
  image = OvGcImage();
  problem = OvGcDiagnostic();
  try {
    if (std::string refused; !ovgc::picture::size_ok(size, size, refused)) {
      problem = {OvGcDiagnostic::ERROR, 0, std::move(refused), OvGcDiagnostic::REFUSED};
      return false;
    }
    const Texture* texture = nullptr;
    if (material.is_texture_enabled()) {
      const OvGcTextureSource source = find_texture(material, scene);
      const bool embedded = source.how == OvGcTextureSource::EMBEDDED;
      if (source.how == OvGcTextureSource::OFF) {
        problem = {OvGcDiagnostic::WARNING, 0, "the texture map is on but names no file",
                   OvGcDiagnostic::MALFORMED};
      } else {
        if (!textures.store_) textures.store_ = std::make_unique<OvGcTextureCache::Store>();
        auto& entries = textures.store_->entries;
        const auto [at, added] = entries.try_emplace({embedded, source.path, size});
        OvGcDiagnostic& read = at->second.problem;
        Texture& texture_read = at->second.texture;
        if (added) {
          try {
            if (embedded)
              read.cause = decode(
                  [bytes = scene.embedded(source.path)] {
                    Source source;
                    source.memory = bytes;
                    return source;
                  },
                  source.path, size, texture_read, read.message);
            else
              read.cause = load_texture(source.path, size, texture_read, read.message);
          } catch (const std::bad_alloc&) {
            entries.erase(at);  // memory may be found another time
            throw;
          }
        }
        if (read.cause == OvGcDiagnostic::NONE)
          texture = &at->second.texture;
        else
          problem = read;
      }
    }
    render(material, size, image, scene, texture, problem.cause != OvGcDiagnostic::NONE);
    return true;
  } catch (const std::bad_alloc&) {
    image = OvGcImage();
    problem = {OvGcDiagnostic::ERROR, 0, "out of memory", OvGcDiagnostic::OUT_OF_MEMORY};
    return false;
  }
}

bool OvGcPreview_render_swatch(const OvGcColor& color, int width, int height,
                               OvGcImage& image) noexcept {
  using namespace ovgc::picture;
  image = OvGcImage();
  if (!side_ok(width) || !side_ok(height)) return false;
  double rgb[3], alpha = 0;
  OvGc_straight_rgb(color, rgb, alpha);
  alpha = std::clamp(number(alpha), 0.0, 1.0);
  for (double& c : rgb) c = std::clamp(number(c), 0.0, 1.0);
  try {
    // Blended as CSS blends, in encoded values, so that an opaque colour's bytes are the
    // ones its hex form writes.
    Canvas canvas(image, width, height);
    std::uint8_t over[2][3];  // over the light and the dark squares
    for (int c = 0; c < 3; ++c) {
      over[0][c] = static_cast<std::uint8_t>(
          OvGc_channel_byte(alpha * rgb[c] + (1 - alpha) * Canvas::kLight));
      over[1][c] = static_cast<std::uint8_t>(
          OvGc_channel_byte(alpha * rgb[c] + (1 - alpha) * Canvas::kDark));
    }
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) canvas.put_bytes(x, y, over[canvas.dark(x, y)]);
    return true;
  } catch (const std::bad_alloc&) {
    image = OvGcImage();
    return false;
  }
}
