// The pictures: shading checked against the lighting equation at points where N·L and N·H
// are known, the checkerboard, emission, textures and their marker, and sheets read back.

#include <ovgcpreview.h>

#include <cairo.h>
#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <ovgcnotation.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbamaterial_i.h>

#include <gtest/gtest.h>

#include "ovgcfile.h"
#include "ovgcpicture.h"

namespace {

/// The sRGB byte of a linear value, computed here on its own: clamped, encoded, nearest.
int expected_byte(double linear) {
  return static_cast<int>(std::lround(OvGc_linear_to_srgb(std::clamp(linear, 0.0, 1.0)) * 255));
}

OvGcRGBAColor rgb(double r, double g, double b) { return OvGcRGBAColor(r, g, b, 1, ""); }

/// A material with only the colours given; black elsewhere.
OvGcRGBAMaterial material(const OvGcRGBAColor& ambient, const OvGcRGBAColor& diffuse,
                          const OvGcRGBAColor& specular, const OvGcRGBAColor& emissive,
                          double shininess) {
  OvGcRGBAMaterial m;
  m.set_ambient_color(ambient);
  m.set_diffuse_color(diffuse);
  m.set_specular_color(specular);
  m.set_emissive_color(emissive);
  m.set_shininess(shininess);
  return m;
}

/// The scene of the classic equation, over the checkerboard.
OvGcPreviewScene classic() {
  OvGcPreviewScene scene;
  scene.shading = OvGcShading::CLASSIC;
  scene.backdrop = OvGcBackdrop::CHECKER;
  return scene;
}

std::string temp(const std::string& name) { return ::testing::TempDir() + "ovgc_preview_" + name; }

/// A name of its own in the temporary directory, for this test and process.
std::string unique(const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return temp(std::string(test->name()) + "_" + std::to_string(getpid()) + "_" + name);
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

/// The files of `path`'s directory whose names begin with a dot and its own name.
std::vector<std::string> hidden_beside(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string directory = path.substr(0, slash + 1), prefix = "." + path.substr(slash + 1);
  std::vector<std::string> found;
  DIR* listing = opendir(directory.c_str());
  if (!listing) return found;
  while (const dirent* entry = readdir(listing))
    if (std::string(entry->d_name).rfind(prefix, 0) == 0) found.push_back(entry->d_name);
  closedir(listing);
  return found;
}

/// A material whose diffuse colour is the texture at `path`, lit by nothing else.
OvGcRGBAMaterial textured(const std::string& path) {
  OvGcRGBAMaterial m = material(OvGcRGBAColor(0, 0, 0, 1, ""), OvGcRGBAColor(1, 1, 1, 1, ""),
                                OvGcRGBAColor(0, 0, 0, 1, ""), OvGcRGBAColor(0, 0, 0, 1, ""), 0);
  m.set_texture_properties(true, OvString(path.c_str()), OvGcMaterial::MODULATE);
  return m;
}

/// True where a 100-pixel `image` shows the marker of a texture that could not be read: a
/// magenta and a black quarter in its top right corner.
bool has_marker(const OvGcImage& image) {
  const std::uint8_t *magenta = image.at(81, 1), *black = image.at(99, 1);
  return magenta[0] == 255 && magenta[1] == 0 && magenta[2] == 255 && black[0] == 0 &&
         black[1] == 0 && black[2] == 0;
}

/// Renders a 100-pixel sphere textured by `path`; its problem, and whether it has the marker.
std::pair<std::string, bool> problem_of(const std::string& path) {
  OvGcImage image;
  std::string problem;
  if (!OvGcPreview_render_sphere(textured(path), 100, image, problem)) return {problem, false};
  return {problem, has_marker(image)};
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Writes a one-row PNG texture of the given sRGB bytes, through Cairo.
void write_texture(const std::string& path, const std::vector<std::array<int, 3>>& texels) {
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(texels.size()), 1);
  auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
  for (std::size_t i = 0; i < texels.size(); ++i)
    row[i] = static_cast<std::uint32_t>(texels[i][0] << 16 | texels[i][1] << 8 | texels[i][2]);
  cairo_surface_mark_dirty(s);
  ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
}

/// Cairo and fontconfig keep their font caches for the life of the process; they let them
/// go at the end, so that valgrind finds every block freed.
class FontCaches : public ::testing::Environment {
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};
::testing::Environment* const font_caches = ::testing::AddGlobalTestEnvironment(new FontCaches);

bool is_checkerboard_grey(const std::uint8_t* p) {
  return (p[0] == 204 || p[0] == 153) && p[1] == p[0] && p[2] == p[0] && p[3] == 255;
}

}  // namespace

TEST(Preview, ShadesAsTheLightingEquationSays) {
  const OvGcRGBAMaterial m =
      material(rgb(0.2, 0.1, 0.3), rgb(0.8, 0.5, 0.2), rgb(0.5, 0.4, 0.3), rgb(0.05, 0, 0.02), 10);
  const int size = 101;  // odd, so that the middle pixel looks straight at the viewer
  OvGcImage image;
  std::string problem;
  ASSERT_TRUE(OvGcPreview_render_sphere(m, size, image, problem, classic()));
  EXPECT_TRUE(problem.empty());
  ASSERT_EQ(image.width, size);
  ASSERT_EQ(image.height, size);
  const double s3 = std::sqrt(3.0);
  const double l[3] = {-1 / s3, 1 / s3, 1 / s3};
  const double hl = std::sqrt(l[0] * l[0] + l[1] * l[1] + (l[2] + 1) * (l[2] + 1));
  const double h[3] = {l[0] / hl, l[1] / hl, (l[2] + 1) / hl};
  // Points of the sphere by their normal: facing the viewer (N·L = 1/√3, N·H = H.z),
  // facing the light (N·L = 1), the highlight (N·H = 1), and one the light misses.
  const struct {
    const char* where;
    double n[3];
  } rows[] = {
      {"front", {0, 0, 1}},
      {"toward the light", {l[0], l[1], l[2]}},
      {"highlight", {h[0], h[1], h[2]}},
      {"in shadow", {0.6, -0.6, std::sqrt(1 - 0.72)}},
  };
  const double r = size / 2.0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.where);
    const int x = static_cast<int>(std::floor(r + row.n[0] * r));
    const int y = static_cast<int>(std::floor(r - row.n[1] * r));
    // The normal at that pixel's centre, which is what is shaded.
    const double nx = (x + 0.5 - r) / r, ny = (r - y - 0.5) / r;
    const double n[3] = {nx, ny, std::sqrt(1 - nx * nx - ny * ny)};
    const double nl = std::max(0.0, n[0] * l[0] + n[1] * l[1] + n[2] * l[2]);
    const double nh = std::max(0.0, n[0] * h[0] + n[1] * h[1] + n[2] * h[2]);
    const double ambient[3] = {0.2, 0.1, 0.3}, diffuse[3] = {0.8, 0.5, 0.2},
                 specular[3] = {0.5, 0.4, 0.3}, emissive[3] = {0.05, 0, 0.02};
    for (int c = 0; c < 3; ++c) {
      const double want = ambient[c] * 0.2 + diffuse[c] * nl +
                          (nl > 0 ? specular[c] * std::pow(nh, 10) : 0) + emissive[c];
      EXPECT_NEAR(image.at(x, y)[c], expected_byte(want), 1) << "channel " << c;
    }
    EXPECT_EQ(image.at(x, y)[3], 255);
  }
  // The middle pixel's normal is exactly the view direction.
  EXPECT_NEAR(image.at(50, 50)[0], expected_byte(0.04 + 0.8 / s3 + 0.5 * std::pow(h[2], 10) + 0.05),
              1);
}

