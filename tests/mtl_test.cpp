// Reading and writing material files: real files from other tools, round trips, and
// malformed input.

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include <ovgcmtl.h>

#include "ovgcfieldsweep.h"
#include "ovgctest.h"

namespace {

// The outcome of one read: the materials in file order and the diagnostics in the order they were
// reported.
struct Read {
  std::vector<OvGcRGBAMaterial> materials;
  std::vector<OvGcMtlDiagnostic> diagnostics;
  int count(OvGcMtlDiagnostic::Kind kind) const {
    int n = 0;
    // The comparison yields a bool, which adds 1 for each diagnostic of the wanted kind.
    for (const auto& d : diagnostics) n += d.kind == kind;
    return n;
  }
};

// The callback appends to the result that is being filled, so warnings and errors end up in a
// single list and a test can check their relative order.
Read read_text(const std::string& text) {
  std::istringstream in(text);
  Read r;
  r.materials = OvGcMtl_read(in, [&r](const OvGcMtlDiagnostic& d) { r.diagnostics.push_back(d); });
  return r;
}

// Opened in binary mode so that carriage returns reach the parser unchanged on every platform. A
// file that is missing is recorded as a failure but does not end the test; the caller then works
// on an empty text.
std::string file_text(const std::string& name) {
  std::ifstream in(std::string(OVGC_TEST_DATA) + "/mtl/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes the blocks one after another into one text, as a file with several materials holds them.
// No callback is given, so what the format cannot carry is dropped without a word here.
std::string written(const std::vector<OvGcRGBAMaterial>& materials) {
  std::ostringstream out;
  for (const auto& m : materials) OvGcMtl_write(out, m);
  return out.str();
}

// Compares without a tolerance: the parser has to turn a decimal number into the same double as
// the compiler does. The format has no alpha in its colour statements, so it has to be 1.
void expect_rgb(const OvGcRGBAColor& c, double r, double g, double b) {
  EXPECT_EQ(c.r(), r);
  EXPECT_EQ(c.g(), g);
  EXPECT_EQ(c.b(), b);
  EXPECT_EQ(c.a(), 1.0);
}

const char* const kFiles[] = {"CornellBox-Original.mtl",
                              "base_link.mtl",
                              "box mtllib blue.mtl",
                              "box-texture-options.mtl",
                              "fuze.obj.mtl",
                              "monkey.mtl",
                              "ship.mtl",
                              "sponza.mtl"};

}  // namespace

// The files come from different tools, so statements the material cannot hold have to remain
// warnings. An error here would mean that the reader calls a line malformed that such tools do
// write.
TEST(MtlFiles, RealFilesLoad) {
  const struct {
    const char* file;
    std::size_t materials;
    int warnings;
  } rows[] = {{"CornellBox-Original.mtl", 8, 0},
              {"base_link.mtl", 2, 0},
              {"box mtllib blue.mtl", 1, 0},
              {"box-texture-options.mtl", 1, 6},  // two of them texture options
              {"fuze.obj.mtl", 1, 0},
              {"monkey.mtl", 1, 4},
              {"ship.mtl", 1, 1},
              {"sponza.mtl", 20, 39}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    const Read got = read_text(file_text(r.file));
    EXPECT_EQ(got.materials.size(), r.materials);
    EXPECT_EQ(got.count(OvGcMtlDiagnostic::ERROR), 0);
    EXPECT_EQ(got.count(OvGcMtlDiagnostic::WARNING), r.warnings);
  }
}

TEST(MtlFiles, CornellBoxValues) {
  const Read got = read_text(file_text("CornellBox-Original.mtl"));
  ASSERT_EQ(got.materials.size(), 8u);
  const OvGcRGBAMaterial& wall = got.materials[0];
  EXPECT_STREQ(wall.get_name().c_str(), "leftWall");
  // The file's exponent runs to 1000 and the material's shininess to 128, so Ns 10 becomes 1.28.
  // The expected value repeats the calculation instead of the result, so that both sides are
  // rounded alike.
  EXPECT_EQ(wall.get_shininess(), 10 * 128.0 / 1000.0);
  EXPECT_EQ(wall.get_refraction(), 1.5);
  expect_rgb(wall.get_ambient_color_rgba(), 0.63, 0.065, 0.05);  // the comment after is ignored
  expect_rgb(wall.get_diffuse_color_rgba(), 0.63, 0.065, 0.05);
  expect_rgb(wall.get_specular_color_rgba(), 0, 0, 0);
  EXPECT_FALSE(wall.is_emitting_light());
  const OvGcRGBAMaterial& light = got.materials[7];
  EXPECT_STREQ(light.get_name().c_str(), "light");
  expect_rgb(light.get_emissive_color_rgba(), 1, 1, 1);  // Ke 17 12 4, clamped
  // There is no statement for the emission flag; the reader derives it from an emissive colour
  // that is not black.
  EXPECT_TRUE(light.is_emitting_light());
}

TEST(MtlFiles, MapsOptionsAndTransparency) {
  const Read options = read_text(file_text("box-texture-options.mtl"));
  ASSERT_EQ(options.materials.size(), 1u);
  const OvGcRGBAMaterial& m = options.materials[0];
  // The file gives opacity, and the reader subtracts it from 1. In doubles 1.0 - 0.9 is not
  // exactly 0.1, so the expected value has to be written as the same subtraction.
  EXPECT_EQ(m.get_transparency(), 1.0 - 0.9);  // d wins over Tr
  EXPECT_TRUE(m.is_texture_enabled());
  EXPECT_STREQ(m.get_texture_filename().c_str(), "diffuse.png");  // -s and -o taken off
  EXPECT_TRUE(m.is_bumpmap_enabled());
  EXPECT_STREQ(m.get_bumpmap_filename().c_str(), "bump.png");
  // This comes from the -bm option, the one map option that the material has a field for; the
  // other options give warnings.
  EXPECT_EQ(m.get_bump_intensity(), 0.2);
  EXPECT_TRUE(m.is_emitting_light());
  EXPECT_EQ(options.diagnostics[0].line, 13);
  EXPECT_EQ(options.diagnostics[0].message, "'map_Ka' cannot be held by the material, skipped");

  const Read fuze = read_text(file_text("fuze.obj.mtl"));
  ASSERT_EQ(fuze.materials.size(), 1u);
  EXPECT_STREQ(fuze.materials[0].get_name().c_str(), "a-super-duper-material");  // tabs off
  EXPECT_EQ(fuze.materials[0].get_transparency(), 1.0);  // a lone Tr is the transparency
  EXPECT_STREQ(fuze.materials[0].get_texture_filename().c_str(), "fuze uv.jpg");

  const Read ship = read_text(file_text("ship.mtl"));
  ASSERT_EQ(ship.materials.size(), 1u);
  EXPECT_STREQ(ship.materials[0].get_texture_filename().c_str(), "ship.png");  // no CR
  EXPECT_EQ(ship.materials[0].get_refraction(), 1.0);  // the last line, without a newline

  const Read sponza = read_text(file_text("sponza.mtl"));
  ASSERT_EQ(sponza.materials.size(), 20u);
  const OvGcRGBAMaterial& first = sponza.materials[0];
  EXPECT_STREQ(first.get_name().c_str(), "sp_00_luk_mali");
  EXPECT_EQ(first.get_shininess(), 50 * 128.0 / 1000.0);
  EXPECT_EQ(first.get_transparency(), 0.0);
  expect_rgb(first.get_diffuse_color_rgba(), 0.745098, 0.709804, 0.674510);
  EXPECT_STREQ(first.get_bumpmap_filename().c_str(), "sp_luk-bump.JPG");
  EXPECT_EQ(first.get_bump_intensity(), 1.0);  // no -bm: the format's default

  const Read monkey = read_text(file_text("monkey.mtl"));
  ASSERT_EQ(monkey.materials.size(), 1u);
  EXPECT_EQ(monkey.materials[0].get_shininess(), 20.0);  // no Ns: the material's default
  EXPECT_STREQ(monkey.materials[0].get_texture_filename().c_str(), "albedo.png");
}

// What the writer produces has to be read without any diagnostic and give equal materials, and
// writing those again has to give the same bytes. The last check also catches small drifts in
// numbers that the default tolerance of operator== would let pass.
TEST(MtlFiles, EveryFileRoundTrips) {
  for (const char* file : kFiles) {
    SCOPED_TRACE(file);
    const Read first = read_text(file_text(file));
    const std::string text = written(first.materials);
    const Read again = read_text(text);
    EXPECT_TRUE(again.diagnostics.empty());
    // An ASSERT, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(again.materials.size(), first.materials.size());
    for (std::size_t i = 0; i < first.materials.size(); ++i) {
      EXPECT_TRUE(again.materials[i] == first.materials[i])
          << first.materials[i].get_name().c_str();
    }
    EXPECT_EQ(written(again.materials), text);
  }
}

// Fixes the exact text of a block. Shininess 64 is written as 64 * 1000 / 128 = 500 and
// transparency 0.25 as opacity 0.75. The line break in the name becomes a blank, since it would
// otherwise end the newmtl statement early.
TEST(MtlFiles, WrittenBlock) {
  OvGcRGBAMaterial m;
  m.set_name("glazed\ntile");
  m.set_shininess(64);
  m.set_transparency(0.25);
  m.set_fresnel_reflection_state(true);
  m.set_texture_properties(true, "tile #2.png", OvGcMaterial::MODULATE);
  m.set_bumpmap_properties(true, "tile bump.png", -0.5, 0.1);
  m.set_reflection_properties(0.5, true, "sky.hdr", true);
  std::ostringstream out;
  OvGcMtl_write(out, m);
  EXPECT_EQ(out.str(),
            "newmtl glazed tile\n"
            "Ns 500\n"
            "Ka 0 0 0\n"
            "Kd 0 1 0\n"
            "Ks 1 1 1\n"
            "Ke 0 0 0\n"
            "Ni 1\n"
            "d 0.75\n"
            "illum 7\n"
            "map_Kd tile #2.png\n"
            "map_Bump -bm -0.5 tile bump.png\n"
            "refl sky.hdr\n"
            "\n");
  const Read back = read_text(out.str());
  ASSERT_EQ(back.materials.size(), 1u);
  // A '#' inside a file name is part of the name and does not start a comment.
  EXPECT_STREQ(back.materials[0].get_texture_filename().c_str(), "tile #2.png");
  EXPECT_EQ(back.materials[0].get_bump_intensity(), -0.5);
  // The Fresnel flag has no statement of its own. It travels as illum 7, from which the reader
  // sets it again.
  EXPECT_TRUE(back.materials[0].is_fresnel_reflection_enabled());
}

TEST(MtlFiles, WithoutKdTheDiffuseARendererWouldAssume) {
  // White under a diffuse texture, so that it shows as it is; a neutral grey without one;
  // a Kd that sets no colour counts as none. The writer writes the colour taken.
  const double grey = OVGC_MTL_DEFAULT_DIFFUSE;
  // The statements placed between newmtl and the next block, with the grey level expected for all
  // three channels. "Kd 1 0" is malformed and "map_Kd -o 1" has no file name left after the
  // option, so neither counts as given.
  const struct {
    const char* lines;
    double want;
  } rows[] = {
      {"", grey},
      {"map_Kd logo.png\n", 1},
      {"map_Kd logo.png\nKd 0.25\n", 0.25},
      {"Kd 0.25\n", 0.25},
      {"Kd 1 0\n", grey},
      {"Kd spectral ident.rfl\nmap_Kd logo.png\n", 1},
      {"map_Kd -o 1\n", grey},
      {"map_Bump bump.png\nrefl sky.hdr\n", grey},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.lines);
    // The second block sets its own Kd, which shows that a colour assumed for the first material
    // does not leak into the next.
    const Read got = read_text(std::string("newmtl m\n") + r.lines + "newmtl next\nKd 0 0 1\n");
    ASSERT_EQ(got.materials.size(), 2u);
    expect_rgb(got.materials[0].get_diffuse_color_rgba(), r.want, r.want, r.want);
    expect_rgb(got.materials[1].get_diffuse_color_rgba(), 0, 0, 1);
    std::ostringstream kd;
    kd << "\nKd " << r.want << ' ' << r.want << ' ' << r.want << '\n';
    // The break in front of "Kd" ties the match to the start of a line. The assumed colour is
    // written out like one that was given, so it stays the same on the next read.
    EXPECT_NE(written({got.materials[0]}).find(kd.str()), std::string::npos)
        << written(got.materials);
  }
}

// Exercises what the parser tolerates: keywords in any case, surplus blanks, comments signs within
// names, options before a file name that contains a blank, and bytes outside ASCII. The single
// number of the first Kd means grey, but the later KD replaces it.
TEST(MtlFiles, NamesAndStatements) {
  const Read got = read_text(
      "newmtl   brushed # steel  \n"
      "Kd 0.5\n"
      "KD 0.25 0.5 0.75\n"
      "map_kd -o 0.5 -s 1 2 -clamp on  my texture.png  \n"
      "refl -type sphere -mm 0 1 chrome.hdr\n"
      "illum 5\n"
      "Ka spectral ident.rfl 1\n"
      "newmtl brushed # steel\n"
      "newmtl caf\xe9\xff\n"
      "Tr 0.25\n"
      "d 0.5\n");
  ASSERT_EQ(got.materials.size(), 3u);
  const OvGcRGBAMaterial& m = got.materials[0];
  EXPECT_STREQ(m.get_name().c_str(), "brushed # steel");
  expect_rgb(m.get_diffuse_color_rgba(), 0.25, 0.5, 0.75);
  EXPECT_STREQ(m.get_texture_filename().c_str(), "my texture.png");
  EXPECT_STREQ(m.get_reflectionmap_filename().c_str(), "chrome.hdr");
  EXPECT_TRUE(m.is_reflectionmap_enabled());
  EXPECT_TRUE(m.is_fresnel_reflection_enabled());
  EXPECT_STREQ(got.materials[1].get_name().c_str(), "brushed # steel");
  EXPECT_STREQ(got.materials[2].get_name().c_str(), "caf\xe9\xff");  // bytes pass through
  EXPECT_EQ(got.materials[2].get_transparency(), 0.5);               // d wins, in any order
  // The expected warnings in file order. Keywords are quoted as the file spells them, here map_kd,
  // and one line can give several warnings, one for each option.
  const struct {
    long line;
    const char* message;
  } said[] = {
      {4, "option '-o' of 'map_kd' cannot be held by the material, skipped"},
      {4, "option '-s' of 'map_kd' cannot be held by the material, skipped"},
      {4, "option '-clamp' of 'map_kd' cannot be held by the material, skipped"},
      {5, "option '-type' of 'refl' cannot be held by the material, skipped"},
      {5, "option '-mm' of 'refl' cannot be held by the material, skipped"},
      {7, "'Ka spectral' cannot be held by the material, skipped"},
      {8, "material 'brushed # steel' again, kept"},
  };
  // The sizes have to match before the loop uses one index for both lists.
  ASSERT_EQ(got.diagnostics.size(), std::size(said));
  for (std::size_t i = 0; i < std::size(said); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got.diagnostics[i].kind, OvGcMtlDiagnostic::WARNING);
    EXPECT_EQ(got.diagnostics[i].line, said[i].line);
    EXPECT_EQ(got.diagnostics[i].message, said[i].message);
  }
}

