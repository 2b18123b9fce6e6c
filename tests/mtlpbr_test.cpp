// Material files with the physically based statements: each statement read into its field,
// written and read back equal, what the format cannot carry named, the colour encodings,
// and the classic files read as before.

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <ovgcmtl.h>
#include <ovgcnotation.h>

#ifdef OVGC_TEST_TINYOBJ
#include <tiny_obj_loader.h>
#endif

#include "ovgctest.h"

namespace {

using P = OvGcPBRMaterial;

// The outcome of one read, so that a test can check materials and diagnostics together. Warnings
// are kept as "line: message" in the order they were reported, which lets a test pin both their
// place and their sequence; errors are only counted.
struct AnyRead {
  std::vector<OvGcAnyMaterial> materials;
  std::vector<std::string> warnings;
  int errors = 0;
};

// Runs the reader over a string and gathers its diagnostics through a callback that writes into r
// while OvGcMtl_read_any is still running. Colours default to LINEAR, so the numbers come through
// unconverted unless a test asks for SRGB.
AnyRead read_any(const std::string& text, OvGcMtlColors colors = OvGcMtlColors::LINEAR) {
  std::istringstream in(text);
  AnyRead r;
  r.materials =
      OvGcMtl_read_any(in,
                       [&r](const OvGcMtlDiagnostic& d) {
                         if (d.kind == OvGcMtlDiagnostic::ERROR)
                           ++r.errors;
                         else
                           r.warnings.push_back(std::to_string(d.line) + ": " + d.message);
                       },
                       {colors});
  return r;
}

// Messages are appended to warnings without clearing it first, and dropped when it is null, so a
// caller that wants only the text passes nothing. No line number is kept here, unlike in read_any,
// so expectations on the writer's warnings start with the message itself.
std::string write_any(const OvGcAnyMaterial& m, std::vector<std::string>* warnings = nullptr,
                      OvGcMtlColors colors = OvGcMtlColors::LINEAR) {
  std::ostringstream out;
  OvGcMtl_write(out, m,
                [warnings](const OvGcMtlDiagnostic& d) {
                  if (warnings) warnings->push_back(d.message);
                },
                {colors});
  return out.str();
}

/// The one physically based material of `text`, read without a diagnostic.
P read_one(const std::string& text) {
  const AnyRead r = read_any(text);
  EXPECT_EQ(r.errors, 0);
  // The part after << is evaluated only when the check fails, that is, when there is a warning for
  // front() to return.
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
  EXPECT_EQ(r.materials.size(), 1u);
  EXPECT_TRUE(!r.materials.empty() && r.materials[0].pbr());
  // The EXPECT checks do not leave the function, so something must be returned after a failed one.
  // A default material lets the caller run on and report its own failures, where dereferencing a
  // null pbr() would end the run.
  return !r.materials.empty() && r.materials[0].pbr() ? *r.materials[0].pbr() : P();
}

// The radians in a full turn. The file gives anisor in turns while the material holds radians, so
// anisor 0.25 becomes 0.25 × 6.2832 = 1.5708.
constexpr double kTurn = 6.283185307179586;

// One statement each, after "newmtl m\nPr 0.5\n", and the factor it sets.
const struct {
  // May hold two statements joined by a line break, as in the row with both d and Tr. The Pr put
  // before it makes the block physically based; a block of Kd or d alone would be read as a
  // classic material.
  const char* line;
  // The index of a single number in the material. A colour takes consecutive indices, so
  // BASE_COLOR + 2 is blue and BASE_COLOR + 3 is alpha. d sets the alpha directly and Tr sets it
  // as 1 − Tr, so Tr 0.25 gives 0.75.
  std::uint32_t factor;
  // A Ke above 1 is split by its largest component: Ke 4 2 0 gives strength 4 and the factors 1,
  // 0.5 and 0. Ke 0.5 0.25 0 needs no strength and leaves the extension off.
  double want;
  int extension;  // switched on by the statement, or -1
} kNumbers[] = {
    {"Pr 0.25", P::ROUGHNESS, 0.25, -1},
    {"Pm 1", P::METALLIC, 1.0, -1},
    {"Kd 0.1 0.2 0.3", P::BASE_COLOR + 2, 0.3, -1},
    {"d 0.4", P::BASE_COLOR + 3, 0.4, -1},
    {"Tr 0.25", P::BASE_COLOR + 3, 0.75, -1},
    {"d 0.5\nTr 0.25", P::BASE_COLOR + 3, 0.5, -1},  // d wins, in either order
    {"Pm 0", P::BASE_COLOR + 1, 1.0, -1},            // no Kd: glTF's white
    {"Ke 0.5 0.25 0", P::EMISSIVE + 1, 0.25, -1},
    {"Ke 4 2 0", P::EMISSIVE_STRENGTH_FACTOR, 4.0, P::EMISSIVE_STRENGTH},
    {"Ke 4 2 0", P::EMISSIVE + 1, 0.5, P::EMISSIVE_STRENGTH},
    {"Ni 1.33", P::IOR_FACTOR, 1.33, P::IOR},
    {"Ps 0.5", P::SHEEN_COLOR + 2, 0.5, P::SHEEN},
    {"Ps 0.1 0.2 0.3", P::SHEEN_COLOR + 1, 0.2, P::SHEEN},
    {"Pc 0.75", P::CLEARCOAT_FACTOR, 0.75, P::CLEARCOAT},
    {"Pcr 0.125", P::CLEARCOAT_ROUGHNESS, 0.125, P::CLEARCOAT},
    {"aniso 0.5", P::ANISOTROPY_STRENGTH, 0.5, P::ANISOTROPY},
    {"anisor 0.25", P::ANISOTROPY_ROTATION, 0.25 * kTurn, P::ANISOTROPY},
};

// One map statement each, and the texture it sets.
const struct {
  // Options stand between the keyword and the file name. The rows carry different ones so that the
  // round trip below covers -bm, -clamp, -o and -s as well.
  const char* line;
  P::Texture texture;
  // The extension that the map alone must switch on, or -1: map_Ps brings in SHEEN without a Ps
  // beside it.
  int extension;
} kMaps[] = {
    {"map_Kd wood.png", P::BASE_COLOR_TEXTURE, -1},
    {"map_Ke glow.png", P::EMISSIVE_TEXTURE, -1},
    {"norm -bm 0.5 n.png", P::NORMAL_TEXTURE, -1},
    {"map_Pr -clamp on r.png", P::ROUGHNESS_TEXTURE, -1},
    {"map_Pm -o 0.5 0.25 -s 2 4 m.png", P::METALLIC_TEXTURE, -1},
    {"map_Ps s.png", P::SHEEN_COLOR_TEXTURE, P::SHEEN},
};

}  // namespace