TEST(Preview, TransparencyShowsTheCheckerboardAndOpacityHidesIt) {
  const int size = 64;
  OvGcImage board;
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(0, 0, 0, 0, ""), size, size, board));
  OvGcRGBAMaterial glass = material(rgb(1, 1, 1), rgb(1, 0, 0), rgb(1, 1, 1), rgb(0, 0, 0), 50);
  glass.set_transparency(1);
  OvGcImage image;
  std::string problem;
  ASSERT_TRUE(OvGcPreview_render_sphere(glass, size, image, problem, classic()));
  EXPECT_EQ(image.pixels, board.pixels);
  int light = 0, dark = 0;
  for (int i = 0; i < size * size; ++i) {
    ASSERT_TRUE(is_checkerboard_grey(&board.pixels[i * 4u]));
    (board.pixels[i * 4u] == 204 ? light : dark)++;
  }
  EXPECT_GT(light, 0);
  EXPECT_GT(dark, 0);
  // Opaque and lit only by itself: every pixel the sphere covers whole has its colour,
  // whatever square lies behind it, and the corners keep the board.
  const OvGcRGBAMaterial lamp =
      material(rgb(1, 1, 1), rgb(1, 1, 1), rgb(1, 1, 1), rgb(0.9, 0.3, 0.1), 20);
  OvGcPreviewScene dark_scene = classic();
  dark_scene.light = dark_scene.ambient = 0;
  ASSERT_TRUE(OvGcPreview_render_sphere(lamp, size, image, problem, dark_scene));
  int inside = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
      const double distance = std::sqrt(dx * dx + dy * dy);
      if (distance > size / 2.0 - 1) continue;
      ++inside;
      ASSERT_EQ(image.at(x, y)[0], expected_byte(0.9)) << x << "," << y;
      ASSERT_EQ(image.at(x, y)[1], expected_byte(0.3)) << x << "," << y;
      ASSERT_EQ(image.at(x, y)[2], expected_byte(0.1)) << x << "," << y;
    }
  }
  EXPECT_GT(inside, 2900);
  EXPECT_TRUE(is_checkerboard_grey(image.at(0, 0)));
  EXPECT_TRUE(is_checkerboard_grey(image.at(size - 1, size - 1)));
}