TEST(MtlFiles, ZeroBytesStayInNamesAndFileNames) {
  // The length is given because a string made from a plain literal would end at the first zero
  // byte.
  const std::string text("newmtl a\0b\nmap_Kd t\0.png\n", 26);
  const Read got = read_text(text);
  ASSERT_EQ(got.materials.size(), 1u);
  // Compared as OvString with an explicit length; c_str() would show only the part before the
  // zero.
  EXPECT_EQ(got.materials[0].get_name(), OvString("a\0b", 3));
  EXPECT_EQ(got.materials[0].get_texture_filename(), OvString("t\0.png", 6));
  const Read back = read_text(written(got.materials));
  ASSERT_EQ(back.materials.size(), 1u);
  EXPECT_TRUE(back.materials[0] == got.materials[0]);
}

// A malformed line costs only itself: it gives one error, and the statements after it still apply
// to the same material. Numbers have to be finite decimals that fill the whole word, so 1e999, nan
// and the hexadecimal 0x1p-1 are refused. The option -o takes up to three numbers, so "-o 1 2 3"
// leaves no file name.
TEST(MtlFiles, MalformedLinesAreReportedAndSkipped) {
  const struct {
    const char* line;
    const char* message;
  } rows[] = {
      {"Kd", "'Kd' takes one number or three"},
      {"Kd 1 0", "'Kd' takes one number or three"},
      {"Kd 1 0 0 1", "'Kd' takes one number or three"},
      {"Kd red", "'Kd' takes one number or three"},
      {"Ns", "'Ns' takes one number"},
      {"Ns 1e999", "'Ns' takes one number"},
      {"Ns nan", "'Ns' takes one number"},
      {"Ni 1.5 2", "'Ni' takes one number"},
      {"d 0x1p-1", "'d' takes one number"},
      {"illum 2.5", "'illum' takes one integer"},
      {"map_Kd", "'map_Kd' without a file name"},
      {"map_Kd -o 1 2 3", "'map_Kd' without a file name"},
      {"map_Kd -s", "option '-s' of 'map_Kd' needs a value"},
      {"bump -bm x b.png", "option '-bm' of 'bump' needs a value"},
      {"map_Kd -bogus 1 t.png", "unknown option '-bogus' of 'map_Kd'"},
      {"newmtl", "newmtl without a name"},
      {"newmtl    \t", "newmtl without a name"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    const Read got = read_text(std::string("newmtl m\nKs 0.5\n") + r.line + "\nNi 2\n");
    // A newmtl without a name does not open a block either, so there is still one material and the
    // Ni that follows goes to it.
    ASSERT_EQ(got.materials.size(), 1u);
    EXPECT_EQ(got.materials[0].get_refraction(), 2.0);  // the rest is read
    ASSERT_EQ(got.count(OvGcMtlDiagnostic::ERROR), 1);
    // Taken from the back, since a skipped option may have given a warning ahead of the error.
    EXPECT_EQ(got.diagnostics.back().kind, OvGcMtlDiagnostic::ERROR);
    EXPECT_EQ(got.diagnostics.back().cause, OvGcMtlDiagnostic::MALFORMED);
    EXPECT_EQ(got.diagnostics.back().line, 3);
    EXPECT_EQ(got.diagnostics.back().message, r.message);
  }
  // A statement before the first newmtl has no material to go to. It is reported, and the material
  // that follows is still read.
  const Read early = read_text("Kd 1 0 0\nnewmtl m\n");
  ASSERT_EQ(early.diagnostics.size(), 1u);
  EXPECT_EQ(early.diagnostics[0].message, "'Kd' before the first newmtl");
  EXPECT_EQ(early.materials.size(), 1u);
}

// An overlong line is dropped whole with a single error, yet it still counts as a line, so later
// diagnostics keep the right position. The last statement counts even without a line break: Ns 500
// gives 500 * 128 / 1000 = 64.
TEST(MtlFiles, JunkLongLinesAndNoFinalNewline) {
  const Read long_line = read_text("newmtl m\nKd " + std::string(100000, '1') + "\nNi 3\nNs 500");
  ASSERT_EQ(long_line.materials.size(), 1u);
  EXPECT_EQ(long_line.materials[0].get_refraction(), 3.0);
  EXPECT_EQ(long_line.materials[0].get_shininess(), 64.0);
  ASSERT_EQ(long_line.diagnostics.size(), 1u);
  EXPECT_EQ(long_line.diagnostics[0].line, 2);
  EXPECT_EQ(long_line.diagnostics[0].message, "line longer than 65536 bytes, skipped");
  const Read first = read_text(std::string(70000, 'x') + "\nnewmtl m\n\n\nKd 1 0\n");
  ASSERT_EQ(first.diagnostics.size(), 2u);
  EXPECT_EQ(first.diagnostics[0].line, 1);
  EXPECT_EQ(first.diagnostics[1].line, 5);
  // With a fixed seed the generator produces the same sequence on each run, so a failure can be
  // repeated.
  std::mt19937 random(3);
  for (int round = 0; round < 200; ++round) {
    std::string junk(1 + random() % 3000, '\0');
    for (char& c : junk) c = static_cast<char>(random());
    // Every second round opens a block first, so that the random bytes are parsed as statements of
    // a material and not just rejected for preceding one.
    if (round % 2) junk = "newmtl x\n" + junk;
    const Read got = read_text(junk);
    for (const auto& m : got.materials) {
      // This would also fail for NaN, as both comparisons are then false; junk must not bring one
      // into a material.
      EXPECT_TRUE(m.get_shininess() >= 0 && m.get_shininess() <= 128);
    }
  }
}

// LF, CRLF and a lone CR each end a line, and a file may mix them. Two CRs in a row make an empty
// line, which is ignored. The rows also differ in whether the last line has a break.
TEST(MtlFiles, LineBreaksOfEveryKind) {
  const struct {
    const char* name;
    const char* text;
  } rows[] = {
      {"LF", "newmtl a\nKd 1 0 0\nnewmtl b\nNi 2\n"},
      {"CRLF", "newmtl a\r\nKd 1 0 0\r\nnewmtl b\r\nNi 2"},
      {"CR", "newmtl a\rKd 1 0 0\rnewmtl b\rNi 2\r"},
      {"mixed", "newmtl a\r\rKd 1 0 0\nnewmtl b\r\nNi 2\r"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const Read got = read_text(r.text);
    ASSERT_EQ(got.materials.size(), 2u);
    EXPECT_STREQ(got.materials[0].get_name().c_str(), "a");
    expect_rgb(got.materials[0].get_diffuse_color_rgba(), 1, 0, 0);
    EXPECT_STREQ(got.materials[1].get_name().c_str(), "b");
    EXPECT_EQ(got.materials[1].get_refraction(), 2.0);
    EXPECT_TRUE(got.diagnostics.empty());
  }
  // Line numbers count CR-only breaks, and a CRLF split across reads is one break.
  const Read numbered = read_text("newmtl a\rKd x\r\nNs y\n");
  ASSERT_EQ(numbered.diagnostics.size(), 2u);
  EXPECT_EQ(numbered.diagnostics[0].line, 2);
  EXPECT_EQ(numbered.diagnostics[1].line, 3);
  const std::string split = "newmtl a" + std::string(4096 - 9, ' ') + "\r\nNi 2\n";
  EXPECT_EQ(split.find("\r\n"), 4095u);  // at the edge of the reader's chunks
  const Read across = read_text(split + "Ns bad\n");
  ASSERT_EQ(across.diagnostics.size(), 1u);
  EXPECT_EQ(across.diagnostics[0].line, 3);
}

// A stream set to throw on eofbit or failbit would throw as soon as reading to the end set those
// bits. The reader has to return normally with both materials whatever mask the caller has chosen.
TEST(MtlFiles, AnyExceptionMaskOfTheCaller) {
  for (auto mask : {std::ios::failbit | std::ios::badbit, std::ios::eofbit | std::ios::failbit,
                    std::ios::goodbit}) {
    std::istringstream in("newmtl a\nKd 1 0 0\nnewmtl b\n");
    in.exceptions(mask);
    std::vector<OvGcRGBAMaterial> got;
    EXPECT_NO_THROW(got = OvGcMtl_read(in));
    EXPECT_EQ(got.size(), 2u);
  }
}

namespace {

/// Gives `text`, then fails: throws as a file buffer does when read() fails, or just ends.
class FailingBuffer : public std::streambuf {
 public:
  // The text has to hold at least one character, because the first underflow() returns its first
  // one.
  FailingBuffer(std::string text, bool throws) : text_(std::move(text)), throws_(throws) {}

 protected:
  // Called when the stream has used up its characters. The first call offers the whole text at
  // once; any later call fails or reports the end, depending on throws_.
  int_type underflow() override {
    if (!given_) {
      given_ = true;
      // The get area points into text_, which therefore has to stay unchanged for as long as the
      // buffer is read.
      setg(text_.data(), text_.data(), text_.data() + text_.size());
      // The conversion through to_int_type keeps a byte such as 0xff from being mistaken for eof.
      return traits_type::to_int_type(text_[0]);
    }
    if (throws_) throw std::ios_base::failure("read", std::error_code(EIO, std::system_category()));
    return traits_type::eof();
  }

 private:
  std::string text_;
  bool throws_, given_ = false;
};

}  // namespace

// An error in the middle of a stream must not look like a short but complete file. The reader
// returns false and reports the cause, after handing out the materials it had begun, including b,
// whose block was cut off.
TEST(MtlFiles, ReadErrorsAreReportedNotTakenForTheEnd) {
  FailingBuffer buffer("newmtl a\nKd 1 0 0\nnewmtl b\nNi", true);
  std::istream in(&buffer);
  std::vector<std::string> names;
  Read got;
  const bool whole = OvGcMtl_read_each(
      in, [&](const OvGcRGBAMaterial& m) { names.emplace_back(m.get_name().c_str()); },
      [&](const OvGcMtlDiagnostic& d) { got.diagnostics.push_back(d); });
  EXPECT_FALSE(whole);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));  // what was read is handed out
  ASSERT_EQ(got.count(OvGcMtlDiagnostic::ERROR), 1);
  EXPECT_EQ(got.diagnostics.back().line, 4);  // the line cut off
  EXPECT_EQ(got.diagnostics.back().cause, OvGcMtlDiagnostic::UNREADABLE);
  // The system's own text for the error code is included, so the expected message is built from
  // the same code that the buffer throws.
  EXPECT_EQ(got.diagnostics.back().message,
            "read error (" + std::error_code(EIO, std::system_category()).message() +
                "); the rest of the stream is lost");

  std::ifstream missing("/nonexistent/file.mtl");
  Read none;
  EXPECT_FALSE(OvGcMtl_read_each(
      missing, [](const OvGcRGBAMaterial&) { ADD_FAILURE(); },
      [&](const OvGcMtlDiagnostic& d) { none.diagnostics.push_back(d); }));
  ASSERT_EQ(none.diagnostics.size(), 1u);
  EXPECT_EQ(none.diagnostics[0].line, 0);
  EXPECT_EQ(none.diagnostics[0].message, "the stream cannot be read");

  // An ordinary end of the stream is success, even without a diagnostic callback.
  FailingBuffer ends("newmtl a\n", false);
  std::istream ended(&ends);
  EXPECT_TRUE(OvGcMtl_read_each(ended, [](const OvGcRGBAMaterial&) {}));
}