// Each row gets a block of its own, so the effect of one statement cannot hide that of another.
// The row "Pr 0.25" comes after the leading Pr 0.5 and so also shows that the later of two equal
// statements counts.
TEST(MtlPbr, EachStatementSetsItsField) {
  for (const auto& r : kNumbers) {
    SCOPED_TRACE(r.line);
    const P m = read_one(std::string("newmtl m\nPr 0.5\n") + r.line + "\n");
    EXPECT_NEAR(m.get(r.factor), r.want, 1e-15);
    EXPECT_TRUE(r.extension < 0 || m.has_extension(static_cast<P::Extension>(r.extension)));
    // Clears the bit of the expected extension and wants nothing left, so a statement may not
    // switch on a second one. With -1 nothing is cleared and the whole set must be empty; testing
    // the sign first also avoids a shift by a negative count, which is undefined.
    EXPECT_EQ(m.get_extensions() & ~(r.extension >= 0 ? 1u << r.extension : 0u), 0u);
  }
}

// The loop asks only that each row fills its own texture; the option values are checked on a
// separate block below it. That block has neither Pr nor Pm, so its map statements alone must make
// it physically based.
TEST(MtlPbr, MapsAndTheirOptionsSetTheirTexture) {
  for (const auto& r : kMaps) {
    SCOPED_TRACE(r.line);
    const P m = read_one(std::string("newmtl m\nPr 0.5\n") + r.line + "\n");
    const OvGcTextureRef& t = m.texture(r.texture);
    EXPECT_FALSE(t.empty());
    EXPECT_TRUE(r.extension < 0 || m.has_extension(static_cast<P::Extension>(r.extension)));
  }
  const P m = read_one(
      "newmtl m\nnorm -bm 0.5 n.png\nmap_Pr -clamp on r.png\n"
      "map_Pm -o 0.5 0.25 -s 2 4 m.png\n");
  EXPECT_EQ(m.texture(P::NORMAL_TEXTURE).uri, "n.png");
  EXPECT_EQ(m.texture(P::NORMAL_TEXTURE).scale, 0.5);
  // A single "-clamp on" applies to both directions, so both wrap fields must change together.
  EXPECT_EQ(m.texture(P::ROUGHNESS_TEXTURE).wrap_s, 33071);
  EXPECT_EQ(m.texture(P::ROUGHNESS_TEXTURE).wrap_t, 33071);
  const OvGcTextureRef& metal = m.texture(P::METALLIC_TEXTURE);
  EXPECT_TRUE(metal.has_transform);
  EXPECT_EQ(metal.offset[0], 0.5);
  EXPECT_EQ(metal.offset[1], 0.25);
  EXPECT_EQ(metal.transform_scale[0], 2.0);
  EXPECT_EQ(metal.transform_scale[1], 4.0);
}