TEST(Preview, TexturesAreSampledBilinearlyInLinearLight) {
  // Four texels around the sphere, the viewer facing the line between the second and the
  // third (longitude 0): each pixel blends the two in linear light by where it falls.
  const std::string file = temp("strip.png");
  write_texture(file, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
  OvGcRGBAMaterial m = material(rgb(0, 0, 0), rgb(1, 0.5, 1), rgb(0, 0, 0), rgb(0, 0, 0), 0);
  m.set_texture_properties(true, OvString("ovgc_preview_strip.png"), OvGcMaterial::MODULATE);
  OvGcPreviewScene scene = classic();
  scene.directory = ::testing::TempDir();
  OvGcImage image;
  std::string problem;
  ASSERT_TRUE(OvGcPreview_render_sphere(m, 101, image, problem, scene));
  EXPECT_EQ(problem, "");
  // Along the middle row, longitude λ (in turns) falls between the second texel's centre
  // (λ = −1/8) and the third's (+1/8), a share t = 4λ + 1/2 of the way; N·L = (nz − nx)/√3.
  for (const int x : {50, 44, 57, 60}) {
    SCOPED_TRACE(x);
    const double nx = (x + 0.5 - 50.5) / 50.5, nz = std::sqrt(1 - nx * nx);
    const double t = 4 * std::atan2(nx, nz) / (2 * M_PI) + 0.5;
    const double lambert = (nz - nx) / std::sqrt(3.0);
    const std::uint8_t* p = image.at(x, 50);
    EXPECT_EQ(p[0], 0);
    EXPECT_NEAR(p[1], expected_byte(0.5 * (1 - t) * lambert), 1);
    EXPECT_NEAR(p[2], expected_byte(t * lambert), 1);
  }
}

TEST(Preview, ATextureThatCannotBeReadShowsTheMarker) {
  std::ofstream(temp("not-an-image.png")) << "plain text\n";
  const struct {
    const char* file;
    const char* says;
    OvGcDiagnostic::Cause cause;
  } rows[] = {
      {"ovgc_preview_missing.png", "cannot open texture", OvGcDiagnostic::UNREADABLE},
      {"ovgc_preview_not-an-image.png", "is not an image", OvGcDiagnostic::MALFORMED},
      {"", "names no file", OvGcDiagnostic::MALFORMED},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    OvGcRGBAMaterial m = material(rgb(0, 0, 0), rgb(1, 1, 1), rgb(0, 0, 0), rgb(0, 0, 0), 0);
    m.set_texture_properties(true, OvString(row.file), OvGcMaterial::MODULATE);
    OvGcPreviewScene scene;
    scene.backdrop = OvGcBackdrop::CHECKER;
    scene.directory = ::testing::TempDir();
    OvGcImage image;
    std::string problem;
    ASSERT_TRUE(OvGcPreview_render_sphere(m, 100, image, problem, scene));
    EXPECT_NE(problem.find(row.says), std::string::npos) << problem;
    EXPECT_NE(problem.find(row.file), std::string::npos) << problem;
    OvGcDiagnostic said;
    OvGcTextureCache textures;
    ASSERT_TRUE(OvGcPreview_render_sphere(m, 100, image, said, scene, textures));
    EXPECT_EQ(said.kind, OvGcDiagnostic::WARNING);
    EXPECT_EQ(said.cause, row.cause);
    EXPECT_EQ(said.message, problem);
    // A 20-pixel square in the top right corner: magenta and black quarters.
    const std::uint8_t* magenta = image.at(81, 1);
    const std::uint8_t* black = image.at(99, 1);
    EXPECT_EQ((std::array<int, 3>{magenta[0], magenta[1], magenta[2]}),
              (std::array<int, 3>{255, 0, 255}));
    EXPECT_EQ((std::array<int, 3>{black[0], black[1], black[2]}), (std::array<int, 3>{0, 0, 0}));
    EXPECT_TRUE(is_checkerboard_grey(image.at(79, 1)));
  }
}

TEST(Preview, SizesOutsideTheRangeAreRefused) {
  const OvGcRGBAMaterial m;
  for (const int size : {0, -1, OVGC_PREVIEW_MAX_SIZE + 1}) {
    SCOPED_TRACE(size);
    OvGcImage image;
    std::string problem;
    EXPECT_FALSE(OvGcPreview_render_sphere(m, size, image, problem));
    EXPECT_NE(problem.find("outside 1 to"), std::string::npos) << problem;
    OvGcDiagnostic said;
    OvGcTextureCache textures;
    EXPECT_FALSE(OvGcPreview_render_sphere(m, size, image, said, {}, textures));
    EXPECT_EQ(said.kind, OvGcDiagnostic::ERROR);
    EXPECT_EQ(said.cause, OvGcDiagnostic::REFUSED);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_FALSE(OvGcPreview_render_swatch(OvGcRGBAColor(), size, 8, image));
  }
}

TEST(Preview, NaNNumbersCountAsZero) {
  // A NaN colour component is what the colour's conversion makes of it: 1 for RGBA.
  const double nan = std::nan("");
  OvGcRGBAMaterial m = material(rgb(nan, 0, 0), rgb(0, nan, 0.5), rgb(0, 0, 0), rgb(0, 0, 0), nan);
  m.set_transparency(nan);
  const OvGcRGBAMaterial clean =
      material(rgb(1, 0, 0), rgb(0, 1, 0.5), rgb(0, 0, 0), rgb(0, 0, 0), 0);
  OvGcImage got, want;
  std::string problem;
  ASSERT_TRUE(OvGcPreview_render_sphere(m, 32, got, problem, classic()));
  ASSERT_TRUE(OvGcPreview_render_sphere(clean, 32, want, problem, classic()));
  EXPECT_EQ(got.pixels, want.pixels);
}

TEST(Preview, SwatchHasTheBytesOfItsHexForm) {
  std::string error;
  for (const char* text : {"#e61a1a", "hsl(0 80% 50%)", "rebeccapurple", "rgb 0.1 0.2 0.3"}) {
    SCOPED_TRACE(text);
    const std::unique_ptr<OvGcColor> color = OvGc_parse_color(text, &error);
    ASSERT_TRUE(color);
    OvGcImage image;
    ASSERT_TRUE(OvGcPreview_render_swatch(*color, 8, 4, image));
    const std::string hex = OvGc_format_color(*color, OvGcNotation::HEX);
    char written[8];
    std::snprintf(written, sizeof written, "#%02x%02x%02x", image.at(7, 3)[0], image.at(7, 3)[1],
                  image.at(7, 3)[2]);
    EXPECT_EQ(written, hex);
  }
}

TEST(Preview, TheEncoderGivesTheBytesOfTheTransferFunction) {
  // Every 2^-20 of the range, and as many values at random, against the power itself.
  const ovgc::picture::Encoder& encode = ovgc::picture::Encoder::instance();
  std::mt19937_64 random(20261224);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int differ = 0;
  for (int i = 0; i <= 1 << 20; ++i) {
    const double even = std::ldexp(i, -20), any = unit(random);
    differ += encode(even) != ovgc::picture::Encoder::byte_of(even);
    differ += encode(any) != ovgc::picture::Encoder::byte_of(any);
  }
  EXPECT_EQ(differ, 0);
  const struct {
    double in;
    int want;
  } rows[] = {{std::nan(""), 0}, {-1, 0}, {0, 0}, {1, 255}, {2, 255}, {0.5, 188}};
  for (const auto& r : rows) EXPECT_EQ(encode(r.in), r.want) << r.in;
}

TEST(PreviewSheet, PngReadsBackWithTheSamePixels) {
  // Small, and large enough to be compressed in bands on several threads.
  const OvGcRGBAMaterial m =
      material(rgb(0.1, 0.1, 0.1), rgb(0.2, 0.6, 0.9), rgb(1, 1, 1), rgb(0, 0, 0), 40);
  const struct { int size, threads; } rows[] = {{48, 0}, {48, 1}, {900, 0}, {900, 3}, {900, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.size) + " pixels, threads " + std::to_string(row.threads));
    const int side = row.size;
    OvGcImage image;
    std::string problem;
    ASSERT_TRUE(OvGcPreview_render_sphere(m, side, image, problem));
    const std::string file = unique("sheet.png");
    OvGcSheet sheet;
    sheet.set_threads(row.threads);
    ASSERT_TRUE(sheet.open(file, 3, side, side, 1, OvGcSheet::BELOW)) << sheet.error();
    for (const char* name : {"first", "second", "third"}) ASSERT_TRUE(sheet.add(image, {name}));
    ASSERT_TRUE(sheet.close()) << sheet.error();
    int width = 0, height = 0, channels = 0;
    stbi_uc* read = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_TRUE(read);
    // Two columns and two rows of tiles.
    EXPECT_EQ(width, 3 * OvGcSheet::MARGIN + 2 * side);
    const int third_row = OvGcSheet::MARGIN + (height - OvGcSheet::MARGIN) / 2;
    long differ = 0;
    for (const auto& [left, top] : {std::pair{OvGcSheet::MARGIN, OvGcSheet::MARGIN},
                                    std::pair{2 * OvGcSheet::MARGIN + side, OvGcSheet::MARGIN},
                                    std::pair{OvGcSheet::MARGIN, third_row}})
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
          for (int c = 0; c < 4; ++c)
            differ += read[(static_cast<std::size_t>(top + y) * width + left + x) * 4 + c] !=
                      image.at(x, y)[c];
    EXPECT_EQ(differ, 0);
    stbi_image_free(read);
    std::remove(file.c_str());
  }
}