TEST(MtlFiles, EachMaterialIsHandedOutWhenItsBlockCloses) {
  std::istringstream in("newmtl a\nKd 1 0 0\nnewmtl a\nnewmtl c\n");
  std::vector<std::streamoff> at;
  std::vector<OvGcMtlDiagnostic> said;
  EXPECT_TRUE(OvGcMtl_read_each(
      in, [&](const OvGcRGBAMaterial&) { at.push_back(in.rdbuf()->pubseekoff(0, std::ios::cur)); },
      [&](const OvGcMtlDiagnostic& d) { said.push_back(d); }));
  // An empty block counts like any other, and the last one is closed by the end of the stream, as
  // no further newmtl follows it.
  EXPECT_EQ(at.size(), 3u);
  EXPECT_TRUE(said.empty());  // the streaming reader keeps no names, so no "again"
}

// Each row makes one change to a plain material and expects either one warning or none. The
// warnings cover fields without a statement, values the text would alter, and file names that the
// reader would take for options. A lone "-" is a valid file name and is carried.
TEST(MtlFiles, WriterTellsWhatItCannotCarry) {
  using Change = std::function<void(OvGcRGBAMaterial&)>;
  const struct {
    Change change;
    const char* warning;  // null: carried
  } rows[] = {
      {[](OvGcRGBAMaterial&) {}, nullptr},
      {[](OvGcRGBAMaterial& m) { m.set_name(""); },
       "no name a file can hold; written as 'unnamed'"},
      {[](OvGcRGBAMaterial& m) { m.set_name(static_cast<const char*>(nullptr)); },
       "no name a file can hold; written as 'unnamed'"},
      {[](OvGcRGBAMaterial& m) { m.set_name(" \t\r\n "); },
       "no name a file can hold; written as 'unnamed'"},
      {[](OvGcRGBAMaterial& m) { m.set_name(" pad "); }, "the blanks around the name are not kept"},
      {[](OvGcRGBAMaterial& m) { m.set_name("two\nlines"); },
       "line breaks in the name are written as blanks"},
      {[](OvGcRGBAMaterial& m) { m.set_texture_properties(true, "-o 0.5 x.png", m.MODULATE); },
       "the file name of the texture map starts with '-' and would read as an option; the "
       "texture map is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_bumpmap_properties(true, "-bm 0.25 b.png", 1, 0.1); },
       "the file name of the bump map starts with '-' and would read as an option; the bump map "
       "is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_texture_properties(true, "-", m.MODULATE); }, nullptr},
      {[](OvGcRGBAMaterial& m) { m.set_texture_properties(true, " t.png", m.MODULATE); },
       "the blanks around the file name of the texture map are not kept"},
      {[](OvGcRGBAMaterial& m) { m.set_texture_properties(true, "", m.MODULATE); },
       "the texture map is on without a file name; it is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_reflection_properties(0, true, "\n", false); },
       "the reflection map is on without a file name; it is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_texture_properties(false, "t.png", m.MODULATE); },
       "the file name of the texture map, which is off, is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_texture_mode(OvGcMaterial::DECAL); },
       "the texture mode is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_bump_softness(0.5); }, "the bump softness is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_bump_intensity(0.5); },
       "the bump intensity of the bump map, which is off, is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_reflection(0.5); }, "the reflection is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_backface(2); }, "the back-face value is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_special_material_id(9); },
       "the special material id is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_cast_shadow_state(false); },
       "the shadow casting is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_receive_shadow_state(false); },
       "the shadow receiving is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_emitting_light_state(true); },
       "light emission is written only as the emissive colour"},
      {[](OvGcRGBAMaterial& m) { m.set_shininess(kNaN); }, "shininess is NaN, not written"},
      {[](OvGcRGBAMaterial& m) { m.set_transparency(kNaN); }, "transparency is NaN, not written"},
      {[](OvGcRGBAMaterial& m) { m.set_bumpmap_properties(true, "b.png", kNaN, 0.1); },
       "the bump intensity is NaN; the bump map is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_diffuse_color(OvGcRGBAColor(0.5, 0.5, 0.5, 1, "grey")); },
       "the name of the diffuse colour is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_ambient_color(OvGcRGBAColor(0.5, 0.5, 0.5, 0.5, "")); },
       "the alpha of the ambient colour is not written"},
      {[](OvGcRGBAMaterial& m) { m.set_specular_color(OvGcRGBAColor(kNaN, 0, 0, 1, "")); },
       "the specular colour holds NaN, not written"},
  };
  // Written ahead of the material under test. If a name or file name of the second block broke out
  // of its line, the damage would show in the parsed result.
  OvGcRGBAMaterial before;
  before.set_name("before");
  before.set_refraction(2.5);
  for (const auto& r : rows) {
    OvGcRGBAMaterial m;
    m.set_name("m");
    m.set_emissive_color(OvGcRGBAColor(0, 0, 0, 1, ""));
    r.change(m);
    // The warning is null for a material that is carried whole, and a null pointer must not be
    // used as the trace text.
    SCOPED_TRACE(r.warning ? r.warning : "carried");
    std::ostringstream out;
    std::vector<OvGcMtlDiagnostic> said;
    OvGcMtl_write(out, before);
    OvGcMtl_write(out, m, [&](const OvGcMtlDiagnostic& d) { said.push_back(d); });
    const Read back = read_text(out.str());
    EXPECT_TRUE(back.diagnostics.empty());  // never a malformed line
    ASSERT_EQ(back.materials.size(), 2u);   // and never a block that changes another
    EXPECT_TRUE(back.materials[0] == before);
    // No warning is a promise that the material reads back equal.
    if (!r.warning) {
      EXPECT_TRUE(said.empty());
      EXPECT_TRUE(back.materials[1] == m);
      continue;
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].kind, OvGcMtlDiagnostic::WARNING);
    EXPECT_EQ(said[0].line, 0);
    const std::string& message = said[0].message;
    // The message starts with a prefix that ends in ": "; only the part behind it is compared.
    EXPECT_EQ(message.substr(message.find(": ") + 2), r.warning);
    // The counterpart: a warning is given only where something is really lost, so the material
    // read back has to differ.
    EXPECT_FALSE(back.materials[1] == m);
  }
}

