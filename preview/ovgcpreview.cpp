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
#include <ovgcpbrmaterial.h>

#include "ovgcpicture.h"
#include "ovgcshade.h"
#include "ovgctexturefind.h"

namespace {

///@{
/// The largest texture read; a bigger image would take more memory than any preview.
constexpr int kMaxTextureSide = 16384;
constexpr std::int64_t kMaxTexturePixels = std::int64_t{64} << 20;
///@}

/// A texture as bytes, three a texel, row by row from the top: sRGB-encoded colours, or
/// data (normals, roughness) in equal steps. `mips` halve it, to a texel a side.
struct Texture {
  struct Level {
    int width = 0, height = 0;
    std::vector<std::uint8_t> texels;
  };
  int width = 0, height = 0;
  std::vector<std::uint8_t> texels;
  bool srgb = true;
  std::vector<Level> mips;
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

/// `pixels`, `width` × `height` bytes of three channels, brought to `w` × `h` (no larger)
/// in `out`: each texel the mean of the box of pixels that falls on it, in linear light
/// for colours.
void box(const stbi_uc* pixels, int width, int height, int w, int h, bool srgb,
         std::vector<std::uint8_t>& out) {
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
  if (w == width && h == height) {
    out.assign(pixels, pixels + n);
    return;
  }
  out.resize(n);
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
        for (int c = 0; c < 3; ++c)
          sum[column[x] * 3u + c] += srgb ? decode.linear[p[x * 3 + c]] : p[x * 3 + c] / 255.0;
    }
    std::uint8_t* to = &out[static_cast<std::size_t>(row) * w * 3];
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const double mean = sum[x * 3u + c] / (across[x] * down);
        to[x * 3 + c] = srgb ? encode(mean) : static_cast<std::uint8_t>(std::lround(mean * 255));
      }
  }
}