TEST(PreviewSheet, SvgAndPdfHoldTheNamesAsText) {
  OvGcImage white, black;
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(1, 1, 1, 1, ""), 64, 64, white));
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(0, 0, 0, 1, ""), 64, 64, black));
  const std::string svg = temp("sheet.svg"), pdf = temp("sheet.PDF");
  for (const std::string& file : {svg, pdf}) {
    OvGcSheet sheet;
    ASSERT_TRUE(sheet.open(file, 2, 64, 64, 2, OvGcSheet::ON_IMAGE)) << sheet.error();
    ASSERT_TRUE(sheet.add(white, {"a<b & \"c\"", "b\xff"}));
    ASSERT_TRUE(sheet.add(black, {"night", "#000000"}));
    ASSERT_TRUE(sheet.close()) << sheet.error();
  }
  const std::string text = slurp(svg);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 7), "</svg>\n");
  // Escaped for XML, bad bytes replaced, in an ink that reads on the tile.
  EXPECT_NE(text.find("fill=\"#000000\">a&lt;b &amp; &quot;c&quot;</text>"), std::string::npos);
  EXPECT_NE(text.find("fill=\"#000000\">b\xef\xbf\xbd</text>"), std::string::npos);
  EXPECT_NE(text.find("fill=\"#ffffff\">night</text>"), std::string::npos);
  EXPECT_NE(text.find("data:image/png;base64,iVBORw0KGgo"), std::string::npos);
  const std::string document = slurp(pdf);
  EXPECT_EQ(document.rfind("%PDF-", 0), 0u);
  EXPECT_NE(document.find("/ToUnicode"), std::string::npos);  // the text can be searched
}

TEST(PreviewSheet, TextIsCleanUtf8) {
  const struct {
    const char *in, *out;
  } rows[] = {
      {"plain", "plain"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8"},
      {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},          // a truncated sequence
      {"over\xc0\xaflong", "over\xef\xbf\xbd\xef\xbf\xbdlong"},  // overlong '/'
      {"half\xed\xa0\x80", "half\xef\xbf\xbd"},                  // a surrogate, as one
      {"tab\tbell\x07",
       "tab\xef\xbf\xbd"
       "bell\xef\xbf\xbd"},
      {"c1 \xc2\x9b", "c1 \xef\xbf\xbd"},
      {"xml \xef\xbf\xbe", "xml \xef\xbf\xbd"},
  };
  OvGcImage tile;
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(1, 1, 1, 1, ""), 400, 40, tile));
  const std::string file = temp("utf8.svg");
  OvGcSheet sheet;
  ASSERT_TRUE(sheet.open(file, static_cast<int>(std::size(rows)), 400, 40, 1, OvGcSheet::BELOW));
  for (const auto& r : rows) ASSERT_TRUE(sheet.add(tile, {r.in}));
  ASSERT_TRUE(sheet.close());
  const std::string text = slurp(file);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_NE(text.find(std::string(">") + r.out + "</text>"), std::string::npos);
  }
}

TEST(PreviewSheet, LongNamesEndInAnEllipsis) {
  OvGcImage tile;
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(1, 1, 1, 1, ""), 40, 40, tile));
  const std::string file = temp("long.svg");
  OvGcSheet sheet;
  ASSERT_TRUE(sheet.open(file, 1, 40, 40, 1, OvGcSheet::BELOW));
  ASSERT_TRUE(sheet.add(tile, {std::string(5000, 'w') + "\xc3\xa9"}));
  ASSERT_TRUE(sheet.close());
  const std::string text = slurp(file);
  const std::size_t start = text.find("<text");
  ASSERT_NE(start, std::string::npos);
  const std::string element = text.substr(start, text.find("</text>", start) - start);
  EXPECT_NE(element.find("w\xe2\x80\xa6"), std::string::npos);
  EXPECT_LT(element.size(), 200u);
}

TEST(PreviewSheet, NamesTakeTheirRowsAndTheTitleKeepsThemWhole) {
  // A name over both rows of its tile, broken at a space, the second row cut; a name and
  // a value on a row each. The title holds the whole text. White tiles on the white sheet
  // get a border, a dark one none.
  OvGcImage white, navy;
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(1, 1, 1, 1, ""), 64, 64, white));
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(0, 0, 0.5, 1, ""), 64, 64, navy));
  const std::string name = "brushed steel of the north tower " + std::string(200, 'x');
  const struct {
    const OvGcImage& tile;
    std::vector<std::string> lines;
    std::vector<std::string> rows;  // how each row starts
    bool border;
  } rows[] = {{white, {name}, {"brushed", "steel"}, true},
              {white, {"floor", "#ffffff"}, {"floor", "#ffffff"}, true},
              {navy, {"navy"}, {"navy"}, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lines[0].substr(0, 10));
    const std::string file = unique("rows.svg");
    OvGcSheet sheet;
    ASSERT_TRUE(sheet.open(file, 1, 64, 64, 2, OvGcSheet::BELOW));
    ASSERT_TRUE(sheet.add(row.tile, row.lines));
    ASSERT_TRUE(sheet.close());
    const std::string svg = slurp(file);
    std::string whole;
    for (const std::string& line : row.lines) whole += (whole.empty() ? "" : " ") + line;
    EXPECT_NE(svg.find("<title>" + whole + "</title>"), std::string::npos);
    std::vector<std::string> texts;
    for (std::size_t at = 0; (at = svg.find("<text", at)) != std::string::npos; ++at) {
      const std::size_t from = svg.find('>', at) + 1;
      texts.push_back(svg.substr(from, svg.find("</text>", from) - from));
    }
    ASSERT_EQ(texts.size(), row.rows.size());
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].rfind(row.rows[i], 0), 0u);
    if (texts.size() == 2 && row.lines.size() == 1) {
      EXPECT_NE(texts[1].find("\xe2\x80\xa6"), std::string::npos);  // cut, with an ellipsis
    }
    EXPECT_EQ(svg.find("fill=\"none\" stroke") != std::string::npos, row.border);
    std::remove(file.c_str());
  }
}