// A leading plus sign is accepted, but only one sign: "+-5" is refused, and the illum 5 read
// earlier stays in force. Numbers too small for a double become zero and keep their sign, and are
// not treated as errors the way overflowing ones are.
TEST(MtlFiles, NumbersAsTheProgramReadsThem) {
  const Read got = read_text("newmtl m\nillum +5\nNs +500\nKd 1e-400 -1e-400 .5\nillum +-5\n");
  ASSERT_EQ(got.materials.size(), 1u);
  EXPECT_TRUE(got.materials[0].is_fresnel_reflection_enabled());
  EXPECT_EQ(got.materials[0].get_shininess(), 64.0);
  const OvGcRGBAColor& kd = got.materials[0].get_diffuse_color_rgba();
  EXPECT_EQ(kd.r(), 0.0);
  // Negative zero equals zero, so only the sign bit can show that the sign survived.
  EXPECT_TRUE(std::signbit(kd.g()));
  EXPECT_EQ(kd.b(), 0.5);
  ASSERT_EQ(got.diagnostics.size(), 1u);
  EXPECT_EQ(got.diagnostics[0].line, 5);
  EXPECT_EQ(got.diagnostics[0].message, "'illum' takes one integer");
}

// Text from the file is cut to 40 characters plus dots, so that a damaged file cannot flood the
// messages. The dash of an option counts among them, which leaves 39 of its letters.
TEST(MtlFiles, MessagesQuoteAShortPrefix) {
  // 60000 letters stay below the limit of 65536 bytes for a line, so the line is parsed and not
  // skipped as too long.
  const std::string word(60000, 'k'), cut = "'" + std::string(40, 'k') + "...'";
  const struct {
    std::string line;
    std::string message;
  } rows[] = {
      {word + " 1", "unknown statement " + cut + ", skipped"},
      {"map_Kd -" + word + " t.png",
       "unknown option '-" + std::string(39, 'k') + "...' of 'map_Kd'"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.message.substr(0, 30));
    const Read got = read_text("newmtl m\n" + r.line + "\n");
    ASSERT_EQ(got.diagnostics.size(), 1u);
    EXPECT_EQ(got.diagnostics[0].message, r.message);
  }
}