/// `pixels`, `width` × `height` bytes of three channels, reduced for a sphere `size`
/// pixels across, as ovgcpreview.h says, into `texture`, with its halvings.
void reduce(const stbi_uc* pixels, int width, int height, int size, Texture& texture) {
  int w = width, h = height;
  while (w / 2 >= 2 * size) w /= 2;
  while (h / 2 >= size) h /= 2;
  texture.width = w;
  texture.height = h;
  box(pixels, width, height, w, h, texture.srgb, texture.texels);
  const Texture::Level* last = nullptr;
  while (w > 1 || h > 1) {
    const int from_w = w, from_h = h;
    w = std::max(1, w / 2), h = std::max(1, h / 2);
    Texture::Level level;
    level.width = w, level.height = h;
    box(last ? last->texels.data() : texture.texels.data(), from_w, from_h, w, h, texture.srgb,
        level.texels);
    texture.mips.push_back(std::move(level));
    last = &texture.mips.back();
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

using ovgc::shade::Vec;

void neutral(double rgb[3]);
void aces(double rgb[3]);

/// The tone map of `curve` of `rgb` multiplied by `scale`, clamped into [0, 1].
inline void tone(OvGcToneMap curve, double scale, double rgb[3]) {
  for (int c = 0; c < 3; ++c) rgb[c] = std::max(0.0, ovgc::picture::number(rgb[c]) * scale);
  if (curve == OvGcToneMap::NEUTRAL) {
    neutral(rgb);
  } else if (curve == OvGcToneMap::ACES) {
    aces(rgb);
  }
  for (int c = 0; c < 3; ++c) rgb[c] = std::clamp(rgb[c], 0.0, 1.0);
}

/// The texture's linear value at (u, v), bilinear in the halving that has about a texel a
/// pixel at `lod` (log2 of texels a pixel at full size), blended with the next, wrapping
/// `around` (else clamped at the sides) and clamped at the top and bottom.
Vec sample(const Texture& texture, double u, double v, double lod, bool around = true) {
  const Decoder& decode = Decoder::instance();
  const auto bilinear = [&](int width, int height, const std::uint8_t* texels) {
    const double fx = around ? u * width - 0.5 : std::clamp(u * width - 0.5, 0.0, width - 1.0);
    const double fy = std::clamp(v * height - 0.5, 0.0, height - 1.0);
    const double x0 = std::floor(fx), y0 = std::floor(fy);
    const double tx = fx - x0, ty = fy - y0;
    int xa = static_cast<int>(x0) % width;
    if (xa < 0) xa += width;
    const int xb = xa + 1 < width ? xa + 1 : around ? 0 : xa;
    const int ya = static_cast<int>(y0), yb = std::min(ya + 1, height - 1);
    const auto texel = [&](int x, int y) {
      const std::uint8_t* p =
          texels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
      return texture.srgb ? Vec{decode.linear[p[0]], decode.linear[p[1]], decode.linear[p[2]]}
                          : Vec{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    };
    return (texel(xa, ya) * (1 - tx) + texel(xb, ya) * tx) * (1 - ty) +
           (texel(xa, yb) * (1 - tx) + texel(xb, yb) * tx) * ty;
  };
  const auto level = [&](int k) {
    if (k == 0) return bilinear(texture.width, texture.height, texture.texels.data());
    const Texture::Level& l = texture.mips[static_cast<std::size_t>(k - 1)];
    return bilinear(l.width, l.height, l.texels.data());
  };
  const double most = static_cast<double>(texture.mips.size());
  const double at = std::clamp(lod, 0.0, most);
  const int k = static_cast<int>(at);
  const double t = at - k;
  return t == 0 ? level(k) : level(k) * (1 - t) + level(k + 1) * t;
}

/// The colour's straight components taken as they are, NaN as 0.
void components(const OvGcColor& color, double rgb[3]) {
  double alpha = 0;
  OvGc_straight_rgb(color, rgb, alpha);
  for (int i = 0; i < 3; ++i) rgb[i] = ovgc::picture::number(rgb[i]);
}

/// What OvGcPreview_find_texture gives for the texture named `name`; throws std::bad_alloc.
OvGcTextureSource find_named(std::string_view name, const OvGcPreviewScene& scene) {
  if (name.empty()) return {};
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

/// What OvGcPreview_find_texture gives; throws std::bad_alloc.
OvGcTextureSource find_texture(const OvGcMaterial& material, const OvGcPreviewScene& scene) {
  if (!material.is_texture_enabled()) return {};
  return find_named(material.get_texture_filename().view(), scene);
}

/// The light's direction: from the upper left, toward the viewer, who looks down −z.
constexpr Vec kToLight{-0.5773502691896258, 0.5773502691896258, 0.5773502691896258};
constexpr Vec kToViewer{0, 0, 1};
/// Half-way between the two.
constexpr Vec kHalfway{-0.32505758367186816, 0.32505758367186816, 0.8880738339771151};

/// The sphere's unit normal at (n0, n1) of the disc, or false outside it.
bool normal_at(double n0, double n1, Vec& n) {
  const double r2 = n0 * n0 + n1 * n1;
  if (r2 >= 1) return false;
  n = {n0, n1, std::sqrt(1 - r2)};
  return true;
}

/// Longitude and latitude of a normal, as the textures wrap the sphere.
void wrap(Vec n, double& u, double& v) {
  u = 0.5 + std::atan2(n.x, n.z) / (2 * M_PI);
  v = std::acos(std::clamp(n.y, -1.0, 1.0)) / M_PI;
}

/// What a pixel sample gives: its colour as shown (linear, in [0, 1] once tone mapped) and
/// how much of it covers what lies behind.
struct Seen {
  Vec color;
  double alpha = 0;
};

/// A physically based material as it is shaded, with its textures.
struct Look {
  OvGcPBRMaterial pbr;
  Vec base, emissive, f0, specular_color, sheen;
  double alpha = 1, metallic = 0, roughness = 1, specular = 1, clearcoat = 0,
         clearcoat_roughness = 0, sheen_roughness = 0, transmission = 0, ior = 1.5;
  bool blend = false, mask = false, unlit = false;
  const Texture* textures[OvGcPBRMaterial::TEXTURE_COUNT] = {};
  /// The reflections for the material's roughness, where one map holds them.
  ovgc::shade::Map reflections;
  bool reflected = false;

  /// The split-sum table's row for the roughness, over N·V.
  static constexpr int kRow = 64;
  double split[kRow + 1][3] = {};
  bool has_split = false;

  /// Blends the environment's reflections and reads the split-sum table for the
  /// roughness, unless a texture varies it.
  void prepare(const OvGcEnvironment::Maps& env) {
    if (textures[OvGcPBRMaterial::METALLIC_ROUGHNESS_TEXTURE]) return;
    reflected = env.blended(roughness, reflections);
    for (int i = 0; i <= kRow; ++i)
      ovgc::shade::SplitSum::instance().at(i / double(kRow), roughness, split[i][0], split[i][1],
                                           split[i][2]);
    has_split = true;
  }
  /// The split sum's scale, bias and sheen albedo for N·V and roughness `r`.
  void split_sum(double nv, double r, double& a, double& b, double& sheen) const {
    if (!has_split) return ovgc::shade::SplitSum::instance().at(nv, r, a, b, sheen);
    const double f = std::clamp(nv, 0.0, 1.0) * kRow;
    const int i = std::min(static_cast<int>(f), kRow - 1);
    const double t = f - i;
    a = split[i][0] * (1 - t) + split[i + 1][0] * t;
    b = split[i][1] * (1 - t) + split[i + 1][1] * t;
    sheen = split[i][2] * (1 - t) + split[i + 1][2] * t;
  }
  /// The reflected light along `d` for roughness `r`, the material's where `own`.
  Vec radiance(const OvGcEnvironment::Maps& env, Vec d, double r, bool own) const {
    if (!own || !reflected) return env.radiance(d, r);
    double u, v;
    ovgc::shade::direction_to_uv(d, u, v);
    return reflections.at(u, v);
  }

  explicit Look(const OvGcMaterial& material) {
    const OvGcPBRMaterial* own = OvGcPBRMaterial::cast(&material);
    if (own) {
      pbr = *own;
    } else {
      OvGc_pbr_rule(nullptr)->to_pbr(material, pbr);
    }
    const auto value = [this](std::uint32_t f) { return ovgc::picture::number(pbr.get(f)); };
    const auto color = [&](std::uint32_t f) { return Vec{value(f), value(f + 1), value(f + 2)}; };
    const auto on = [this](OvGcPBRMaterial::Extension e) { return pbr.has_extension(e); };
    using M = OvGcPBRMaterial;
    base = color(M::BASE_COLOR);
    alpha = std::clamp(value(M::BASE_COLOR + 3), 0.0, 1.0);
    metallic = std::clamp(value(M::METALLIC), 0.0, 1.0);
    roughness = std::clamp(value(M::ROUGHNESS), 0.0, 1.0);
    emissive =
        color(M::EMISSIVE) * (on(M::EMISSIVE_STRENGTH) ? value(M::EMISSIVE_STRENGTH_FACTOR) : 1);
    ior = on(M::IOR) ? value(M::IOR_FACTOR) : 1.5;
    const double f0 = ior >= 1 ? (ior - 1) / (ior + 1) : 0;
    specular_color = on(M::SPECULAR) ? color(M::SPECULAR_COLOR) : Vec{1, 1, 1};
    specular = on(M::SPECULAR) ? value(M::SPECULAR_FACTOR) : 1;
    this->f0 = {std::min(1.0, f0 * f0 * specular_color.x),
                std::min(1.0, f0 * f0 * specular_color.y),
                std::min(1.0, f0 * f0 * specular_color.z)};
    if (on(M::CLEARCOAT)) {
      clearcoat = std::clamp(value(M::CLEARCOAT_FACTOR), 0.0, 1.0);
      clearcoat_roughness = std::clamp(value(M::CLEARCOAT_ROUGHNESS), 0.0, 1.0);
    }
    if (on(M::SHEEN)) {
      sheen = color(M::SHEEN_COLOR);
      sheen_roughness = std::clamp(value(M::SHEEN_ROUGHNESS), 0.0, 1.0);
    }
    if (on(M::TRANSMISSION)) transmission = std::clamp(value(M::TRANSMISSION_FACTOR), 0.0, 1.0);
    unlit = on(M::UNLIT);
    blend = pbr.get_alpha_mode() == M::BLEND && alpha < 1;
    mask = pbr.get_alpha_mode() == M::MASK;
  }

  /// The textures a picture shows, with the encoding of each.
  static constexpr OvGcPBRMaterial::Texture kShown[] = {
      OvGcPBRMaterial::BASE_COLOR_TEXTURE, OvGcPBRMaterial::METALLIC_ROUGHNESS_TEXTURE,
      OvGcPBRMaterial::NORMAL_TEXTURE, OvGcPBRMaterial::OCCLUSION_TEXTURE,
      OvGcPBRMaterial::EMISSIVE_TEXTURE};

  /// Whether reflections are sharp enough to need several samples in every pixel.
  bool sharp() const {
    constexpr double kMirror = 0.1;
    return (roughness < kMirror && (metallic > 0 || specular > 0)) ||
           (clearcoat > 0 && clearcoat_roughness < kMirror) || transmission > 0 ||
           textures[OvGcPBRMaterial::NORMAL_TEXTURE];
  }
  /// The smallest N·H, squared, at which the key light's sharpest highlight is a hundredth
  /// of its peak or more; above 1 where no highlight is sharp.
  double highlight() const {
    constexpr double kGlossy = 0.35;
    double alpha = 1;
    if (roughness < kGlossy && (metallic > 0 || specular > 0)) alpha = roughness * roughness;
    if (clearcoat > 0 && clearcoat_roughness < kGlossy)
      alpha = std::min(alpha, clearcoat_roughness * clearcoat_roughness);
    if (alpha >= 1) return 2;
    alpha = std::max(alpha, ovgc::shade::kMinAlpha);
    // GGX falls to a hundredth of its peak where nh² (a² − 1) + 1 = 10 a².
    return (1 - 10 * alpha * alpha) / (1 - alpha * alpha);
  }
};

/// The light that leaves the sphere at normal `g` toward the viewer, before tone mapping;
/// `faded` is the part that the material's alpha fades (the diffuse and transmitted
/// light), the rest its reflections and emission. `lod` is the textures' level.
void shade(const Look& look, const OvGcEnvironment::Maps& env, double key, Vec g, double lod,
           Vec& faded, Vec& kept, double& alpha) {
  using namespace ovgc::shade;
  using M = OvGcPBRMaterial;
  Vec base = look.base, emissive = look.emissive, n = g;
  double metallic = look.metallic, roughness = look.roughness, occlusion = 1;
  alpha = look.alpha;
  double u = 0, v = 0;
  if (look.textures[M::BASE_COLOR_TEXTURE] || look.textures[M::METALLIC_ROUGHNESS_TEXTURE] ||
      look.textures[M::NORMAL_TEXTURE] || look.textures[M::OCCLUSION_TEXTURE] ||
      look.textures[M::EMISSIVE_TEXTURE])
    wrap(g, u, v);
  if (const Texture* t = look.textures[M::BASE_COLOR_TEXTURE]) base = base * sample(*t, u, v, lod);
  if (const Texture* t = look.textures[M::METALLIC_ROUGHNESS_TEXTURE]) {
    const Vec mr = sample(*t, u, v, lod);
    roughness *= mr.y, metallic *= mr.z;
  }
  if (const Texture* t = look.textures[M::OCCLUSION_TEXTURE])
    occlusion = 1 + look.pbr.texture(M::OCCLUSION_TEXTURE).scale * (sample(*t, u, v, lod).x - 1);
  if (const Texture* t = look.textures[M::EMISSIVE_TEXTURE])
    emissive = emissive * sample(*t, u, v, lod);
  if (const Texture* t = look.textures[M::NORMAL_TEXTURE]) {
    const double scale = look.pbr.texture(M::NORMAL_TEXTURE).scale;
    const Vec m = sample(*t, u, v, lod) * 2 - Vec{1, 1, 1};
    const Vec tangent = normalized({g.z, 0, -g.x}), bitangent = cross(g, tangent);
    n = normalized(tangent * (m.x * scale) + bitangent * (m.y * scale) + g * m.z);
  }
  if (look.unlit) {
    faded = base, kept = {};
    return;
  }
  const double nv = std::max(dot(n, kToViewer), 1e-4);
  const Vec reflected = n * (2 * nv) - kToViewer;
  double a, b, sheen_albedo;
  look.split_sum(nv, roughness, a, b, sheen_albedo);
  const Vec lr = look.radiance(env, reflected, roughness, true) * occlusion;
  const Vec ld = env.diffuse(n) * occlusion;
  const Vec one{1, 1, 1};
  const Vec f0d = look.f0, f0m = base;
  const Vec ess_d = f0d * a + one * b, ess_m = f0m * a + one * b;
  const double w = look.specular;
  // The environment.
  Vec diffuse = base * ld * (one - ess_d * w);
  if (look.transmission > 0) {
    // Through the sphere as a solid of the material's index, out the far side.
    const double eta = 1 / std::max(1.0, look.ior);
    const auto refract = [](Vec d, Vec normal, double ratio, Vec& out) {
      const double c = -dot(normal, d), k = 1 - ratio * ratio * (1 - c * c);
      if (k < 0) return false;
      out = d * ratio + normal * (ratio * c - std::sqrt(k));
      return true;
    };
    Vec inside, out = kToViewer * -1;
    if (refract(kToViewer * -1, n, eta, inside)) {
      const Vec exit = g + inside * (-2 * dot(g, inside));
      if (!refract(inside, exit * -1, 1 / eta, out)) out = inside;
    }
    const Vec through =
        base * look.radiance(env, normalized(out), roughness, true) * (one - ess_d * w);
    diffuse = diffuse * (1 - look.transmission) + through * look.transmission;
  }
  Vec dielectric_spec = ess_d * lr * w, metal = ess_m * lr;
  // The key light, as bright on a white Lambertian surface facing it as the classic one.
  const double nl = dot(n, kToLight);
  const double alpha_ggx = std::max(kMinAlpha, roughness * roughness);
  Vec sheen_key;
  if (nl > 0 && key > 0) {
    const Vec h = kHalfway;
    const double nh = std::max(0.0, dot(n, h)), vh = std::max(0.0, dot(kToViewer, h));
    const double lobe = ggx(nh, alpha_ggx) * smith_visibility(nl, nv, alpha_ggx) * nl * M_PI * key;
    const double fs = schlick(vh);
    const Vec fd = f0d + (one - f0d) * fs, fm = f0m + (one - f0m) * fs;
    diffuse = diffuse + base * (one - fd * w) * (nl * key * (1 - look.transmission));
    dielectric_spec = dielectric_spec + fd * (lobe * w);
    metal = metal + fm * lobe;
    if (largest(look.sheen) > 0) {
      const double sa = std::max(0.07, look.sheen_roughness * look.sheen_roughness);
      sheen_key = look.sheen * (charlie(nh, sa) * neubelt(nl, nv) * nl * M_PI * key);
    }
  }
  faded = diffuse * (1 - metallic);
  kept = dielectric_spec * (1 - metallic) + metal * metallic;
  if (largest(look.sheen) > 0) {
    double sa_a, sa_b, sheen_e;
    SplitSum::instance().at(nv, look.sheen_roughness, sa_a, sa_b, sheen_e);
    const double scale = 1 - largest(look.sheen) * sheen_e;
    faded = faded * scale + look.sheen * ld * sheen_e + sheen_key;
    kept = kept * scale;
  }
  if (look.clearcoat > 0) {
    const double fc = 0.04 + 0.96 * schlick(nv);
    double ca, cb, unused;
    SplitSum::instance().at(nv, look.clearcoat_roughness, ca, cb, unused);
    Vec coat = env.radiance(reflected, look.clearcoat_roughness) * (occlusion * (0.04 * ca + cb));
    const double nlg = dot(g, kToLight);
    if (nlg > 0 && key > 0) {
      const double ac = std::max(kMinAlpha, look.clearcoat_roughness * look.clearcoat_roughness);
      const Vec h = kHalfway;
      const double nvg = std::max(dot(g, kToViewer), 1e-4);
      const double f = 0.04 + 0.96 * schlick(dot(kToViewer, h));
      coat = coat + one * (ggx(std::max(0.0, dot(g, h)), ac) * smith_visibility(nlg, nvg, ac) *
                           nlg * M_PI * key * f);
    }
    const double under = 1 - look.clearcoat * fc;
    faded = faded * under;
    kept = kept * under + coat * look.clearcoat;
  }
  kept = kept + emissive;
}

/// Offsets of the stratified samples in a pixel: one in each quarter, placed off the
/// quarters' centres so that no two share a row or a column.
constexpr double kSamples[4][2] = {{0.375, 0.125}, {0.875, 0.375}, {0.125, 0.625}, {0.625, 0.875}};

/// What lies behind the sphere, as shown.
struct Behind {
  OvGcBackdrop backdrop;
  const ovgc::picture::Canvas& canvas;
  const OvGcEnvironment::Maps* env;
  OvGcToneMap curve;
  double exposure;
  double radius;
  double grey = OvGc_srgb_to_linear(ovgc::picture::kBackdropGrey);

  Seen at(int x, int y, double sx, double sy) const {
    switch (backdrop) {
      case OvGcBackdrop::CHECKER: {
        const double c = canvas.checker_linear(x, y);
        return {{c, c, c}, 1};
      }
      case OvGcBackdrop::NONE:
        return {{}, 0};
      case OvGcBackdrop::ENVIRONMENT: {
        // As a lens of about 53° across would see it past the sphere.
        const Vec d = ovgc::shade::normalized(
            {(x + sx - radius) / radius * 0.5, (radius - y - sy) / radius * 0.5, -1});
        const Vec l = env->radiance(d, 0);
        double rgb[3] = {l.x, l.y, l.z};
        tone(curve, std::exp2(exposure), rgb);
        return {{rgb[0], rgb[1], rgb[2]}, 1};
      }
      default:
        return {{grey, grey, grey}, 1};
    }
  }
};

/// Draws the physically shaded sphere of `look`.
void render_physical(const Look& look, int size, OvGcImage& image, const OvGcPreviewScene& scene,
                     const OvGcEnvironment::Maps& env, bool marker) {
  using namespace ovgc::picture;
  OvGcBackdrop backdrop = scene.backdrop;
  if (backdrop == OvGcBackdrop::AUTO)
    backdrop = look.blend              ? OvGcBackdrop::CHECKER
               : look.transmission > 0 ? OvGcBackdrop::ENVIRONMENT
                                       : OvGcBackdrop::GREY;
  Canvas canvas(image, size, size);
  const double radius = size / 2.0, key = number(scene.light), exposure = number(scene.exposure);
  const Behind behind{backdrop, canvas, &env, scene.tone_map, exposure, radius};
  // The textures' level: texels a pixel, where the sphere faces the viewer.
  double texels = 0;
  for (const Texture* t : look.textures)
    if (t) texels = std::max({texels, t->width / (2 * M_PI), t->height / M_PI});
  const double full_lod = texels > 0 ? std::log2(texels / radius) : 0;
  const bool sharp = look.sharp();
  const double highlight = look.highlight();
  const Vec halfway = kHalfway;
  const bool opaque = !look.blend && !look.mask;
  const bool textured = texels > 0;
  const double scale = std::exp2(exposure);
  const double corner = std::sqrt(0.5) / radius;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double c0 = (x + 0.5 - radius) / radius, c1 = (radius - y - 0.5) / radius;
      const double distance = std::sqrt(c0 * c0 + c1 * c1);
      const bool whole = distance + corner < 1;
      const bool none = distance - corner > 1;
      bool fine = !whole || sharp;
      if (!fine && highlight <= 1) {
        Vec centre;
        normal_at(c0, c1, centre);
        const double nh = dot(centre, halfway);
        fine = nh > 0 && nh * nh >= highlight;
      }
      const int count = none || !fine ? 1 : 4;
      Vec sum;
      double covered = 0;
      for (int s = 0; s < count; ++s) {
        const double sx = count == 1 ? 0.5 : kSamples[s][0], sy = count == 1 ? 0.5 : kSamples[s][1];
        Vec g;
        if (none || !normal_at((x + sx - radius) / radius, (radius - y - sy) / radius, g)) {
          const Seen back = behind.at(x, y, sx, sy);
          sum = sum + back.color * back.alpha;
          covered += back.alpha;
          continue;
        }
        Vec faded, kept;
        double alpha;
        shade(look, env, key, g, textured ? full_lod - std::log2(std::max(g.z, 0.1)) : 0, faded,
              kept, alpha);
        if (look.mask) alpha = alpha >= number(look.pbr.get(OvGcPBRMaterial::ALPHA_CUTOFF)) ? 1 : 0;
        if (opaque) alpha = 1;
        const Vec light = faded * alpha + kept;
        double rgb[3] = {light.x, light.y, light.z};
        if (look.unlit) {
          for (double& c : rgb) c = std::clamp(c, 0.0, 1.0);
        } else {
          tone(scene.tone_map, scale, rgb);
        }
        const Vec shown{rgb[0], rgb[1], rgb[2]};
        if (alpha >= 1) {
          sum = sum + shown;
          covered += 1;
          continue;
        }
        // The reflections cover what is behind as much as the material does.
        const Seen back = behind.at(x, y, sx, sy);
        const double own = look.blend ? std::max(alpha, std::min(1.0, largest(kept))) : alpha;
        const double cover = own + back.alpha * (1 - own);
        if (cover > 0) sum = sum + shown + back.color * (back.alpha * (1 - alpha));
        covered += cover;
      }
      const double a = covered / count;
      const Vec mean = covered > 0 ? sum * (1 / covered) : Vec{};
      const double out[3] = {mean.x, mean.y, mean.z};
      canvas.put(x, y, out, a);
    }
  }
  if (marker) canvas.marker();
}

/// Draws the sphere of the classic equation with `texture`, or white when it is null, and
/// the marker when asked.
void render_classic(const OvGcMaterial& material, int size, OvGcImage& image,
                    const OvGcPreviewScene& scene, const Texture* texture, bool marker) {
  using namespace ovgc::picture;
  double ambient[3], diffuse[3], specular[3], emissive[3];
  components(material.get_ambient_color(), ambient);
  components(material.get_diffuse_color(), diffuse);
  components(material.get_specular_color(), specular);
  components(material.get_emissive_color(), emissive);
  const double exponent = number(material.get_shininess());
  const double transparency = std::clamp(number(material.get_transparency()), 0.0, 1.0);
  const double light = number(scene.light), ambient_light = number(scene.ambient);
  OvGcBackdrop backdrop = scene.backdrop;
  if (backdrop == OvGcBackdrop::AUTO || backdrop == OvGcBackdrop::ENVIRONMENT)
    backdrop = transparency > 0 ? OvGcBackdrop::CHECKER : OvGcBackdrop::GREY;

  const Vec halfway = ovgc::shade::normalized(kToLight + kToViewer);
  Canvas canvas(image, size, size);
  const double radius = size / 2.0;
  const Behind behind{backdrop, canvas, nullptr, OvGcToneMap::NONE, 0, radius};
  const double texels = texture ? std::max(texture->width / (2 * M_PI), texture->height / M_PI) : 0;
  const double full_lod = texels > 0 ? std::log2(texels / radius) : 0;
  const double corner = std::sqrt(0.5) / radius;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double c0 = (x + 0.5 - radius) / radius, c1 = (radius - y - 0.5) / radius;
      const double distance = std::sqrt(c0 * c0 + c1 * c1);
      const bool whole = distance + corner < 1;
      const bool none = distance - corner > 1;
      const int count = none || whole ? 1 : 4;
      double sum[3] = {0, 0, 0}, covered = 0;
      for (int s = 0; s < count; ++s) {
        const double sx = count == 1 ? 0.5 : kSamples[s][0], sy = count == 1 ? 0.5 : kSamples[s][1];
        const Seen back = behind.at(x, y, sx, sy);
        Vec n;
        if (none || !normal_at((x + sx - radius) / radius, (radius - y - sy) / radius, n)) {
          for (int c = 0; c < 3; ++c) sum[c] += (&back.color.x)[c] * back.alpha;
          covered += back.alpha;
          continue;
        }
        const double lambert = std::max(0.0, dot(n, kToLight));
        const double facing = std::max(0.0, dot(n, halfway));
        // No highlight where the light does not reach, as fixed-function lighting has it.
        const double highlight = lambert > 0 ? light * std::pow(facing, exponent) : 0.0;
        Vec texel{1, 1, 1};
        if (texture) {
          double u, v;
          wrap(n, u, v);
          texel = sample(*texture, u, v, full_lod - std::log2(std::max(n.z, 0.1)));
        }
        const double alpha = (1 - transparency) + transparency * back.alpha;
        for (int c = 0; c < 3; ++c) {
          const double lit = ambient[c] * ambient_light +
                             diffuse[c] * (&texel.x)[c] * light * lambert +
                             specular[c] * highlight + emissive[c];
          sum[c] += (1 - transparency) * lit + transparency * (&back.color.x)[c] * back.alpha;
        }
        covered += alpha;
      }
      double out[3];
      for (int c = 0; c < 3; ++c) out[c] = covered > 0 ? sum[c] / covered : 0;
      canvas.put(x, y, out, covered / count);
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
  std::map<std::tuple<bool, std::string, int, bool>, Entry> entries;  // embedded, name, size, sRGB
};

/// Reads textures through a cache for one picture, keeping the first problem met.
struct OvGcTextureCacheReader {
  OvGcTextureCache& textures;
  const OvGcPreviewScene& scene;
  int size;
  OvGcDiagnostic& problem;

  /// The texture `source` found, decoded as colours or data; null when it cannot be read.
  /// Throws std::bad_alloc.
  const Texture* fetch(const OvGcTextureSource& source, bool srgb) {
    const bool embedded = source.how == OvGcTextureSource::EMBEDDED;
    if (!textures.store_) textures.store_ = std::make_unique<OvGcTextureCache::Store>();
    auto& entries = textures.store_->entries;
    const auto [at, added] = entries.try_emplace({embedded, source.path, size, srgb});
    OvGcDiagnostic& read = at->second.problem;
    Texture& texture_read = at->second.texture;
    if (added) {
      texture_read.srgb = srgb;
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
    if (read.cause == OvGcDiagnostic::NONE) return &at->second.texture;
    if (problem.cause == OvGcDiagnostic::NONE) problem = read;
    return nullptr;
  }

  /// The colour texture of `material`, as the renderers show it; false when it has none.
  bool colour_texture(const OvGcMaterial& material, const OvGcPBRMaterial& pbr,
                      const Texture*& texture) {
    const OvGcTextureRef& ref = pbr.texture(OvGcPBRMaterial::BASE_COLOR_TEXTURE);
    if (!ref.empty()) {
      const OvGcTextureSource source = find_named(ref.uri, scene);
      if (source.how != OvGcTextureSource::OFF) texture = fetch(source, true);
      return true;
    }
    return !OvGcPBRMaterial::cast(&material) && texture_map(material, texture);
  }

  /// The texture map of a classic material; false when it is off.
  bool texture_map(const OvGcMaterial& material, const Texture*& texture) {
    if (!material.is_texture_enabled()) return false;
    const OvGcTextureSource source = find_texture(material, scene);
    if (source.how == OvGcTextureSource::OFF) {
      if (problem.cause == OvGcDiagnostic::NONE)
        problem = {OvGcDiagnostic::WARNING, 0, "the texture map is on but names no file",
                   OvGcDiagnostic::MALFORMED};
    } else {
      texture = fetch(source, true);
    }
    return true;
  }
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
    OvGcTextureCacheReader reader{textures, scene, size, problem};
    if (scene.shading == OvGcShading::CLASSIC) {
      const Texture* texture = nullptr;
      reader.texture_map(material, texture);
      render_classic(material, size, image, scene, texture, problem.cause != OvGcDiagnostic::NONE);
      return true;
    }
    std::shared_ptr<const OvGcEnvironment> environment =
        scene.environment ? scene.environment : OvGcEnvironment::studio();
    if (!environment) throw std::bad_alloc();
    Look look(material);
    reader.colour_texture(material, look.pbr, look.textures[OvGcPBRMaterial::BASE_COLOR_TEXTURE]);
    for (const OvGcPBRMaterial::Texture t : Look::kShown) {
      const OvGcTextureRef& ref = look.pbr.texture(t);
      if (t != OvGcPBRMaterial::BASE_COLOR_TEXTURE && !ref.empty()) {
        const OvGcTextureSource source = find_named(ref.uri, scene);
        if (source.how != OvGcTextureSource::OFF)
          look.textures[t] = reader.fetch(source, OvGcPBRMaterial::texture_info(t).srgb);
      }
    }
    look.prepare(environment->maps());
    render_physical(look, size, image, scene, environment->maps(),
                    problem.cause != OvGcDiagnostic::NONE);
    return true;
  } catch (const std::bad_alloc&) {
    image = OvGcImage();
    problem = {OvGcDiagnostic::ERROR, 0, "out of memory", OvGcDiagnostic::OUT_OF_MEMORY};
    return false;
  }
}

bool OvGcPreview_render_texture(const OvGcMaterial& material, int size, OvGcImage& image,
                                OvGcDiagnostic& problem, const OvGcPreviewScene& scene,
                                OvGcTextureCache& textures) noexcept {
  using namespace ovgc::picture;
  image = OvGcImage();
  problem = OvGcDiagnostic();
  try {
    if (std::string refused; !size_ok(size, size, refused)) {
      problem = {OvGcDiagnostic::ERROR, 0, std::move(refused), OvGcDiagnostic::REFUSED};
      return false;
    }
    OvGcTextureCacheReader reader{textures, scene, size, problem};
    const Texture* texture = nullptr;
    const OvGcPBRMaterial* own = OvGcPBRMaterial::cast(&material);
    const bool has = own ? reader.colour_texture(material, *own, texture)
                         : reader.texture_map(material, texture);
    if (!has) return false;
    Canvas canvas(image, size, size);
    OvGcBackdrop backdrop = scene.backdrop;
    if (backdrop == OvGcBackdrop::AUTO || backdrop == OvGcBackdrop::ENVIRONMENT)
      backdrop = OvGcBackdrop::GREY;
    const Behind behind{backdrop, canvas, nullptr, OvGcToneMap::NONE, 0, size / 2.0};
    const double aspect = texture ? texture->width / double(texture->height) : 1;
    const double w = aspect >= 1 ? size : size * aspect, h = aspect >= 1 ? size / aspect : size;
    const double x0 = (size - w) / 2, y0 = (size - h) / 2;
    const double lod = texture ? std::log2(std::max(texture->width / w, 1e-9)) : 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const double u = (x + 0.5 - x0) / w, v = (y + 0.5 - y0) / h;
        if (!texture || u < 0 || u > 1 || v < 0 || v > 1) {
          const Seen back = behind.at(x, y, 0.5, 0.5);
          const double rgb[3] = {back.color.x, back.color.y, back.color.z};
          canvas.put(x, y, rgb, back.alpha);
          continue;
        }
        const Vec texel = sample(*texture, u, v, lod, false);
        const double rgb[3] = {texel.x, texel.y, texel.z};
        canvas.put(x, y, rgb);
      }
    if (problem.cause != OvGcDiagnostic::NONE) canvas.marker();
    return true;
  } catch (const std::bad_alloc&) {
    image = OvGcImage();
    problem = {OvGcDiagnostic::ERROR, 0, "out of memory", OvGcDiagnostic::OUT_OF_MEMORY};
    return false;
  }
}

void OvGcPreview_tone_map(OvGcToneMap curve, double exposure, double rgb[3]) noexcept {
  tone(curve, std::exp2(ovgc::picture::number(exposure)), rgb);
}

namespace {

/// Khronos PBR Neutral, in place.
void neutral(double rgb[3]) {
  constexpr double kStart = 0.8 - 0.04, kDesaturation = 0.15;
  const double low = std::min({rgb[0], rgb[1], rgb[2]});
  const double offset = low < 0.08 ? low - 6.25 * low * low : 0.04;
  for (int c = 0; c < 3; ++c) rgb[c] -= offset;
  const double peak = std::max({rgb[0], rgb[1], rgb[2]});
  if (peak < kStart) return;
  const double d = 1 - kStart;
  const double new_peak = 1 - d * d / (peak + d - kStart);
  const double g = 1 - 1 / (kDesaturation * (peak - new_peak) + 1);
  for (int c = 0; c < 3; ++c) rgb[c] = rgb[c] * new_peak / peak * (1 - g) + new_peak * g;
}

/// Hill's ACES fit: sRGB into the reference transform's input space, its curve, and back.
void aces(double rgb[3]) {
  static const double in[3][3] = {
      {0.59719, 0.35458, 0.04823}, {0.07600, 0.90834, 0.01566}, {0.02840, 0.13383, 0.83777}};
  static const double out[3][3] = {
      {1.60475, -0.53108, -0.07367}, {-0.10208, 1.10813, -0.00605}, {-0.00327, -0.07276, 1.07602}};
  double v[3];
  for (int r = 0; r < 3; ++r) v[r] = in[r][0] * rgb[0] + in[r][1] * rgb[1] + in[r][2] * rgb[2];
  for (double& x : v)
    x = (x * (x + 0.0245786) - 0.000090537) / (x * (0.983729 * x + 0.4329510) + 0.238081);
  for (int r = 0; r < 3; ++r) rgb[r] = out[r][0] * v[0] + out[r][1] * v[1] + out[r][2] * v[2];
}

}  // namespace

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