// Every statement in one block, and every pair of statement and option: read, written and
// read back equal, with no diagnostic on either side.
TEST(MtlPbr, EveryStatementRoundTrips) {
  // With all rows in one block, statements repeat: Pm 1 is followed by Pm 0, and Ke occurs three
  // times. Repeats have to be taken without a diagnostic, because read_one accepts none.
  std::string block = "newmtl all\n";
  for (const auto& r : kNumbers) block.append(r.line).append("\n");
  for (const auto& r : kMaps) block.append(r.line).append("\n");
  std::vector<std::string> blocks = {block};
  // Pm 0 does here what Pr 0.5 does in the tests above. Roughness is then left unstated in the
  // rows without Pr, so its default has to survive the writing too.
  for (const auto& r : kNumbers)
    blocks.push_back(std::string("newmtl one\nPm 0\n") + r.line + "\n");
  for (const auto& r : kMaps) blocks.push_back(std::string("newmtl one\nPm 0\n") + r.line + "\n");
  for (const std::string& text : blocks) {
    SCOPED_TRACE(text);
    const P first = read_one(text);
    std::vector<std::string> warnings;
    const std::string again = write_any(first, &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const P second = read_one(again);
    // Factors are compared with a tolerance because some are computed on the way, such as the
    // turns and radians of anisor. The alpha mode and the textures are compared exactly below.
    EXPECT_TRUE(second.is_equal_to(first, 1e-12)) << again;
    EXPECT_EQ(second.get_alpha_mode(), first.get_alpha_mode());
    // Runs over all textures of the model and not just those in kMaps, so that one filled by
    // mistake is noticed as well.
    for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t)
      EXPECT_EQ(second.texture(static_cast<P::Texture>(t)),
                first.texture(static_cast<P::Texture>(t)));
  }
}

// Pins the exact text: the order of the statements, the number format and the blank line that ends
// a block. Zeros are written too: Ke 0 0 0 stands although no emission was set, and switching on
// CLEARCOAT alone gives Pc 0 and Pcr 0, from which a reader can switch the extension on again.
TEST(MtlPbr, WrittenBlockIsAsExpected) {
  P m;
  m.set_name("gold");
  m.set(P::BASE_COLOR, 1.0);
  m.set(P::METALLIC, 1.0);
  m.set(P::ROUGHNESS, 0.25);
  m.set(P::BASE_COLOR + 3, 0.5);
  m.set_alpha_mode(P::BLEND);
  m.set_extension(P::CLEARCOAT, true);
  OvGcTextureRef normal;
  normal.uri = "n.png";
  normal.scale = 2.0;
  m.set_texture(P::NORMAL_TEXTURE, normal);
  EXPECT_EQ(write_any(m),
            "newmtl gold\nKd 1 1 1\nd 0.5\nKe 0 0 0\nPr 0.25\nPm 1\nPc 0\nPcr 0\n"
            "norm -bm 2 n.png\n\n");
}

