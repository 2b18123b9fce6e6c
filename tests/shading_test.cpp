// Physically based pictures, checked without golden images: a white sphere in a uniform
// environment (the furnace), a mirror, smoothness at roughness 1, unlit colours, the tone
// maps' values, the rim's coverage and the single picture written as PNG.

#include <ovgcpreview.h>

#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <ovgcnotation.h>
#include <ovgcpbrmaterial.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbamaterial_i.h>

#include <gtest/gtest.h>

namespace {

using P = OvGcPBRMaterial;

int byte_of(double linear) {
  return static_cast<int>(std::lround(OvGc_linear_to_srgb(std::clamp(linear, 0.0, 1.0)) * 255));
}

/// A material of one base colour, metallic and roughness.
P pbr(double base, double metallic, double roughness) {
  P m;
  for (std::uint32_t k = 0; k < 3; ++k) m.set(P::BASE_COLOR + k, base);
  m.set(P::METALLIC, metallic);
  m.set(P::ROUGHNESS, roughness);
  return m;
}

/// An environment whose radiance along each texel's direction is `light(x, y, z)`.
std::shared_ptr<const OvGcEnvironment> environment(
    const std::function<double(double, double, double)>& light) {
  const int width = 256, height = 128;
  std::vector<float> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      // The middle column looks along −z, the top row up.
      const double phi = ((i + 0.5) / width - 0.5) * 2 * M_PI, theta = (j + 0.5) / height * M_PI;
      const double v =
          light(std::sin(theta) * std::sin(phi), std::cos(theta), -std::sin(theta) * std::cos(phi));
      for (int c = 0; c < 3; ++c) rgb[(static_cast<std::size_t>(j) * width + i) * 3 + c] = float(v);
    }
  return OvGcEnvironment::from_pixels(rgb.data(), width, height);
}

/// Linear values shown as they are, halved so that 1 is not clamped: no key light.
OvGcPreviewScene linear_scene(std::shared_ptr<const OvGcEnvironment> env) {
  OvGcPreviewScene scene;
  scene.light = 0;
  scene.environment = std::move(env);
  scene.tone_map = OvGcToneMap::NONE;
  scene.exposure = -1;
  return scene;
}

/// Whether the sphere covers the pixel whole, within `reach` of its radius.
bool covered(const OvGcImage& image, int x, int y, double reach = 1) {
  const double r = image.width / 2.0;
  return std::hypot(x + 0.5 - r, y + 0.5 - r) < reach * r - 1.5;
}

/// Calls `each` with the red byte of every pixel of `image` that the sphere covers whole.
void inside(const OvGcImage& image, const std::function<void(int, int, int)>& each) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (covered(image, x, y)) each(x, y, image.at(x, y)[0]);
}

}  // namespace

