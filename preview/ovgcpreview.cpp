#include "ovgcpreview.h"

#include <stb_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <ovgcnotation.h>

#include "ovgcpicture.h"

namespace {

/// The largest texture side read; a bigger image would take more memory than any preview.
constexpr int kMaxTextureSide = 8192;

/// A texture decoded into linear light, three doubles a texel.
struct Texture {
  int width = 0, height = 0;
  std::vector<double> texels;
};

/// Reads the image at `path` into `texture`; false with `problem` set when it cannot.
bool load_texture(const std::string& path, Texture& texture, std::string& problem) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    problem = "cannot open texture '" + path + "': " + std::strerror(errno);
    return false;
  }
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = nullptr;
  if (!stbi_info_from_file(file, &width, &height, &channels)) {
    problem =
        "texture '" + path + "' is not an image stb_image reads (" + stbi_failure_reason() + ")";
  } else if (width > kMaxTextureSide || height > kMaxTextureSide) {
    problem = "texture '" + path + "' is " + std::to_string(width) + " x " +
              std::to_string(height) + " pixels, larger than " + std::to_string(kMaxTextureSide) +
              " a side";
  } else if (!(pixels = stbi_load_from_file(file, &width, &height, &channels, 3))) {
    problem = "cannot decode texture '" + path + "' (" + stbi_failure_reason() + ")";
  }
  std::fclose(file);
  if (!pixels) return false;
  const std::unique_ptr<stbi_uc, void (*)(void*)> owned(pixels, stbi_image_free);
  double decode[256];
  for (int i = 0; i < 256; ++i) decode[i] = OvGc_srgb_to_linear(i / 255.0);
  texture.width = width;
  texture.height = height;
  texture.texels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t i = 0; i < texture.texels.size(); ++i) texture.texels[i] = decode[pixels[i]];
  return true;
}

/// The texel that longitude and latitude of the unit normal `n` fall on.
const double* sample(const Texture& texture, const double n[3]) {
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

std::string texture_path(const OvGcMaterial& material, const OvGcPreviewScene& scene) {
  std::string name(material.get_texture_filename().view());
  if (scene.directory.empty() || name.empty() || name[0] == '/') return name;
  return scene.directory + (scene.directory.back() == '/' ? "" : "/") + name;
}

void render(const OvGcMaterial& material, int size, OvGcImage& image, std::string& problem,
            const OvGcPreviewScene& scene) {
  using namespace ovgc::picture;
  double ambient[3], diffuse[3], specular[3], emissive[3];
  components(material.get_ambient_color(), ambient);
  components(material.get_diffuse_color(), diffuse);
  components(material.get_specular_color(), specular);
  components(material.get_emissive_color(), emissive);
  const double exponent = number(material.get_shininess());
  const double transparency = std::clamp(number(material.get_transparency()), 0.0, 1.0);
  const double light = number(scene.light), ambient_light = number(scene.ambient);

  Texture texture;
  bool marker = false;
  if (material.is_texture_enabled()) {
    const std::string path = texture_path(material, scene);
    marker = path.empty() ? (problem = "the texture map is on but names no file", true)
                          : !load_texture(path, texture, problem);
  }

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
      const double* texel = texture.texels.empty() ? nullptr : sample(texture, n);
      double out[3];
      for (int c = 0; c < 3; ++c) {
        const double lit = ambient[c] * ambient_light +
                           diffuse[c] * (texel ? texel[c] : 1.0) * light * lambert +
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

bool OvGcPreview_render_sphere(const OvGcMaterial& material, int size, OvGcImage& image,
                               std::string& problem, const OvGcPreviewScene& scene) noexcept {
  image = OvGcImage();
  problem.clear();
  try {
    if (!ovgc::picture::size_ok(size, size, problem)) return false;
    render(material, size, image, problem, scene);
    return true;
  } catch (const std::bad_alloc&) {
    image = OvGcImage();
    problem = "out of memory";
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