namespace {

/// The lines of each text that the other does not have.
std::vector<std::string> changed_lines(const std::string& a, const std::string& b) {
  const auto lines = [](const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  };
  // Lines are matched by content alone. One that has merely moved, or that occurs more often in
  // one text than in the other, is not reported; a line with a new value appears twice, in its old
  // and its new form.
  const std::vector<std::string> x = lines(a), y = lines(b);
  std::vector<std::string> changed;
  for (const std::string& line : x)
    if (std::find(y.begin(), y.end(), line) == y.end()) changed.push_back(line);
  for (const std::string& line : y)
    if (std::find(x.begin(), x.end(), line) == x.end()) changed.push_back(line);
  return changed;
}

}  // namespace

TEST(OvGcMtl, EveryFieldWithAStatementReadsBackAsWritten) {
  // Each statement of the table at once with all the fields it holds; light emission
  // follows the emissive colour's.
  std::vector<std::string> statements;
  // Collects each statement once, since several fields can share one. Fields without a statement
  // have a null mtl and are passed over.
  sweep::each([&](const auto& field, int) {
    if (field.mtl && std::find(statements.begin(), statements.end(), field.mtl) == statements.end())
      statements.push_back(field.mtl);
  });
  // The same twelve statements that WrittenBlock shows. The number keeps the loop below from
  // passing on an incomplete list.
  EXPECT_EQ(statements.size(), 12u);
  for (const std::string& statement : statements) {
    SCOPED_TRACE(statement);
    OvGcRGBAMaterial m;
    sweep::each([&](const auto& field, int index) {
      // The fields of a statement have to be set together, as some are written only in company: a
      // map that is on without a file name, for example, is not written at all.
      if (field.mtl && field.mtl == statement) sweep::set_distinct(m, field, index);
    });
    std::ostringstream out;
    std::vector<std::string> lost;
    OvGcMtl_write(out, m, [&](const OvGcMtlDiagnostic& d) { lost.push_back(d.message); });
    // Compared with an empty list instead of calling empty(), so that a failure prints the
    // messages.
    EXPECT_EQ(lost, std::vector<std::string>{});
    const Read got = read_text(out.str());
    ASSERT_EQ(got.materials.size(), 1u);
    sweep::each([&](const auto& field, int index) {
      if (!field.mtl || field.mtl != statement) return;
      SCOPED_TRACE(field.label);
      EXPECT_TRUE((got.materials[0].*field.get)() == (m.*field.get)());
      // Another value of the field changes the statement's lines and no others; light
      // emission is written only as the emissive colour.
      using Value = typename std::decay_t<decltype(field)>::Value;
      // The test has to be a constexpr one: the comparison with is_emitting_light compiles only
      // for fields whose getter returns bool.
      if constexpr (std::is_same_v<Value, bool>)
        if (field.get == &OvGcMaterial::is_emitting_light) return;
      OvGcRGBAMaterial other = m;
      // The shifted index has to give a value other than the one already set. If it gave the same
      // one, no line would change and the check for an empty list would fail.
      sweep::set_distinct(other, field, index + 7);
      std::ostringstream again;
      OvGcMtl_write(again, other);
      const std::vector<std::string> changed = changed_lines(out.str(), again.str());
      EXPECT_FALSE(changed.empty());
      // rfind with position 0 can match only at the start, which makes it a test for the prefix.
      // The blank after the statement keeps a short one such as "d" from matching a longer word.
      for (const std::string& line : changed) EXPECT_EQ(line.rfind(statement + " ", 0), 0u) << line;
    });
  }
}