TEST(Shading, WhiteSphereInAUniformWhiteLightIsUniformAndNeverBrighter) {
  const auto scene = linear_scene(environment([](double, double, double) { return 1.0; }));
  const int white = byte_of(0.5);
  P lambert = pbr(1, 0, 1);  // no specular layer: Lambertian alone
  lambert.set_extension(P::SPECULAR, true);
  lambert.set(P::SPECULAR_FACTOR, 0);
  const struct {
    const char* what;
    P material;
    bool furnace;  // exactly white, else never above it
  } rows[] = {
      {"Lambertian", lambert, true},
      {"dielectric, rough", pbr(1, 0, 1), false},
      {"dielectric, smooth", pbr(1, 0, 0.1), false},
      {"metal, mirror", pbr(1, 1, 0), false},
      {"metal, 0.3", pbr(1, 1, 0.3), false},
      {"metal, 0.6", pbr(1, 1, 0.6), false},
      {"metal, rough", pbr(1, 1, 1), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    OvGcImage image;
    std::string problem;
    ASSERT_TRUE(OvGcPreview_render_sphere(row.material, 96, image, problem, scene));
    int low = 255, high = 0;
    inside(image, [&](int, int, int red) { low = std::min(low, red), high = std::max(high, red); });
    EXPECT_LE(high, white + 1);
    if (row.furnace) {
      EXPECT_GE(low, white - 1);
    }
  }
}

TEST(Shading, AMirrorShowsTheEnvironmentInTheReflectedDirection) {
  // Light that changes smoothly with direction, brightest straight toward the viewer.
  const auto light = [](double x, double y, double z) {
    return 0.5 + 0.3 * z + 0.15 * x + 0.1 * y;
  };
  const auto scene = linear_scene(environment(light));
  const int size = 201;
  OvGcImage image;
  std::string problem;
  ASSERT_TRUE(OvGcPreview_render_sphere(pbr(1, 1, 0), size, image, problem, scene));
  const double r = size / 2.0;
  const struct {
    const char* where;
    double n[2];  // the normal's x and y
  } rows[] = {{"centre", {0, 0}}, {"right", {0.5, 0}}, {"upper left", {-0.4, 0.3}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.where);
    const int x = static_cast<int>(std::floor(r + row.n[0] * r));
    const int y = static_cast<int>(std::floor(r - row.n[1] * r));
    const double nx = (x + 0.5 - r) / r, ny = (r - y - 0.5) / r,
                 nz = std::sqrt(1 - nx * nx - ny * ny);
    // The view (0, 0, 1) reflected: 2 (N·V) N − V.
    const double want = light(2 * nz * nx, 2 * nz * ny, 2 * nz * nz - 1) / 2;
    EXPECT_NEAR(image.at(x, y)[0], byte_of(want), 1);
  }
}

TEST(Shading, RoughnessOneHasNoHardEdge) {
  // The same measure finds the classic half-moon of a shininess of 0.
  OvGcPreviewScene physical, classic;
  classic.shading = OvGcShading::CLASSIC;
  OvGcRGBAMaterial flat;
  flat.set_diffuse_color(OvGcRGBAColor(0.5, 0.5, 0.5, 1, ""));
  flat.set_specular_color(OvGcRGBAColor(0.5, 0.5, 0.5, 1, ""));
  flat.set_shininess(0);
  const P dielectric = pbr(0.8, 0, 1), metal = pbr(0.9, 1, 1);
  const struct {
    const char* what;
    const OvGcMaterial& material;
    const OvGcPreviewScene& scene;
    bool hard;
  } rows[] = {{"dielectric", dielectric, physical, false},
              {"metal", metal, physical, false},
              {"classic, shininess 0", flat, classic, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    OvGcImage image;
    std::string problem;
    ASSERT_TRUE(OvGcPreview_render_sphere(row.material, 128, image, problem, row.scene));
    int step = 0;
    inside(image, [&](int x, int y, int red) {
      // Short of the rim, where Fresnel's rise is steep by right.
      if (!covered(image, x, y, 0.9)) return;
      step = std::max(
          {step, std::abs(red - image.at(x + 1, y)[0]), std::abs(red - image.at(x, y + 1)[0])});
    });
    // The key light's terminator, where the sphere is dark and the encoding steep, steps
    // by a few bytes.
    if (row.hard) {
      EXPECT_GT(step, 50);
    } else {
      EXPECT_LE(step, 12);
    }
  }
}

TEST(Shading, UnlitColoursShowAsTheirBytes) {
  const struct {
    double linear;
    int want;
  } rows[] = {{0.5, 188}, {OvGc_srgb_to_linear(0.5), 128}, {0.0, 0}, {1.0, 255}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.linear);
    P m = pbr(row.linear, 0, 0.5);
    m.set_extension(P::UNLIT, true);
    OvGcImage image;
    std::string problem;
    ASSERT_TRUE(OvGcPreview_render_sphere(m, 64, image, problem));
    inside(image, [&](int x, int y, int red) {
      ASSERT_NEAR(red, row.want, 1) << x << "," << y;
      ASSERT_EQ(image.at(x, y)[1], red);
    });
  }
}

TEST(Shading, ToneMapsGiveTheirPublishedValues) {
  // Khronos PBR Neutral: below 0.76 less the offset (6.25 x² under 0.08, else 0.04); above,
  // compressed toward 1 and desaturated.
  const struct {
    OvGcToneMap curve;
    double exposure, in[3], out[3];
  } rows[] = {
      {OvGcToneMap::NEUTRAL, 0, {0.5, 0.5, 0.5}, {0.46, 0.46, 0.46}},
      {OvGcToneMap::NEUTRAL, 0, {0.05, 0.05, 0.05}, {0.015625, 0.015625, 0.015625}},
      {OvGcToneMap::NEUTRAL, 0, {1, 1, 1}, {0.869091, 0.869091, 0.869091}},
      {OvGcToneMap::NEUTRAL, 0, {1, 0.5, 0.25}, {0.869091, 0.422529, 0.199248}},
      {OvGcToneMap::NEUTRAL, 2, {1, 0.5, 0.25}, {0.983256, 0.639951, 0.468299}},
      {OvGcToneMap::NEUTRAL, 1, {0.25, 0.25, 0.25}, {0.46, 0.46, 0.46}},
      {OvGcToneMap::NEUTRAL, 0, {0, 0, 0}, {0, 0, 0}},
      {OvGcToneMap::ACES, 0, {0, 0, 0}, {0, 0, 0}},
      {OvGcToneMap::ACES, 0, {1, 1, 1}, {0.619113, 0.619113, 0.619113}},
      {OvGcToneMap::ACES, 0, {1000, 1000, 1000}, {1, 1, 1}},
      {OvGcToneMap::NONE, -1, {0.5, 3, -1}, {0.25, 1, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.in[0]);
    double rgb[3] = {row.in[0], row.in[1], row.in[2]};
    OvGcPreview_tone_map(row.curve, row.exposure, rgb);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[c], row.out[c], 2e-4) << "channel " << c;
  }
}

TEST(Shading, TheRimCoversTheDiscsArea) {
  for (const OvGcShading shading : {OvGcShading::PHYSICAL, OvGcShading::CLASSIC}) {
    for (const int size : {17, 64, 101, 256}) {
      SCOPED_TRACE(size);
      OvGcPreviewScene scene;
      scene.shading = shading;
      scene.backdrop = OvGcBackdrop::NONE;
      OvGcImage image;
      std::string problem;
      ASSERT_TRUE(OvGcPreview_render_sphere(pbr(0.5, 0, 0.5), size, image, problem, scene));
      double covered = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) covered += image.at(x, y)[3] / 255.0;
      EXPECT_NEAR(covered / (M_PI * size * size / 4), 1, 0.01);
      EXPECT_EQ(image.at(0, 0)[3], 0);
      EXPECT_EQ(image.at(size / 2, size / 2)[3], 255);
    }
  }
}