TEST(PreviewSheet, FailuresAreSaidAndLeaveNoFile) {
  OvGcImage tile;
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(1, 0, 0, 1, ""), 16, 16, tile));
  const struct {
    std::string path;
    int count, size;
    const char* says;
  } rows[] = {
      {temp("x.gif"), 1, 16, "cannot tell the format"},
      {temp("noextension"), 1, 16, "cannot tell the format"},
      {temp("x.png"), 0, 16, "at least one tile"},
      {temp("x.png"), 1, 0, "outside 1 to"},
      {temp("x.png"), 100000, 4096, "beyond the limit"},
      {"/nonexistent/x.png", 1, 16, "cannot create '/nonexistent/x.png': No such file"},
      {::testing::TempDir() + ".", 1, 16, "cannot tell the format"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    OvGcSheet sheet;
    EXPECT_FALSE(sheet.open(row.path, row.count, row.size, row.size, 1, OvGcSheet::BELOW));
    EXPECT_NE(sheet.error().find(row.says), std::string::npos) << sheet.error();
    EXPECT_FALSE(sheet.add(tile, {}));
  }
  const std::string file = temp("misfit.png");
  OvGcSheet sheet;
  ASSERT_TRUE(sheet.open(file, 1, 8, 8, 1, OvGcSheet::BELOW));
  EXPECT_FALSE(sheet.add(tile, {"too big"}));
  EXPECT_NE(sheet.error().find("does not fit"), std::string::npos) << sheet.error();
  EXPECT_FALSE(std::ifstream(file).good());
}

TEST(PreviewSheet, AFullDiskIsAFailure) {
  if (!std::ofstream("/dev/full")) GTEST_SKIP() << "no /dev/full";
  OvGcImage tile;
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(1, 0, 0, 1, ""), 16, 16, tile));
  for (const char* format : {"png", "svg", "pdf"}) {
    SCOPED_TRACE(format);
    // A name the format can be told from, for the full device.
    const std::string link = temp(std::string("full.") + format);
    std::remove(link.c_str());
    ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
    OvGcSheet sheet;
    ASSERT_TRUE(sheet.open(link, 2, 16, 16, 1, OvGcSheet::BELOW)) << sheet.error();
    const bool added = sheet.add(tile, {"a"}) && sheet.add(tile, {"b"});
    EXPECT_FALSE(added && sheet.close());
    EXPECT_NE(sheet.error().find("No space left on device"), std::string::npos) << sheet.error();
    EXPECT_TRUE(std::ifstream("/dev/full").good());  // a device is never removed
    std::remove(link.c_str());
  }
}

TEST(Preview, OnlyRegularFilesAreTextures) {
  // A FIFO with no writer would block an open for reading; the render must not wait.
  const std::string fifo = unique("fifo.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, ::testing::TempDir(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    const auto [problem, marker] = problem_of(path);
    EXPECT_EQ(problem, "texture '" + path + "' is not a regular file");
    EXPECT_TRUE(marker);
  }
  std::remove(fifo.c_str());
}

TEST(Preview, TexturesCutShortShowTheMarker) {
  // 32 × 32 texels of noise in each format stb_image writes, and a PPM; whole, each reads
  // without a problem; cut anywhere, each is refused, with no byte left unread (valgrind).
  std::vector<unsigned char> texels(std::size_t{32} * 32 * 3);
  std::mt19937 random(7);
  for (auto& t : texels) t = static_cast<unsigned char>(random());
  const auto sink = [](void* out, void* data, int length) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), length);
  };
  const auto written = [&](int (*write)(stbi_write_func*, void*, int, int, int, const void*)) {
    std::string bytes;
    EXPECT_TRUE(write(sink, &bytes, 32, 32, 3, texels.data()));
    return bytes;
  };
  const auto jpeg = [](stbi_write_func* f, void* c, int w, int h, int n, const void* d) {
    return stbi_write_jpg_to_func(f, c, w, h, n, d, 90);
  };
  const auto png = [](stbi_write_func* f, void* c, int w, int h, int n, const void* d) {
    return stbi_write_png_to_func(f, c, w, h, n, d, w * n);
  };
  const auto tga_raw = [](stbi_write_func* f, void* c, int w, int h, int n, const void* d) {
    stbi_write_tga_with_rle = 0;
    const int done = stbi_write_tga_to_func(f, c, w, h, n, d);
    stbi_write_tga_with_rle = 1;
    return done;
  };
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"brief.ppm", "P6\n32 32\n255\n0123456789"},
      {"noise.ppm", "P6\n32 32\n255\n" + std::string(texels.begin(), texels.end())},
      {"noise.tga", written(stbi_write_tga_to_func)},
      {"raw.tga", written(tga_raw)},
      {"noise.bmp", written(stbi_write_bmp_to_func)},
      {"noise.png", written(png)},
      {"noise.jpg", written(jpeg)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = unique(row.name);
    const std::size_t size = row.bytes.size();
    if (std::string(row.name) != "brief.ppm") {
      spit(path, row.bytes);
      EXPECT_EQ(problem_of(path), (std::pair<std::string, bool>{"", false}));
    }
    for (const std::size_t cut : {size, size / 4, size / 2, size * 3 / 4, size - 12, size - 1}) {
      if (cut == size && std::string(row.name) != "brief.ppm") continue;
      SCOPED_TRACE(cut);
      spit(path, row.bytes.substr(0, cut));
      const auto [problem, marker] = problem_of(path);
      EXPECT_NE(problem, "");
      EXPECT_TRUE(marker);
    }
    std::remove(path.c_str());
  }
  EXPECT_EQ(problem_of(unique("brief.ppm")).first,
            "cannot open texture '" + unique("brief.ppm") + "': No such file or directory");
}

TEST(Preview, TooLargeTexturesSayTheirSize) {
  // Headers alone: stb_image's own check refuses the first without its size.
  const auto png = [](std::uint32_t width, std::uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const std::uint32_t side : {width, height})
      for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(side >> shift);
    return bytes + std::string("\x08\x02\0\0\0\0\0\0\0", 9);
  };
  const struct {
    std::string bytes;
    const char* says;
  } rows[] = {
      {png(20000, 20000), "is 20000 x 20000 pixels, larger than 16384 a side"},
      {png(16384, 8192), "is 16384 x 8192 pixels, more than 64 megapixels"},
      {png(1, 20000), "is 1 x 20000 pixels, larger than 16384 a side"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.says);
    const std::string path = unique("large.png");
    spit(path, row.bytes);
    const auto [problem, marker] = problem_of(path);
    EXPECT_EQ(problem, "texture '" + path + "' " + row.says);
    EXPECT_TRUE(marker);
    std::remove(path.c_str());
  }
}