// What the file cannot carry is named by glTF's name for it.
TEST(MtlPbr, WriterNamesWhatTheFileCannotCarry) {
  // Each row changes a fresh material and must cause exactly one warning. A factor set while its
  // extension is off is named by the factor: the ior row leaves IOR off, whereas Ni 1.33, which
  // switches it on, makes the round trip silently.
  const struct {
    const char* what;
    void (*change)(P&);
  } rows[] = {
      {"KHR_materials_transmission is not written",
       [](P& m) { m.set_extension(P::TRANSMISSION, true); }},
      {"the transmissionFactor is not written", [](P& m) { m.set(P::TRANSMISSION_FACTOR, 0.5); }},
      {"the ior is not written", [](P& m) { m.set(P::IOR_FACTOR, 1.33); }},
      {"the alphaCutoff is not written", [](P& m) { m.set(P::ALPHA_CUTOFF, 0.25); }},
      {"the occlusionTexture is not written",
       [](P& m) {
         OvGcTextureRef t;
         t.uri = "ao.png";
         m.set_texture(P::OCCLUSION_TEXTURE, t);
       }},
      {"the rotation of the normalTexture is not written",
       [](P& m) {
         OvGcTextureRef t;
         t.uri = "n.png";
         t.has_transform = true;
         t.rotation = 1.0;
         m.set_texture(P::NORMAL_TEXTURE, t);
       }},
      {"the texture coordinate set of the baseColorTexture is not written",
       [](P& m) {
         OvGcTextureRef t;
         t.uri = "c.png";
         t.tex_coord = 1;
         m.set_texture(P::BASE_COLOR_TEXTURE, t);
       }},
      {"the alpha mode is written only as d", [](P& m) { m.set_alpha_mode(P::MASK); }},
      {"double-sidedness is not written", [](P& m) { m.set_double_sided(true); }},
      {"KHR_materials_emissive_strength is written into Ke",
       [](P& m) {
         // Ke receives the product, 0.5 × 2 = 1, from which the two numbers cannot be told apart
         // again. The split of Ke 4 2 0 has a largest factor of 1, can be recovered, and is
         // written without a warning in the round trip test.
         m.set(P::EMISSIVE, 0.5);
         m.set(P::EMISSIVE_STRENGTH_FACTOR, 2.0);
         m.set_extension(P::EMISSIVE_STRENGTH, true);
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    P m;
    m.set_name("m");
    r.change(m);
    std::vector<std::string> warnings;
    write_any(m, &warnings);
    ASSERT_EQ(warnings.size(), 1u);
    // Position 0 means that the message starts with this text; what follows it is left open.
    EXPECT_EQ(warnings[0].find(std::string("material 'm': ") + r.what), 0u) << warnings[0];
  }
}

// Without a physically based statement the block has to stay classic. read_any must then agree
// with OvGcMtl_read both in the material and in each warning with its line number.
TEST(MtlPbr, ClassicFilesReadAsBefore) {
  const char* const text =
      "newmtl plain\nKa 0.1 0.1 0.1\nKd 0.5 0.25 0\nKs 1 1 1\nNs 250\nKe 0.5 0 0\nNi 1.5\n"
      "d 0.75\nillum 7\nmap_Kd -o 1 wood.png\nmap_Ke glow.png\nbump -bm 0.5 b.png\n";
  std::istringstream in(text);
  std::vector<std::string> classic_warnings;
  const std::vector<OvGcRGBAMaterial> classic = OvGcMtl_read(in, [&](const OvGcMtlDiagnostic& d) {
    classic_warnings.push_back(std::to_string(d.line) + ": " + d.message);
  });
  const AnyRead any = read_any(text);
  ASSERT_EQ(any.materials.size(), 1u);
  ASSERT_TRUE(any.materials[0].classic());
  EXPECT_EQ(*any.materials[0].classic(), classic[0]);
  EXPECT_EQ(any.warnings, classic_warnings);
}

// Beside the physically based statements, the classic ones the model has no field for are
// skipped by name, in line order, and the options a texture holds are not warned about.
TEST(MtlPbr, ClassicStatementsInAPhysicallyBasedBlockAreNamed) {
  const AnyRead r = read_any("newmtl m\nNs 250\nPr 0.5\nillum 2\nmap_Kd -o 1 -mm 0 1 c.png\n");
  ASSERT_EQ(r.materials.size(), 1u);
  ASSERT_TRUE(r.materials[0].pbr());
  const std::vector<std::string> want = {
      "2: 'Ns' cannot be held by a physically based material, skipped",
      "4: 'illum' cannot be held by a physically based material, skipped",
      "5: option '-mm' of 'map_Kd' cannot be held by a physically based material, skipped"};
  EXPECT_EQ(r.warnings, want);
}

TEST(MtlPbr, ColoursAreLinearUnlessTheFileIsSrgbEncoded) {
  // Each colour starts with 0.5, so that one expected value serves all three in the loop below. Pr
  // is 0.5 as well, to show that the same number stays unconverted when it is not a colour.
  const std::string text = "newmtl m\nPr 0.5\nKd 0.5 0.25 1\nKe 0.5 0 0\nPs 0.5\n";
  const P linear = read_one(text);
  EXPECT_EQ(linear.get(P::BASE_COLOR), 0.5);
  const AnyRead encoded = read_any(text, OvGcMtlColors::SRGB);
  ASSERT_TRUE(encoded.materials.at(0).pbr());
  const P& m = *encoded.materials[0].pbr();
  for (std::uint32_t f : {P::BASE_COLOR, P::EMISSIVE, P::SHEEN_COLOR})
    EXPECT_EQ(m.get(f), OvGc_srgb_to_linear(0.5)) << P::factor_info(f).gltf;
  EXPECT_EQ(m.get(P::BASE_COLOR + 1), OvGc_srgb_to_linear(0.25));
  EXPECT_EQ(m.get(P::ROUGHNESS), 0.5);  // a factor, not a colour
  const std::string again = write_any(m, nullptr, OvGcMtlColors::SRGB);
  // Writing with SRGB undoes the conversion down to the text: 0.5 was held as about 0.214 and must
  // come out as 0.5 without trailing digits. Ps has three equal components and is written as a
  // single number.
  EXPECT_NE(again.find("Kd 0.5 0.25 1\n"), std::string::npos) << again;
  EXPECT_NE(again.find("Ps 0.5\n"), std::string::npos) << again;
  // A classic block in the same way.
  const AnyRead classic = read_any("newmtl c\nKd 0.5 0.5 0.5\n", OvGcMtlColors::SRGB);
  ASSERT_TRUE(classic.materials.at(0).classic());
  EXPECT_EQ(classic.materials[0].classic()->get_diffuse_color_rgba().r(), OvGc_srgb_to_linear(0.5));
  EXPECT_NE(write_any(classic.materials[0], nullptr, OvGcMtlColors::SRGB).find("Kd 0.5 0.5 0.5\n"),
            std::string::npos);
}

// Open3D's hand-written file: the separate roughness and metallic maps and a normal map.
TEST(MtlPbr, RealFileReadsAsPhysicallyBased) {
  // Binary mode hands the line ends to the reader unchanged. If the file cannot be opened the text
  // stays empty, and the ASSERT on the number of materials stops the test before it indexes them.
  std::ifstream in(std::string(OVGC_TEST_DATA) + "/mtl/monkey.mtl", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const AnyRead r = read_any(text.str());
  ASSERT_EQ(r.materials.size(), 1u);
  ASSERT_TRUE(r.materials[0].pbr());
  const P& m = *r.materials[0].pbr();
  const struct {
    P::Texture texture;
    const char* uri;
  } rows[] = {{P::BASE_COLOR_TEXTURE, "albedo.png"},
              {P::ROUGHNESS_TEXTURE, "roughness.png"},
              {P::METALLIC_TEXTURE, "metallic.png"},
              {P::NORMAL_TEXTURE, "normal.png"}};
  for (const auto& row : rows) EXPECT_EQ(m.texture(row.texture).uri, row.uri);
  EXPECT_EQ(m.get(P::BASE_COLOR), 1.0);
  EXPECT_EQ(r.warnings,
            std::vector<std::string>{"10: 'map_Ka' cannot be held by the material, skipped"});
}

#ifdef OVGC_TEST_TINYOBJ
// tinyobjloader, which documents the statements, reads the written block as this reader does.
TEST(MtlPbr, TinyobjloaderReadsTheWrittenStatements) {
  // The Ps with three numbers is left out because material_t has a single sheen value. The
  // remaining Ps 0.5 is grey, so its first component can stand for the colour in the comparison.
  std::string block = "newmtl all\n";
  for (const auto& r : kNumbers)
    if (std::string(r.line) != "Ps 0.1 0.2 0.3" && std::string(r.line) != "Tr 0.25")
      block.append(r.line).append("\n");
  for (const auto& r : kMaps) block.append(r.line).append("\n");
  const P m = read_one(block);
  // tinyobjloader gets the writer's text and not the block above, so each value has passed through
  // this reader and this writer before it is compared.
  std::istringstream in(write_any(m));
  std::map<std::string, int> names;
  std::vector<tinyobj::material_t> read;
  std::string warning, error;
  tinyobj::LoadMtl(&names, &read, &in, &warning, &error);
  ASSERT_EQ(read.size(), 1u);
  const tinyobj::material_t& t = read[0];
  const double bound = 1e-6;  // its single precision
  EXPECT_NEAR(t.roughness, m.get(P::ROUGHNESS), bound);
  EXPECT_NEAR(t.metallic, m.get(P::METALLIC), bound);
  EXPECT_NEAR(t.sheen, m.get(P::SHEEN_COLOR), bound);
  EXPECT_NEAR(t.clearcoat_thickness, m.get(P::CLEARCOAT_FACTOR), bound);
  EXPECT_NEAR(t.clearcoat_roughness, m.get(P::CLEARCOAT_ROUGHNESS), bound);
  EXPECT_NEAR(t.anisotropy, m.get(P::ANISOTROPY_STRENGTH), bound);
  // tinyobjloader keeps the rotation in turns as written, so it is scaled to the radians of the
  // material.
  EXPECT_NEAR(t.anisotropy_rotation * kTurn, m.get(P::ANISOTROPY_ROTATION), bound);
  EXPECT_NEAR(t.ior, m.get(P::IOR_FACTOR), bound);
  EXPECT_NEAR(t.dissolve, m.get(P::BASE_COLOR + 3), bound);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(t.diffuse[k], m.get(P::BASE_COLOR + k), bound);
    // Multiplying undoes the split of Ke: the factors 1, 0.5 and 0 with strength 4 give back the
    // emission 4, 2, 0.
    EXPECT_NEAR(t.emission[k], m.get(P::EMISSIVE + k) * m.get(P::EMISSIVE_STRENGTH_FACTOR), bound);
  }
  EXPECT_EQ(t.diffuse_texname, "wood.png");
  EXPECT_EQ(t.emissive_texname, "glow.png");
  EXPECT_EQ(t.normal_texname, "n.png");
  EXPECT_NEAR(t.normal_texopt.bump_multiplier, 0.5, bound);
  EXPECT_EQ(t.roughness_texname, "r.png");
  EXPECT_TRUE(t.roughness_texopt.clamp);
  EXPECT_EQ(t.metallic_texname, "m.png");
  EXPECT_NEAR(t.metallic_texopt.origin_offset[1], 0.25, bound);
  EXPECT_NEAR(t.metallic_texopt.scale[0], 2.0, bound);
  EXPECT_EQ(t.sheen_texname, "s.png");
}
#endif