TEST(Shading, TheSinglePictureHasItsSizeAndAlpha) {
  OvGcPreviewScene scene;
  scene.backdrop = OvGcBackdrop::NONE;
  OvGcImage image;
  std::string problem;
  ASSERT_TRUE(OvGcPreview_render_sphere(pbr(0.8, 1, 0.3), 77, image, problem, scene));
  const std::string path =
      ::testing::TempDir() + "ovgc_shading_single_" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(OvGcPreview_save_png(image, path, problem)) << problem;
  int width = 0, height = 0, channels = 0;
  stbi_uc* read = stbi_load(path.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(width, 77);
  EXPECT_EQ(height, 77);
  EXPECT_EQ(channels, 4);
  EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), read));
  stbi_image_free(read);
  std::remove(path.c_str());
  EXPECT_FALSE(OvGcPreview_save_png(OvGcImage(), path, problem));
  EXPECT_FALSE(OvGcPreview_save_png(image, ::testing::TempDir() + "no/such/dir/x.png", problem));
  EXPECT_NE(problem.find("no/such/dir"), std::string::npos) << problem;
}

TEST(Shading, ThreadsDrawTheSamePictures) {
  // The studio and the table are made by whichever thread comes first; every thread then
  // draws what one thread alone draws.
  const P gold = pbr(0.9, 1, 0.3);
  std::vector<OvGcImage> images(4);
  std::vector<std::thread> threads;
  for (OvGcImage& image : images)
    threads.emplace_back([&gold, &image] {
      std::string problem;
      OvGcPreview_render_sphere(gold, 48, image, problem);
    });
  for (std::thread& thread : threads) thread.join();
  for (const OvGcImage& image : images) EXPECT_EQ(image.pixels, images[0].pixels);
  EXPECT_EQ(images[0].width, 48);
}