TEST(Preview, LargeTexturesAreReducedInLinearLight) {
  // Black and white texels in turn, halved in linear light, are the grey of 0.5 (sRGB byte
  // 188) wherever the texture is reduced: at size 64, 512 × 256 becomes 128 × 64.
  const auto texture = [](const std::string& path, int width, int height, auto byte) {
    std::vector<unsigned char> t(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) t[(y * width + x) * 3u + c] = byte(x, y);
    ASSERT_TRUE(stbi_write_png(path.c_str(), width, height, 3, t.data(), width * 3));
  };
  const std::string stripes = unique("stripes.png"), grey = unique("grey.png");
  texture(stripes, 512, 256, [](int x, int y) { return (x + y) % 2 ? 255 : 0; });
  texture(grey, 512, 256, [](int, int) { return 188; });
  const struct {
    int size;
    bool same;
  } rows[] = {{64, true}, {100, true}, {256, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    OvGcImage reduced, flat;
    std::string problem;
    ASSERT_TRUE(OvGcPreview_render_sphere(textured(stripes), row.size, reduced, problem));
    EXPECT_EQ(problem, "");
    ASSERT_TRUE(OvGcPreview_render_sphere(textured(grey), row.size, flat, problem));
    EXPECT_EQ(reduced.pixels == flat.pixels, row.same);
  }
  std::remove(stripes.c_str());
  std::remove(grey.c_str());
}

TEST(Preview, ACacheReadsEachTextureOnce) {
  const std::string path = unique("cached.png");
  write_texture(path, {{255, 0, 0}});
  OvGcTextureCache textures;
  const OvGcRGBAMaterial m = textured(path);
  const auto red = [&](bool cached, int size = 32) {
    OvGcImage image;
    std::string problem;
    const bool drawn =
        cached ? OvGcPreview_render_sphere(m, size, image, problem, OvGcPreviewScene(), textures)
               : OvGcPreview_render_sphere(m, size, image, problem);
    EXPECT_TRUE(drawn && problem.empty()) << problem;
    return image.at(size / 2, size / 2)[0] > image.at(size / 2, size / 2)[2];
  };
  EXPECT_TRUE(red(true));
  write_texture(path, {{0, 0, 255}});
  EXPECT_TRUE(red(true));       // as first read
  EXPECT_FALSE(red(false));     // read now
  EXPECT_FALSE(red(true, 16));  // another size is read again
  textures.clear();
  EXPECT_FALSE(red(true));
  std::remove(path.c_str());
  // A problem is kept too, and said each time.
  OvGcImage image;
  std::string problem;
  const OvGcRGBAMaterial missing = textured(unique("missing.png"));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(OvGcPreview_render_sphere(missing, 100, image, problem, {}, textures));
    EXPECT_NE(problem.find("cannot open texture"), std::string::npos) << problem;
    EXPECT_TRUE(has_marker(image));
  }
}

TEST(Preview, TexturePathIsTheFileTheSphereReads) {
  const struct {
    bool on;
    const char *name, *directory, *want;
  } rows[] = {
      {true, "wood.png", "", "wood.png"},
      {true, "wood.png", "maps", "maps/wood.png"},
      {true, "wood.png", "maps/", "maps/wood.png"},
      {true, "/abs/wood.png", "maps", "/abs/wood.png"},
      {true, "", "maps", ""},
      {false, "wood.png", "maps", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    OvGcRGBAMaterial m;
    m.set_texture_properties(r.on, OvString(r.name), OvGcMaterial::MODULATE);
    OvGcPreviewScene scene;
    scene.directory = r.directory;
    EXPECT_EQ(OvGcPreview_texture_path(m, scene), r.want);
  }
}

TEST(Preview, TexturesAreFoundWhereArtistsPutThem) {
  // An asset's folder as exporters leave it: a texture beside it, one in textures/, one in a
  // MAPS/ folder spelled in capitals, one in its own folder, one in another case.
  // Beside its folder, another that the asset's author kept their textures in.
  const std::string art = unique("art") + "/", dir = art + "scene/";
  ASSERT_EQ(mkdir(art.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((art + "OBJ").c_str(), 0755), 0);
  spit(art + "OBJ/wood.png", "x");
  for (const char* folder : {"", "textures", "MAPS", "sub"})
    ASSERT_EQ(mkdir((dir + folder).c_str(), 0755), 0) << folder;
  for (const char* file :
       {"beside.png", "textures/in_textures.png", "MAPS/in_maps.png", "sub/own.png", "Upper.PNG"})
    spit(dir + file, "x");
  using How = OvGcTextureSource;
  const std::string absolute = dir + "beside.png";
  const struct {
    const char* written;
    How::How how;
    std::string path;
  } rows[] = {
      {"beside.png", How::AS_WRITTEN, dir + "beside.png"},
      {".\\beside.png", How::AS_WRITTEN, dir + "./beside.png"},
      {"sub\\own.png", How::AS_WRITTEN, dir + "sub/own.png"},
      {absolute.c_str(), How::AS_WRITTEN, absolute},
      {"D:\\projects\\art\\beside.png", How::BESIDE, dir + "beside.png"},
      {"\\\\server\\share\\beside.png", How::BESIDE, dir + "beside.png"},
      {"/no/such/folder/beside.png", How::BESIDE, dir + "beside.png"},
      {"..\\elsewhere\\in_textures.png", How::IN_FOLDER, dir + "textures/in_textures.png"},
      {"D:\\projects\\models\\OBJ\\wood.png", How::ABOVE, dir + "../OBJ/wood.png"},
      {"OBJ/wood.png", How::ABOVE, dir + "../OBJ/wood.png"},
      {"C:/art/in_maps.png", How::ANY_CASE, dir + "MAPS/in_maps.png"},
      {"upper.png", How::ANY_CASE, dir + "Upper.PNG"},
      {"sub\\OWN.PNG", How::ANY_CASE, dir + "sub/own.png"},
      {"missing.png", How::MISSING, dir + "missing.png"},
      {"E:\\art\\missing.png", How::MISSING, dir + "missing.png"},
      {"", How::OFF, ""},
  };
  OvGcPreviewScene scene;
  scene.directory = dir;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.written);
    const OvGcTextureSource found = OvGcPreview_find_texture(textured(r.written), scene);
    EXPECT_EQ(found.how, r.how);
    EXPECT_EQ(found.path, r.path);
  }
  std::string files;  // nothing was written
  for (const char* folder : {"", "textures/", "MAPS/", "sub/"})
    for (const std::string& entry : hidden_beside(dir + folder + "x")) files += entry;
  EXPECT_EQ(files, "");
}