TEST(Shading, AColourTextureLiesFlatWithItsAspect) {
  // Two texels, red then blue, fill the middle band of the tile; grey above and below.
  const std::string path =
      ::testing::TempDir() + "ovgc_shading_flat_" + std::to_string(getpid()) + ".png";
  OvGcImage texture;
  texture.width = 2, texture.height = 1;
  texture.pixels = {255, 0, 0, 255, 0, 0, 255, 255};
  std::string problem;
  ASSERT_TRUE(OvGcPreview_save_png(texture, path, problem)) << problem;
  P m;
  OvGcTextureRef ref;
  ref.uri = path;
  m.set_texture(P::BASE_COLOR_TEXTURE, ref);
  OvGcImage image;
  OvGcDiagnostic said;
  OvGcTextureCache textures;
  ASSERT_TRUE(OvGcPreview_render_texture(m, 64, image, said, {}, textures)) << said.message;
  const int grey = byte_of(OvGc_srgb_to_linear(0.5));
  const struct {
    int x, y, r, g, b;
  } rows[] = {{2, 32, 255, 0, 0},
              {61, 32, 0, 0, 255},
              {32, 4, grey, grey, grey},
              {32, 60, grey, grey, grey}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
    const std::uint8_t* p = image.at(row.x, row.y);
    EXPECT_NEAR(p[0], row.r, 1);
    EXPECT_NEAR(p[1], row.g, 1);
    EXPECT_NEAR(p[2], row.b, 1);
  }
  // Between the texels' centres, their mean in linear light.
  EXPECT_NEAR(image.at(31, 32)[0], byte_of(0.5 + 0.5 / 32), 2);
  EXPECT_FALSE(OvGcPreview_render_texture(pbr(1, 0, 1), 64, image, said, {}, textures));
  EXPECT_EQ(said.cause, OvGcDiagnostic::NONE);
  std::remove(path.c_str());
}

TEST(Shading, ARadianceFileIsAnEnvironment) {
  // 16 × 8 texels of radiance 1 (RGBE 128 128 128 129), unencoded rows: the furnace again.
  const std::string path =
      ::testing::TempDir() + "ovgc_shading_white_" + std::to_string(getpid()) + ".hdr";
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8 +X 16\n", file);
    for (int i = 0; i < 16 * 8; ++i) std::fwrite("\x80\x80\x80\x81", 1, 4, file);
    std::fclose(file);
  }
  std::string problem;
  const auto env = OvGcEnvironment::read_hdr(path, problem);
  ASSERT_TRUE(env) << problem;
  P lambert = pbr(1, 0, 1);
  lambert.set_extension(P::SPECULAR, true);
  lambert.set(P::SPECULAR_FACTOR, 0);
  OvGcImage image;
  ASSERT_TRUE(OvGcPreview_render_sphere(lambert, 48, image, problem, linear_scene(env)));
  inside(image, [](int, int, int red) { ASSERT_NEAR(red, byte_of(0.5), 1); });
  std::remove(path.c_str());
  EXPECT_FALSE(OvGcEnvironment::read_hdr(path, problem));
  EXPECT_NE(problem.find("cannot open"), std::string::npos) << problem;
}