TEST(Preview, EmbeddedImagesAreDrawnFromMemoryAsFilesAre) {
  // Each image held in memory under a name no file has gives what the same bytes give
  // from a file, problems included; a name the asset does not hold is a file's.
  const std::string png = unique("blue.png");
  write_texture(png, {{0, 0, 255}});
  const std::string bytes = slurp(png);
  const std::string held[] = {bytes, bytes.substr(0, bytes.size() / 2), bytes.substr(0, 30),
                              "not an image", "P6 9999999 9999999 255\n"};
  OvGcPreviewScene scene;
  scene.embedded = [&](std::string_view name) -> std::string_view {
    for (std::size_t i = 0; i < std::size(held); ++i)
      if (name == "scene.glb#" + std::to_string(i)) return held[i];
    return {};
  };
  for (std::size_t i = 0; i < std::size(held); ++i) {
    SCOPED_TRACE(i);
    const std::string name = "scene.glb#" + std::to_string(i), file = unique(std::to_string(i));
    spit(file, held[i]);
    EXPECT_EQ(OvGcPreview_find_texture(textured(name), scene).how, OvGcTextureSource::EMBEDDED);
    OvGcImage from_memory, from_file;
    std::string problem, file_problem;
    ASSERT_TRUE(OvGcPreview_render_sphere(textured(name), 100, from_memory, problem, scene));
    ASSERT_TRUE(OvGcPreview_render_sphere(textured(file), 100, from_file, file_problem));
    for (std::size_t at; (at = file_problem.find(file)) != std::string::npos;)
      file_problem.replace(at, file.size(), name);
    EXPECT_EQ(problem, file_problem);
    EXPECT_EQ(from_memory.pixels, from_file.pixels);
    EXPECT_EQ(problem.empty(), i == 0) << problem;
  }
  EXPECT_EQ(OvGcPreview_find_texture(textured("scene.glb#9"), scene).how,
            OvGcTextureSource::MISSING);
}

TEST(PreviewSheet, FailuresHaveAKind) {
  OvGcImage tile;
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(1, 0, 0, 1, ""), 8, 8, tile));
  const std::string file = unique("kind.png");
  const struct {
    std::string path;
    int count, width, lines;
    OvGcSheet::Failure want;
    const char* says;
  } rows[] = {
      {file, 1, 8, 1, OvGcSheet::NONE, ""},
      {unique("kind.gif"), 1, 8, 1, OvGcSheet::REFUSED, "cannot tell the format"},
      {file, 0, 8, 1, OvGcSheet::REFUSED, "at least one tile"},
      {file, 1, 0, 1, OvGcSheet::REFUSED, "outside 1 to"},
      {file, 1, 8, -1, OvGcSheet::REFUSED, "fewer than 0 lines"},
      {file, 100000, 4096, 1, OvGcSheet::REFUSED, "beyond the limit"},
      // Sizes whose arithmetic would overflow.
      {file, 1, 8, 1 << 30, OvGcSheet::REFUSED, "beyond the limit"},
      {file, INT_MAX, 1, 1, OvGcSheet::REFUSED, "beyond the limit"},
      {file, INT_MAX, OVGC_PREVIEW_MAX_SIZE, INT_MAX, OvGcSheet::REFUSED, "beyond the limit"},
      {"/nonexistent/x.png", 1, 8, 1, OvGcSheet::WRITE, "cannot create '/nonexistent/x.png'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.says);
    OvGcSheet sheet;
    EXPECT_EQ(sheet.failure(), OvGcSheet::NONE);
    EXPECT_EQ(sheet.open(row.path, row.count, row.width, row.width, row.lines, OvGcSheet::BELOW),
              row.want == OvGcSheet::NONE);
    EXPECT_EQ(sheet.failure(), row.want);
    EXPECT_NE(sheet.error().find(row.says), std::string::npos) << sheet.error();
    // A sheet that is not open goes on failing as it did.
    if (row.want != OvGcSheet::NONE) {
      EXPECT_FALSE(sheet.add(tile, {}));
      EXPECT_EQ(sheet.failure(), row.want);
    }
  }
  OvGcSheet sheet;
  EXPECT_FALSE(sheet.close());
  EXPECT_EQ(sheet.failure(), OvGcSheet::REFUSED);
  ASSERT_TRUE(sheet.open(file, 1, 8, 8, 1, OvGcSheet::BELOW));
  ASSERT_TRUE(sheet.add(tile, {"a"}));
  EXPECT_FALSE(sheet.add(tile, {"b"}));
  EXPECT_EQ(sheet.failure(), OvGcSheet::REFUSED);
  EXPECT_NE(sheet.error().find("room for 1 tiles only"), std::string::npos);
  std::remove(file.c_str());
}

TEST(PreviewSheet, TheFileIsReplacedWholeOrNotAtAll) {
  OvGcImage tile, misfit;
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(1, 0, 0, 1, ""), 8, 8, tile));
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(1, 0, 0, 1, ""), 9, 9, misfit));
  const std::string file = unique("sheet.svg");
  const auto status_of = [](const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode;
  };
  for (const bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "destroyed unclosed" : "a tile that does not fit");
    spit(file, "old");
    OvGcSheet sheet;
    ASSERT_TRUE(sheet.open(file, 2, 8, 8, 1, OvGcSheet::BELOW)) << sheet.error();
    ASSERT_TRUE(sheet.add(tile, {"a"}));
    EXPECT_EQ(slurp(file), "old");  // nothing touched while the sheet is drawn
    EXPECT_EQ(hidden_beside(file).size(), 1u);
    if (!destroyed) {
      EXPECT_FALSE(sheet.add(misfit, {"b"}));
      EXPECT_EQ(hidden_beside(file).size(), 0u);
    }
  }
  EXPECT_EQ(slurp(file), "old");
  EXPECT_EQ(hidden_beside(file), std::vector<std::string>());
  // Closed, it takes the old file's place and its mode; a new file has the umask's mode.
  ASSERT_EQ(chmod(file.c_str(), 0604), 0);
  const std::string fresh = unique("fresh.svg");
  const mode_t mask = umask(027);
  for (const std::string& path : {file, fresh}) {
    OvGcSheet sheet;
    ASSERT_TRUE(sheet.open(path, 1, 8, 8, 1, OvGcSheet::BELOW)) << sheet.error();
    ASSERT_TRUE(sheet.add(tile, {"a"}));
    ASSERT_TRUE(sheet.close()) << sheet.error();
    EXPECT_EQ(sheet.failure(), OvGcSheet::NONE);
    EXPECT_EQ(slurp(path).rfind("<?xml", 0), 0u);
    EXPECT_EQ(hidden_beside(path), std::vector<std::string>());
  }
  umask(mask);
  EXPECT_EQ(status_of(file) & 07777, 0604u);
  EXPECT_EQ(status_of(fresh) & 07777, 0640u);
  // A file that cannot be written is not replaced (root writes any).
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(fresh.c_str(), 0444), 0);
    OvGcSheet sheet;
    EXPECT_FALSE(sheet.open(fresh, 1, 8, 8, 1, OvGcSheet::BELOW));
    EXPECT_EQ(sheet.failure(), OvGcSheet::WRITE);
    EXPECT_NE(sheet.error().find("Permission denied"), std::string::npos) << sheet.error();
    EXPECT_EQ(hidden_beside(fresh), std::vector<std::string>());
  }
  // Through a link, the file it names is replaced and the link kept.
  const std::string link = unique("link.svg");
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  spit(file, "old");
  {
    OvGcSheet sheet;
    ASSERT_TRUE(sheet.open(link, 1, 8, 8, 1, OvGcSheet::BELOW)) << sheet.error();
    ASSERT_TRUE(sheet.add(tile, {"a"}));
    ASSERT_TRUE(sheet.close()) << sheet.error();
  }
  struct stat status {};
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(slurp(file).rfind("<?xml", 0), 0u);
  EXPECT_TRUE(ovgc::file::same_file(link, file));
  EXPECT_FALSE(ovgc::file::same_file(link, fresh));
  EXPECT_FALSE(ovgc::file::same_file(file, unique("missing")));
  // A device is written directly, through a name the format can be told from.
  const std::string null = unique("null.svg");
  ASSERT_EQ(symlink("/dev/null", null.c_str()), 0);
  {
    OvGcSheet sheet;
    ASSERT_TRUE(sheet.open(null, 1, 8, 8, 1, OvGcSheet::BELOW)) << sheet.error();
    ASSERT_TRUE(sheet.add(tile, {"a"}));
    ASSERT_TRUE(sheet.close()) << sheet.error();
  }
  EXPECT_EQ(hidden_beside("/dev/null"), std::vector<std::string>());
  for (const std::string& path : {file, fresh, link, null}) std::remove(path.c_str());
}

TEST(PreviewSheet, AnOutputThatIsAlsoTheTextureIsReadWhole) {
  // The sheet is written over its own texture: the texture is read before it is replaced.
  const std::string file = unique("self.png");
  write_texture(file, {{0, 0, 255}});
  OvGcSheet sheet;
  ASSERT_TRUE(sheet.open(file, 1, 100, 100, 1, OvGcSheet::BELOW)) << sheet.error();
  OvGcImage image;
  std::string problem;
  ASSERT_TRUE(OvGcPreview_render_sphere(textured(file), 100, image, problem));
  EXPECT_EQ(problem, "");
  EXPECT_FALSE(has_marker(image));
  ASSERT_TRUE(sheet.add(image, {"self"}));
  ASSERT_TRUE(sheet.close()) << sheet.error();
  std::remove(file.c_str());
}

namespace {

// Runs `body` in a child whose address space is capped `room` bytes above what it uses, so
// that the next large block asked for is refused; its exit status, or -1 for a signal.
template <class Body>
int capped(rlim_t room, Body body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t cap = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + room;
    const rlimit limit{cap, cap};
    _exit(setrlimit(RLIMIT_AS, &limit) == 0 ? body() : 10);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -2;
  if (WIFSIGNALED(status)) ADD_FAILURE() << "signal " << WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool capped_skipped() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;  // the sanitizers' runtime reserves more address space than any cap
#endif
  const char* preload = std::getenv("LD_PRELOAD");
  return preload && std::strstr(preload, "vgpreload");  // valgrind owns the memory
}

}  // namespace

TEST(PreviewSheet, PdfPageWrittenOrRefusedWhereverMemoryEnds) {
  // Cairo copied a tile that was let go before the page was written, and faulted when the
  // copy found no memory: a sweep of caps, each a status, never a signal.
  if (capped_skipped()) GTEST_SKIP() << "the address space is not the program's own";
  const int side = 1024;
  OvGcImage tile;
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(1, 0, 0, 1, ""), side, side, tile));
  int written = 0;
  for (rlim_t megabytes = 4; megabytes <= 52; megabytes += 2) {  // 4: room for the stack
    SCOPED_TRACE(megabytes);
    const std::string file = unique("cap.pdf");
    const int status = capped(megabytes << 20, [&] {
      OvGcSheet sheet;
      const bool done = sheet.open(file, 2, side, side, 1, OvGcSheet::BELOW) &&
                        sheet.add(tile, {"a"}) && sheet.add(tile, {"b"}) && sheet.close();
      return done ? 0 : sheet.failure() == OvGcSheet::OUT_OF_MEMORY ? 1 : 13;
    });
    ASSERT_TRUE(status == 0 || status == 1) << status;
    EXPECT_EQ(std::ifstream(file).good(), status == 0);
    written += status == 0;
    std::remove(file.c_str());
  }
  EXPECT_GT(written, 0);
}

TEST(PreviewSheet, CairoOutOfMemoryIsOutOfMemory) {
  // A PNG sheet's page is refused at open, a PDF's tile as it is added.
  if (capped_skipped()) GTEST_SKIP() << "the address space is not the program's own";
  const int side = OVGC_PREVIEW_MAX_SIZE;
  OvGcImage tile;
  ASSERT_TRUE(OvGcPreview_render_swatch(OvGcRGBAColor(1, 0, 0, 1, ""), side, side, tile));
  const struct {
    const char* name;
    bool opens;
  } rows[] = {{"oom.png", false}, {"oom.pdf", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string file = unique(row.name);
    EXPECT_EQ(capped(32 << 20,
                     [&] {
                       OvGcSheet sheet;
                       const bool opened = sheet.open(file, 2, side, side, 1, OvGcSheet::BELOW);
                       if (opened != row.opens) return 11;
                       if (opened && sheet.add(tile, {"a"})) return 12;
                       return sheet.failure() == OvGcSheet::OUT_OF_MEMORY &&
                                      sheet.error() == "out of memory"
                                  ? 0
                                  : 13;
                     }),
              0);
    EXPECT_FALSE(std::ifstream(file).good());
    EXPECT_EQ(hidden_beside(file), std::vector<std::string>());
  }
}
