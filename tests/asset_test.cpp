// Materials of real asset files written by other tools, from Debian's assimp-testmodels,
// checked against readings that do not go through the code under test: the glTF JSON
// itself, the project's own MTL reader for OBJ files, and values read by hand. Then the
// isolated read: its answer's stream, a stand-in importer that crashes, hangs or lies, and
// the program's exit statuses.

#include <ovgcasset.h>
#include <ovgcmtl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ovgcassetimpl.h"
#include "ovgcgltftest.h"

namespace {

// The folder comes in as a compile-time macro, and the names in the two lists below are relative
// to it. A test that reads from here asks have_models() first, so the suite still runs where the
// package is not installed.
const std::string kModels = OVGC_ASSET_MODELS;

// The files these tests rely on, under the package's models folder.
const char* const kGltf[] = {
    "glTF2/BoxTextured-glTF/BoxTextured.gltf",  // a base-colour texture, metallic 0
    "glTF2/ClearCoat-glTF/ClearCoatTest.gltf",  // 19 materials: alpha modes, emission, normals
    "glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf",
    "glTF2/BoxTexcoords-glTF/boxTexcoords.gltf",  // double sided, textures it cannot hold
};
// ObjMaterialsAgreeWithTheMtlReader needs each of these to name a material library that can be
// opened beside it, and to share at least one material name with it. A file without that makes the
// test fail, not skip.
const char* const kObj[] = {"OBJ/spider.obj", "OBJ/box_mat_with_spaces.obj", "OBJ/regr01.obj",
                            "OBJ/cube_usemtl.obj", "OBJ/space_in_material_name.obj"};

// What one read gave, gathered in one value. The lists any and materials run in parallel:
// materials[i] is the classic view of any[i].
struct Read {
  bool ok = false;
  std::vector<OvGcAnyMaterial> any;
  std::vector<OvGcRGBAMaterial> materials;  ///< their classic views
  std::vector<OvGcAssetImage> images;
  std::vector<OvGcAssetDiagnostic> diagnostics;
};

// Both ways of reading go through here, so a test can loop over isolated and expect the same
// answer. The limits matter only to the isolated read. The lists are filled even when the read
// fails, which lets expect_error check that a failed read leaves no materials behind.
Read read(const std::string& path, bool isolated = false, const OvGcImportLimits& limits = {},
          const OvGcAssetOptions& options = {}) {
  Read r;
  const OvGcAssetReport report = [&r](const OvGcAssetDiagnostic& d) { r.diagnostics.push_back(d); };
  OvGcAssetContents asset;
  r.ok = isolated ? OvGcAsset_read_isolated(path, asset, report, limits, options)
                  : OvGcAsset_read(path, asset, report, options);
  // The views have to be taken before the next line moves the materials out of asset; after the
  // move there would be nothing to walk over.
  for (const OvGcAnyMaterial& m : asset.materials) r.materials.push_back(m.as_classic());
  r.any = std::move(asset.materials);
  r.images = std::move(asset.images);
  return r;
}

/// A file of the test's own, named after the test, the process and a count.
std::string temp_file(const std::string& suffix, const std::string& content) {
  // The count keeps apart several files made by one test, and the process id keeps apart test
  // processes that run at the same time.
  static int count = 0;
  const std::string path = ::testing::TempDir() + "ovgc_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                           std::to_string(getpid()) + "_" + std::to_string(++count) + suffix;
  // The stream is a temporary, destroyed at the end of this statement, so the content is flushed
  // and the file closed before the path is handed out. Writing a std::string in binary mode also
  // keeps NUL bytes and line ends as they are, which the encoded answers rely on.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

/// Expects one error for the file and nothing read.
void expect_error(const Read& got, OvGcAssetDiagnostic::Cause cause, const std::string& start) {
  EXPECT_FALSE(got.ok);
  EXPECT_TRUE(got.materials.empty());
  // A failed ASSERT leaves only this function, not the test that called it. A caller that goes on
  // to index the diagnostics has to check their number again.
  ASSERT_EQ(got.diagnostics.size(), 1u);
  const OvGcAssetDiagnostic& d = got.diagnostics[0];
  EXPECT_EQ(d.kind, OvGcAssetDiagnostic::ERROR);
  EXPECT_EQ(d.cause, cause);
  // The index -1 marks an error about the file as a whole and not about one of its materials.
  EXPECT_EQ(d.material, -1);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. Callers may leave out the end of a message.
  EXPECT_EQ(d.message.rfind(start, 0), 0u) << d.message;
}

/// Sets OVGC_IMPORTER for the life of the object.
class Importer {
 public:
  // The environment belongs to the whole process, so every isolated read made while the object
  // lives uses this program. A test that wants the real importer has to read before it creates
  // one, as HostileFilesAreRefused does.
  explicit Importer(const char* program) { setenv("OVGC_IMPORTER", program, 1); }
  ~Importer() { unsetenv("OVGC_IMPORTER"); }
};

bool have_models() { return std::filesystem::is_directory(kModels); }

/// Near within what single precision keeps of a number.
void expect_near(double got, double want, const std::string& what) {
  // The tolerance is absolute up to 1 and relative above it: 0.3 may be off by 0.000001, and
  // 62.8694 by about 0.000063.
  EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << what;
}

// The wanted channels are clamped because a factor in a file may lie outside 0 to 1, while the
// colour is expected to stay within it. Alpha must be exactly 1: how see-through a material is
// gets checked through get_transparency() instead.
void expect_rgb(const OvGcRGBAColor& c, double r, double g, double b, const std::string& what) {
  expect_near(c.r(), std::clamp(r, 0.0, 1.0), what + " r");
  expect_near(c.g(), std::clamp(g, 0.0, 1.0), what + " g");
  expect_near(c.b(), std::clamp(b, 0.0, 1.0), what + " b");
  EXPECT_EQ(c.a(), 1.0) << what;
}

}  // namespace

// The expected values are worked out again here from the JSON, with the glTF defaults for absent
// keys, so a material that leaves a key out is checked as strictly as one that gives it.
TEST(Assets, GltfMaterialsFollowTheirJson) {
  if (!have_models()) GTEST_SKIP() << "assimp-testmodels is not installed";
  for (const char* name : kGltf) {
    SCOPED_TRACE(name);
    const std::string path = kModels + "/" + name;
    const Read got = read(path);
    ASSERT_TRUE(got.ok);
    std::ifstream in(path);
    const nlohmann::json doc = nlohmann::json::parse(in);
    // The document is const, and operator[] on a const JSON object requires the key to exist.
    // Every file in kGltf must therefore have a materials array; optional keys below go through
    // value() or contains().
    const nlohmann::json& materials = doc["materials"];
    ASSERT_GE(got.materials.size(), materials.size());  // Assimp may add its default one
    const std::string file = std::filesystem::path(path).filename();
    for (std::size_t i = 0; i < materials.size(); ++i) {
      const nlohmann::json& j = materials[i];
      // Materials are paired by index, so the reader has to keep the order of the file. Anything
      // it adds must come after the file's own materials, and is not looked at here.
      const OvGcRGBAMaterial& m = got.materials[i];
      const std::string who = std::to_string(i) + " " + j.value("name", "");
      SCOPED_TRACE(who);
      // An unnamed material gets a made-up name; SpecularGlossinessAndUnnamedMaterials and
      // DerivedNamesAvoidTheFilesOwn check those.
      if (j.contains("name")) {
        EXPECT_EQ(m.get_name(), j["name"].get<std::string>());
      }
      // An absent block becomes an empty object, so the lookups that follow fall back one by one
      // to a white base colour, metallic 1 and roughness 1.
      const nlohmann::json pbr = j.value("pbrMetallicRoughness", nlohmann::json::object());
      const std::vector<double> base =
          pbr.value("baseColorFactor", std::vector<double>{1, 1, 1, 1});
      const double metal = pbr.value("metallicFactor", 1.0),
                   rough = pbr.value("roughnessFactor", 1.0);
      // The metallic factor moves the base colour from diffuse to specular, and what is not metal
      // reflects 0.04. A base channel of 0.8 with metallic 0.25 gives diffuse 0.8 * 0.75 = 0.6 and
      // specular 0.04 * 0.75 + 0.8 * 0.25 = 0.23.
      expect_rgb(m.get_diffuse_color_rgba(), base[0] * (1 - metal), base[1] * (1 - metal),
                 base[2] * (1 - metal), "diffuse");
      expect_rgb(m.get_specular_color_rgba(), 0.04 * (1 - metal) + base[0] * metal,
                 0.04 * (1 - metal) + base[1] * metal, 0.04 * (1 - metal) + base[2] * metal,
                 "specular");
      // Roughness is squared first, then turned into a specular exponent of 2 / alpha² - 2.
      // Roughness 1 gives 0 and 0.5 gives 2 / 0.0625 - 2 = 30, while 0.25 gives 510 and is cut to
      // 128. Roughness 0 would divide by zero, so it is taken as 128 directly.
      const double alpha = rough * rough;
      expect_near(m.get_shininess(),
                  alpha > 0 ? std::clamp(2 / (alpha * alpha) - 2, 0.0, 128.0) : 128, "shininess");
      expect_near(m.get_reflection(), metal, "reflection");
      const std::vector<double> emissive = j.value("emissiveFactor", std::vector<double>{0, 0, 0});
      expect_rgb(m.get_emissive_color_rgba(), emissive[0], emissive[1], emissive[2], "emissive");
      // One channel above zero is enough to make the material a light; black emission, which is
      // also the default, does not.
      EXPECT_EQ(m.is_emitting_light(), emissive[0] > 0 || emissive[1] > 0 || emissive[2] > 0);
      const std::string mode = j.value("alphaMode", "OPAQUE");
      // Only BLEND carries alpha over: a base alpha of 0.25 gives 0.75. MASK is all or nothing,
      // and an alpha equal to the cutoff counts as opaque, so 0.5 against the default cutoff of
      // 0.5 gives 0. In the remaining case, OPAQUE, alpha is ignored.
      const double transparency = mode == "BLEND"  ? 1 - base[3]
                                  : mode == "MASK" ? (base[3] < j.value("alphaCutoff", 0.5) ? 1 : 0)
                                                   : 0;
      expect_near(m.get_transparency(), transparency, "transparency");
      // This is expected whatever the JSON says. It matches the 0.04 used for specular above: (0.5
      // / 2.5)² = 0.04 is the reflectance of a surface with index 1.5.
      expect_near(m.get_refraction(), 1.5, "refraction");
      EXPECT_EQ(m.is_texture_enabled(), pbr.contains("baseColorTexture"));
      if (pbr.contains("baseColorTexture")) {
        EXPECT_EQ(m.get_texture_filename(),
                  ovgc::test::texture_name(doc, pbr["baseColorTexture"], file));
      }
      EXPECT_EQ(m.is_bumpmap_enabled(), j.contains("normalTexture"));
      if (j.contains("normalTexture")) {
        EXPECT_EQ(m.get_bumpmap_filename(),
                  ovgc::test::texture_name(doc, j["normalTexture"], file));
        // The scale of a normal map is optional and counts as 1 when absent.
        expect_near(m.get_bump_intensity(), j["normalTexture"].value("scale", 1.0), "bump");
      }
    }
  }
}

TEST(Assets, ObjMaterialsAgreeWithTheMtlReader) {
  if (!have_models()) GTEST_SKIP() << "assimp-testmodels is not installed";
  for (const char* name : kObj) {
    SCOPED_TRACE(name);
    const std::string path = kModels + "/" + name;
    const Read got = read(path);
    ASSERT_TRUE(got.ok);
    // The library the OBJ file names, read by the MTL reader, with the statements of each
    // material, so that only what both read is compared.
    std::ifstream obj(path);
    std::string line, library;
    // The prefix is seven characters long, so substr(7) leaves just the file name. If there are
    // several such lines the last one counts.
    while (std::getline(obj, line))
      if (line.rfind("mtllib ", 0) == 0) library = line.substr(7);
    // With CRLF line ends getline leaves a carriage return on the name, and the library would not
    // open. The cast is needed because isspace is undefined for negative char values.
    while (!library.empty() && std::isspace(static_cast<unsigned char>(library.back())))
      library.pop_back();
    const std::string mtl_path = std::filesystem::path(path).parent_path() / library;
    std::ifstream mtl(mtl_path, std::ios::binary);
    ASSERT_TRUE(mtl) << mtl_path;
    std::stringstream text;
    // The text is read once and then given to two streams, since the MTL reader uses up its own
    // while the loop below scans the same bytes for statements.
    text << mtl.rdbuf();
    std::istringstream for_reader(text.str());
    const std::vector<OvGcRGBAMaterial> want = OvGcMtl_read(for_reader);
    std::map<std::string, std::set<std::string>> statements;
    std::string current;
    std::istringstream lines(text.str());
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string keyword;
      words >> keyword;
      // Keywords are lower-cased so that Kd and kd both match the table below. Material names keep
      // their case, because they are compared with what the readers return.
      std::transform(keyword.begin(), keyword.end(), keyword.begin(), ::tolower);
      if (keyword == "newmtl") {
        // The rest of the line is the name, spaces included: "newmtl my box" gives "my box".
        // Extracting with >> would stop at "my", and the lookup by name further down would find no
        // statements.
        std::getline(words >> std::ws, current);
        while (!current.empty() && std::isspace(static_cast<unsigned char>(current.back())))
          current.pop_back();
      } else if (!keyword.empty()) {
        // Statements ahead of the first newmtl are filed under the empty name, so they do not
        // count for a named material.
        statements[current].insert(keyword);
      }
    }
    int compared = 0;
    for (const OvGcRGBAMaterial& w : want) {
      const std::string wname(w.get_name().view());
      const auto found =
          std::find_if(got.materials.begin(), got.materials.end(),
                       [&](const OvGcRGBAMaterial& m) { return m.get_name() == wname; });
      if (found == got.materials.end()) continue;  // Assimp keeps only the materials in use
      ++compared;
      SCOPED_TRACE(wname);
      // A name that the scan did not see gets an empty set here, and then no field of that
      // material is compared.
      const std::set<std::string>& has = statements[wname];
      const auto rgb = [](const OvGcRGBAColor& c) {
        return std::vector<double>{c.r(), c.g(), c.b()};
      };
      // Each row ties a field to the statement that sets it, spelt in lower case like the
      // collected keywords. Transparency hangs on d alone, so a material that states only tr is
      // not compared on it.
      const struct {
        const char* keyword;
        std::vector<double> got, want;
      } fields[] = {
          {"kd", rgb(found->get_diffuse_color_rgba()), rgb(w.get_diffuse_color_rgba())},
          {"ka", rgb(found->get_ambient_color_rgba()), rgb(w.get_ambient_color_rgba())},
          {"ks", rgb(found->get_specular_color_rgba()), rgb(w.get_specular_color_rgba())},
          {"ke", rgb(found->get_emissive_color_rgba()), rgb(w.get_emissive_color_rgba())},
          {"ns", {found->get_shininess()}, {w.get_shininess()}},
          {"d", {found->get_transparency()}, {w.get_transparency()}},
          {"ni", {found->get_refraction()}, {w.get_refraction()}},
      };
      for (const auto& f : fields) {
        // Where the file says nothing, each reader uses its own default. Those need not agree, so
        // they are not compared.
        if (!has.count(f.keyword)) continue;
        for (std::size_t k = 0; k < f.got.size(); ++k) expect_near(f.got[k], f.want[k], f.keyword);
      }
      if (has.count("map_kd")) {  // as found beside the file: backslashes read as slashes
        std::string written(w.get_texture_filename().view());
        std::replace(written.begin(), written.end(), '\\', '/');
        EXPECT_EQ(found->get_texture_filename(), written);
      }
    }
    // Without this, a file for which no name matched would pass with nothing compared.
    EXPECT_GT(compared, 0);
  }
}

TEST(Assets, ValuesReadByHand) {
  if (!have_models()) GTEST_SKIP() << "assimp-testmodels is not installed";
  // Collada/duck.dae, effect blinn3-fx: diffuse from a texture (its factor 1 1 1 1), ambient,
  // specular and emission 0 0 0 1, shininess 0.3 (an exponent), reflectivity 0.5, one sided.
  const Read duck = read(kModels + "/Collada/duck.dae");
  ASSERT_TRUE(duck.ok);
  ASSERT_EQ(duck.materials.size(), 1u);
  const OvGcRGBAMaterial& blinn = duck.materials[0];
  EXPECT_EQ(blinn.get_name(), "blinn3");
  expect_rgb(blinn.get_diffuse_color_rgba(), 1, 1, 1, "diffuse");
  expect_rgb(blinn.get_specular_color_rgba(), 0, 0, 0, "specular");
  expect_near(blinn.get_shininess(), 0.3, "shininess");
  expect_near(blinn.get_reflection(), 0.5, "reflection");
  EXPECT_EQ(blinn.get_texture_filename(), "./duckCM.tga");
  // FBX/box.fbx, Material_50: DiffuseColor 0.992157 0.92549 0.65098, AmbientColor 0.2,
  // SpecularColor 0.0352941, ShininessExponent 62.8694 (an exponent: 62.8694 of 128).
  const Read box = read(kModels + "/FBX/box.fbx");
  ASSERT_TRUE(box.ok);
  ASSERT_EQ(box.materials.size(), 1u);
  EXPECT_EQ(box.materials[0].get_name(), "Material_50");
  expect_rgb(box.materials[0].get_diffuse_color_rgba(), 0.992157, 0.92549, 0.65098, "diffuse");
  expect_rgb(box.materials[0].get_ambient_color_rgba(), 0.2, 0.2, 0.2, "ambient");
  expect_near(box.materials[0].get_shininess(), 62.8694, "shininess");
  // 3DS/fels.3ds, material "Default": diffuse 200 200 200 of 255, shininess 40 % (51.2 of 128).
  const Read fels = read(kModels + "/3DS/fels.3ds");
  ASSERT_TRUE(fels.ok);
  ASSERT_EQ(fels.materials.size(), 1u);
  expect_rgb(fels.materials[0].get_diffuse_color_rgba(), 200 / 255.0, 200 / 255.0, 200 / 255.0,
             "diffuse");
  expect_near(fels.materials[0].get_shininess(), 40 * 1.28, "shininess");
}

TEST(Assets, BadFilesGiveAssimpsMessage) {
  const std::string empty = temp_file(".gltf", "");
  // The vertex has two coordinates instead of three, and the face refers to five vertices where
  // the file has one.
  const std::string junk = temp_file(".obj", "v 1 2\nf 1 2 3 4 5\n");
  const struct {
    std::string path;
    OvGcAssetDiagnostic::Cause cause;
  } rows[] = {{"/nonexistent/model.gltf", OvGcAssetDiagnostic::UNREADABLE},
              {::testing::TempDir(), OvGcAssetDiagnostic::UNREADABLE},  // a directory
              {empty, OvGcAssetDiagnostic::MALFORMED},
              {junk, OvGcAssetDiagnostic::MALFORMED}};
  // The same rows are read in the process and through the importer, so the cause and the text of
  // an error must both survive the trip between processes.
  for (const bool isolated : {false, true}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(r.path + (isolated ? " isolated" : ""));
      const Read got = read(r.path, isolated);
      expect_error(got, r.cause, "cannot read '" + r.path + "': ");
      // Needed although expect_error has checked the number: a failed ASSERT in there does not
      // stop this loop, and the next line would index an empty list.
      ASSERT_FALSE(got.diagnostics.empty());
      // The fixed text is 16 characters, 13 for "cannot read '" and 3 for the quote, colon and
      // space after the path. A longer message therefore has something after them.
      EXPECT_GT(got.diagnostics[0].message.size(), r.path.size() + 16);  // the reason
    }
    // This goes on with the loop instead of skipping the test, so the rows above count on a
    // machine without the models and the temporary files are still removed at the end.
    if (!have_models()) continue;
    for (const char* name : {"invalid/empty.obj", "invalid/empty.3ds", "invalid/malformed.obj"}) {
      SCOPED_TRACE(name);
      expect_error(read(kModels + "/" + name, isolated), OvGcAssetDiagnostic::MALFORMED,
                   "cannot read '");
    }
  }
  std::remove(empty.c_str());
  std::remove(junk.c_str());
}

// A file whose only material is the one Assimp makes up reads as holding none.
TEST(Assets, OnlyAssimpsDefaultMaterialIsAnError) {
  // One triangle and no word about materials, so whatever material comes back was not in the file.
  const std::string stl = temp_file(".stl",
                                    "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                                    "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid t\n");
  for (const bool isolated : {false, true}) {
    SCOPED_TRACE(isolated);
    expect_error(read(stl, isolated), OvGcAssetDiagnostic::MALFORMED,
                 "'" + stl + "' holds no materials (only the default one Assimp adds)");
    if (have_models())
      expect_error(read(kModels + "/AMF/test1.amf", isolated), OvGcAssetDiagnostic::MALFORMED,
                   "'" + kModels + "/AMF/test1.amf' holds no materials");
  }
  std::remove(stl.c_str());
}

// glossiness.gltf: three specular-glossiness materials, the last unnamed, and the unnamed
// metallic-roughness default Assimp adds, which no mesh uses: left out unless all are asked.
TEST(Assets, SpecularGlossinessAndUnnamedMaterials) {
  // This file is among the project's own test data, so the test does not depend on the installed
  // models.
  const std::string path = std::string(OVGC_TEST_DATA) + "/asset/glossiness.gltf";
  // The number in a made-up name is the material's index from 0: unnamed_2 is the third. The last
  // row follows from the metallic formulas with white base colour, metallic 1 and roughness 1:
  // diffuse 1 * (1 - 1) = 0, specular 1, shininess 2 / 1 - 2 = 0.
  const struct {
    const char* name;
    double diffuse[3], specular[3], shininess, transparency;
  } rows[] = {
      {"polished", {0.5, 0.25, 0.125}, {0.75, 0.5, 0.25}, 128, 0},  // glossiness 1
      {"matte", {1, 1, 1}, {1, 1, 1}, 30, 0},          // glossiness 0.5: 2 / 0.5⁴ - 2
      {"unnamed_2", {1, 1, 1}, {1, 1, 1}, 128, 0.75},  // BLEND, diffuse alpha 0.25
      {"unnamed_3", {0, 0, 0}, {1, 1, 1}, 0, 0},       // Assimp's: metallic 1, roughness 1
  };
  for (const bool isolated : {false, true}) {
    SCOPED_TRACE(isolated);
    // Read with the default options, the last row has to be missing; the read below sets the
    // option that asks for all materials and has to give it too.
    ASSERT_EQ(read(path, isolated).materials.size(), std::size(rows) - 1);
    const Read got = read(path, isolated, {}, {true});
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.materials.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const auto& r = rows[i];
      const OvGcRGBAMaterial& m = got.materials[i];
      SCOPED_TRACE(r.name);
      EXPECT_EQ(m.get_name(), r.name);
      expect_rgb(m.get_diffuse_color_rgba(), r.diffuse[0], r.diffuse[1], r.diffuse[2], "diffuse");
      expect_rgb(m.get_specular_color_rgba(), r.specular[0], r.specular[1], r.specular[2],
                 "specular");
      expect_near(m.get_shininess(), r.shininess, "shininess");
      expect_near(m.get_transparency(), r.transparency, "transparency");
    }
    // The diagnostics name each material as the material is named.
    ASSERT_EQ(got.diagnostics.size(), std::size(rows));
    // The index in each diagnostic is used on rows directly, so this test relies on every one of
    // them being about a material. One about the whole file, with index -1, would read outside the
    // table.
    for (const OvGcAssetDiagnostic& d : got.diagnostics)
      EXPECT_EQ(d.name, rows[d.material].name) << d.message;
  }
}

// glossiness.gltf with textures: one named by a Windows path and found beside the file, one
// whose bytes the file holds, in and out of the isolated importer.
TEST(Assets, TexturesAsFoundAndImagesTheFileHolds) {
  // The helper is used only for its unique name: the file it makes is deleted again so that a
  // folder can take its place.
  const std::string folder = temp_file("", "");
  std::remove(folder.c_str());
  ASSERT_TRUE(std::filesystem::create_directories(folder + "/textures"));
  // The content is no image. The test asks only that the name be found, and a texture beside the
  // file must not show up among the images the file holds.
  std::ofstream(folder + "/textures/Wood.png") << "x";
  std::ifstream in(std::string(OVGC_TEST_DATA) + "/asset/glossiness.gltf");
  nlohmann::json doc = nlohmann::json::parse(in);
  // These are the bytes the data URI below must come out as, so the image can be compared byte for
  // byte.
  const std::string held = "\x89PNG\r\n\x1a\n held";  // Assimp keeps the bytes as they are
  doc["images"] = {{{"uri", "D:\\art\\Wood.png"}},
                   {{"uri", "data:image/png;base64,iVBORw0KGgogaGVsZA=="}},
                   {{"uri", "missing\\stone.png"}}};
  doc["textures"] = {{{"source", 0}}, {{"source", 1}}, {{"source", 2}}};
  // Material i uses texture i, which uses image i, so the three expected names below stand in the
  // order of the images.
  for (int i = 0; i < 3; ++i)
    doc["materials"][i]["extensions"]["KHR_materials_pbrSpecularGlossiness"]["diffuseTexture"] = {
        {"index", i}};
  const std::string path = folder + "/scene.gltf";
  std::ofstream(path) << doc.dump();
  const std::string file = "scene.gltf";
  for (const bool isolated : {false, true}) {
    SCOPED_TRACE(isolated);
    const Read got = read(path, isolated);
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.materials.size(), 3u);
    // The folder in the Windows path does not exist here. Its last part is found under textures,
    // and the result is relative to the scene file, with a forward slash.
    EXPECT_EQ(got.materials[0].get_texture_filename(), "textures/Wood.png");
    // The number counts the images held in the file and not the entries of the JSON array: this
    // one has index 1 there and is still #0.
    EXPECT_EQ(got.materials[1].get_texture_filename(), file + "#0");
    EXPECT_EQ(got.materials[2].get_texture_filename(), "missing\\stone.png");  // as written
    ASSERT_EQ(got.images.size(), 1u);
    EXPECT_EQ(got.images[0].name, file + "#0");
    EXPECT_EQ(got.images[0].format, "png");
    EXPECT_EQ(got.images[0].bytes, held);
    // Other diagnostics may be present, so the one about the replaced path is counted; it must
    // come exactly once, not again for another material.
    const auto said = std::count_if(got.diagnostics.begin(), got.diagnostics.end(), [](auto& d) {
      return d.message ==
             "the texture 'D:\\art\\Wood.png' is not where the file names it; "
             "'textures/Wood.png' is taken";
    });
    EXPECT_EQ(said, 1);
  }
  std::filesystem::remove_all(folder);
}

// Images of the test models: compressed ones as the file holds them, uncompressed texels as
// a TGA file (18 bytes of header, four bytes a texel); each named as the materials name it.
TEST(Assets, ImagesOfTheTestModels) {
  if (!have_models()) GTEST_SKIP() << "assimp-testmodels is not installed";
  // The length is given because the text begins with NUL bytes; without it the string would end up
  // empty. Width and height are stored low byte first: f8 04 is 0x04f8 = 1272, and 5a 04 is 0x045a
  // = 1114.
  const std::string tga_1272_by_1114("\0\0\2\0\0\0\0\0\0\0\0\0\xf8\4\x5a\4\x20\x28", 18);
  const struct {
    const char* file;
    const char* name;
    const char* format;
    std::string start;
    // For the TGA the size can be worked out: 1272 * 1114 * 4 = 5668032 bytes of texels and 18 of
    // header make 5668050. The compressed images have no size to derive, so only their first bytes
    // are checked.
    std::size_t size;  // 0: any
  } rows[] = {
      {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", "BoxTextured.glb#0", "png", "\x89PNG", 0},
      {"FBX/embedded_ascii/box_embedded_texture_fragmented.fbx",
       "box_embedded_texture_fragmented.fbx#0", "png", "\x89PNG", 0},
      {"MDL/MDL3 (3DGS A4)/minigun.MDL", "minigun.MDL#0", "tga", tga_1272_by_1114,
       18 + 1272 * 1114 * 4},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    // The read is isolated, so images of several megabytes also pass through the answer stream.
    const Read got = read(kModels + "/" + r.file, true);
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.images.size(), 1u);
    EXPECT_EQ(got.images[0].name, r.name);
    EXPECT_EQ(got.images[0].format, r.format);
    EXPECT_EQ(got.images[0].bytes.substr(0, r.start.size()), r.start);
    if (r.size) {
      EXPECT_EQ(got.images[0].bytes.size(), r.size);
    }
    // Not every texture has a place in the classic material. One that has none must at least be
    // named in a diagnostic, so either place will do.
    const bool named = std::any_of(got.materials.begin(), got.materials.end(),
                                   [&](const OvGcRGBAMaterial& m) {
                                     return m.get_texture_filename() == r.name;
                                   }) ||
                       std::any_of(got.diagnostics.begin(), got.diagnostics.end(),
                                   [&](const OvGcAssetDiagnostic& d) {
                                     return d.message.find(r.name) != std::string::npos;
                                   });
    EXPECT_TRUE(named);  // a map, or a texture the material cannot hold, names it
  }
}

TEST(Assets, DerivedNamesAvoidTheFilesOwn) {
  std::ifstream in(std::string(OVGC_TEST_DATA) + "/asset/glossiness.gltf");
  nlohmann::json doc = nlohmann::json::parse(in);
  // The second material would be called unnamed_1, which the first has taken, and unnamed_1_
  // belongs to the third, so it must become unnamed_1__. The third comes later in the file, so the
  // file's own names must be known before one is derived.
  doc["materials"] =
      nlohmann::json::parse(R"([{"name": "unnamed_1"}, {}, {"name": "unnamed_1_"}])");
  const std::string path = temp_file(".gltf", doc.dump());
  const Read got = read(path, false, {}, {true});
  ASSERT_TRUE(got.ok);
  std::vector<std::string> names;
  for (const OvGcRGBAMaterial& m : got.materials) names.emplace_back(m.get_name().view());
  // A glTF document is read from its JSON, so there is no material Assimp makes up.
  EXPECT_EQ(names, (std::vector<std::string>{"unnamed_1", "unnamed_1__", "unnamed_1_"}));
  std::remove(path.c_str());
}

namespace {

/// A material with a value in every field that no default has, NaN and bytes a line-based
/// stream would trip on included.
OvGcRGBAMaterial unusual_material() {
  OvGcRGBAMaterial m;
  // Length 9 takes the eight characters and the closing NUL of the literal as well, so the name
  // has one NUL inside and one at its end. A conversion through a plain C string would stop after
  // the c.
  m.set_name(OvString(std::string("a b\nc\0d:", 9)));
  m.set_diffuse_color_rgba(OvGcRGBAColor(0.1, std::nan(""), 0.3, 0.4, "d iffuse"));
  m.set_ambient_color_rgba(OvGcRGBAColor(1.0 / 3, 0.5, 0.25, 0.125, ""));
  // 4.9e-324 is the smallest positive double; rounding on the way, or flushing tiny values to
  // zero, would lose it.
  m.set_specular_color_rgba(OvGcRGBAColor(4.9e-324, 0, 1, 1, "\n"));
  m.set_emissive_color_rgba(OvGcRGBAColor(0.7, 0.8, 0.9, 0.0, "e"));
  m.set_emitting_light_state(true);
  m.set_shininess(0.1);
  m.set_transparency(std::nan(""));
  m.set_texture_properties(true, OvString("t.png"),
                           static_cast<OvGcMaterial::texture_mode_type>(-7));
  m.set_bumpmap_properties(true, OvString("b 1.png"), 0.3, 0.7);
  m.set_reflection_properties(0.2, true, OvString("r.hdr"), true);
  m.set_refraction(2.4);
  m.set_backface(7);
  m.set_cast_shadow_state(false);
  m.set_receive_shadow_state(false);
  // The value is above 2147483647, so it would not survive being passed as a signed 32-bit number.
  m.set_special_material_id(4000000000u);
  return m;
}

/// An image whose bytes hold every byte value, line breaks among them.
OvGcAssetImage unusual_image() {
  OvGcAssetImage image{"a b.glb#0", "png", {}};
  // The cast keeps the low eight bits of i, so 512 steps run through all 256 byte values twice.
  for (int i = 0; i < 512; ++i) image.bytes += static_cast<char>(i);
  return image;
}

std::string answer_text(bool with_material) {
  std::string text;
  ovgc::asset::encode(text, {OvGcAssetDiagnostic::WARNING, 0, "a b\nc", "said\n", {}});
  if (with_material) ovgc::asset::encode(text, unusual_material());
  if (with_material) ovgc::asset::encode(text, unusual_image());
  ovgc::asset::encode_end(text, true);
  return text;
}

}  // namespace

TEST(AssetAnswer, CarriesEveryFieldExactly) {
  ovgc::asset::Answer answer;
  ASSERT_TRUE(ovgc::asset::decode(answer_text(true), answer));
  ASSERT_EQ(answer.asset.materials.size(), 1u);
  std::string again, want;
  // The materials are compared in encoded form because NaN is not equal to itself, so comparing
  // the fields would fail on a correct result. A field that encode left out would be missing on
  // both sides, which is why some are also read directly below.
  ovgc::asset::encode(again, answer.asset.materials[0]);
  ovgc::asset::encode(want, unusual_material());
  EXPECT_EQ(again, want);  // every field, bit for bit
  ASSERT_EQ(answer.asset.images.size(), 1u);
  EXPECT_EQ(answer.asset.images[0].name, unusual_image().name);
  EXPECT_EQ(answer.asset.images[0].format, unusual_image().format);
  EXPECT_EQ(answer.asset.images[0].bytes, unusual_image().bytes);
  ASSERT_TRUE(answer.asset.materials[0].classic());
  const OvGcRGBAMaterial& m = *answer.asset.materials[0].classic();
  EXPECT_EQ(m.get_name().view(), std::string_view("a b\nc\0d:", 9));
  EXPECT_TRUE(std::isnan(m.get_diffuse_color_rgba().g()));
  EXPECT_EQ(m.get_specular_color_rgba().r(), 4.9e-324);
  EXPECT_EQ(m.get_ambient_color_rgba().r(), 1.0 / 3);
  EXPECT_EQ(m.get_texture_mode(), -7);
  EXPECT_EQ(m.get_special_material_id(), 4000000000u);
  EXPECT_FALSE(m.is_casting_shadows());
  ASSERT_EQ(answer.diagnostics.size(), 1u);
  EXPECT_EQ(answer.diagnostics[0].name, "a b\nc");
  EXPECT_TRUE(answer.read);
}

TEST(AssetAnswer, RefusesEveryCutAndAnythingAfterTheEnd) {
  const std::string text = answer_text(true);
  // The sizes run from nothing to one byte short of the whole, so a cut that falls exactly between
  // two records has to be refused too.
  for (std::size_t size = 0; size < text.size(); ++size) {
    // A new answer for each attempt, so that nothing left from one decode can affect the next.
    ovgc::asset::Answer answer;
    EXPECT_FALSE(ovgc::asset::decode(std::string_view(text).substr(0, size), answer)) << size;
  }
  // A string is written as its length, a colon and its bytes, so 3:png is "png" and 0: is empty.
  // The rows without a remark have an M with nothing after it, a record letter X that is not
  // known, a 2 where 0 or 1 belongs, and a second space after the E.
  const struct {
    std::string text;
  } rows[] = {{text + "x"},
              {text + "\n"},
              {"E 0\n"},  // not read, and no error
              {"D 1 2 -1 0: 0:\nM\nE 0\n"},
              {"X 1\n"},
              {"I 0: 3:png 1:x\nE 1\n"},                   // an image without a name
              {"I 1:a 0: 1:x\nE 1\n"},                     // without a format
              {"I 1:a 3:p/g 1:x\nE 1\n"},                  // a format that is no extension
              {"I 1:a 9:pngpngpng 1:x\nE 1\n"},            // too long for one
              {"D 1 2 -1 0: 0:\nI 1:a 3:png 1:x\nE 0\n"},  // an image of a file not read
              {"E 2\n"},
              {"E  1\n"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    ovgc::asset::Answer answer;
    EXPECT_FALSE(ovgc::asset::decode(r.text, answer));
  }
}

// The stand-in importer: each way an importer can fail is the file's error, and no child
// is left behind.
TEST(AssetIsolated, ImporterFailuresBecomeTheFilesError) {
  const Importer stand_in(OVGC_STAND_IN);
  // Losing the last three bytes is enough for a refusal. The diagnostic, material and image before
  // them are whole, yet none may reach the caller, as expect_error demands.
  const std::string truncated = answer_text(true);
  const struct {
    std::string content;
    OvGcImportLimits limits;
    OvGcAssetDiagnostic::Cause cause;
    std::string message;
  } rows[] = {
      {"crash",
       {},
       OvGcAssetDiagnostic::IMPORTER_FAILED,
       "the importer failed on this file: killed by signal 11"},
      {"abort",
       {},
       OvGcAssetDiagnostic::IMPORTER_FAILED,
       "the importer failed on this file: killed by signal 6"},
      {"hang",
       {0.25, 0},
       OvGcAssetDiagnostic::IMPORTER_FAILED,
       "the importer took more than 0.25 s"},
      {"allocate",
       {0, 64},
       OvGcAssetDiagnostic::IMPORTER_FAILED,
       "the importer needed more than 64 MB"},
      {"flood",
       {},
       OvGcAssetDiagnostic::IMPORTER_FAILED,
       "the importer failed on this file: its answer is longer than"},
      {"exit",
       {},
       OvGcAssetDiagnostic::IMPORTER_FAILED,
       "the importer failed on this file: exit status 3"},
      {"echo\n" + truncated.substr(0, truncated.size() - 3),
       {},
       OvGcAssetDiagnostic::IMPORTER_FAILED,
       "the importer failed on this file: its answer is cut short or garbled"},
      {"echo\n\x01\x80garbage\n",
       {},
       OvGcAssetDiagnostic::IMPORTER_FAILED,
       "the importer failed on this file: its answer is cut short or garbled"},
      {"silent",
       {},
       OvGcAssetDiagnostic::IMPORTER_FAILED,
       "the importer failed on this file: its answer is cut short or garbled"},
  };
  for (const auto& r : rows) {
    // Only the start of the content goes into the trace, since some rows hold a binary answer.
    SCOPED_TRACE(r.content.substr(0, 8));
    // Where memory cannot be limited, as in a sanitizer build, a row that names a memory limit
    // cannot give its message and is passed over.
    if (r.limits.megabytes != 0 && !OvGcAsset_limits_memory()) continue;
    const std::string path = temp_file(".x", r.content);
    expect_error(read(path, true, r.limits), r.cause, r.message);
    std::remove(path.c_str());
  }
  // With WNOHANG this returns 0 if a child is still running and a process id if one has ended
  // without being waited for. Only -1 together with ECHILD means that there are no children at
  // all.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // every child reaped
  EXPECT_EQ(errno, ECHILD);
}

TEST(AssetIsolated, AnswerPassesToTheCaller) {
  const Importer stand_in(OVGC_STAND_IN);
  const std::string path = temp_file(".x", "echo\n" + answer_text(true));
  const Read got = read(path, true);
  EXPECT_TRUE(got.ok);
  ASSERT_EQ(got.materials.size(), 1u);
  std::string again, want;
  ovgc::asset::encode(again, got.any[0]);
  ovgc::asset::encode(want, unusual_material());
  EXPECT_EQ(again, want);
  ASSERT_EQ(got.diagnostics.size(), 1u);
  // The line break at the end of the message has to survive, which shows that line ends do not
  // delimit the text in the stream.
  EXPECT_EQ(got.diagnostics[0].message, "said\n");
  std::remove(path.c_str());
}

// Real files that Assimp itself cannot survive, read through the real importer.
TEST(AssetIsolated, HostileFilesAreRefused) {
  // Assimp reads this truncated PLY header for ever.
  expect_error(read(std::string(OVGC_TEST_DATA) + "/asset/truncated.ply", true, {0.5, 0}),
               OvGcAssetDiagnostic::IMPORTER_FAILED, "the importer took more than 0.5 s");
  // A weight index of this cube (66 for 6) sends Assimp's MD5 reader out of bounds; under
  // a sanitizer the importer reports it and exits.
  expect_error(read(std::string(OVGC_TEST_DATA) + "/asset/mutated.md5mesh", true),
               OvGcAssetDiagnostic::IMPORTER_FAILED,
               OvGcAsset_limits_memory() ? "the importer failed on this file: killed by signal 11"
                                         : "the importer failed on this file: ");
  // A plain return, not a skip: the checks above have already run and should count as a pass.
  if (!have_models()) return;
  if (!OvGcAsset_limits_memory()) GTEST_SKIP() << "no memory limit under a sanitizer";
  // Left to itself Assimp takes 15.8 GB for these 309 bytes.
  expect_error(read(kModels + "/invalid/OutOfMemory.off", true),
               OvGcAssetDiagnostic::IMPORTER_FAILED, "the importer needed more than 1040 MB");
  // The reader in the process, where Assimp catches the allocation failure itself.
  const Importer stand_in(OVGC_STAND_IN);
  const std::string path = temp_file(".x", "read\n" + kModels + "/invalid/OutOfMemory.off\n");
  // The cause differs from the read before: here the process lives on and reports the failed
  // allocation itself, so it is not a failure of the importer.
  expect_error(read(path, true, {0, 256}), OvGcAssetDiagnostic::OUT_OF_MEMORY, "out of memory");
  std::remove(path.c_str());
}

namespace {

// How one run of the program ended: its exit status, or -1 if it did not exit by itself, and what
// it wrote to standard error.
struct Outcome {
  int status;
  std::string err;
};

/// Runs the program in a shell, after `prefix` there, with `importer` as the importer.
Outcome run_tool(const std::string& arguments, const char* importer = nullptr,
                 const std::string& prefix = "") {
  const std::string err = temp_file(".err", "");
  // The prefix runs in the same shell, so a ulimit there also binds the program and the importer
  // it starts. Paths stand in single quotes, which lets them hold spaces but not a single quote.
  // The output is thrown away; only the errors are kept.
  const std::string command = prefix +
                              (importer ? std::string("OVGC_IMPORTER='") + importer + "' " : "") +
                              "'" + OVGC_TOOL + "' " + arguments + " >/dev/null 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(err.c_str());
  // std::system gives a wait status and not the exit status, so it has to be unpacked. A program
  // killed by a signal gives -1, which matches no expected status.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

}  // namespace

TEST(AssetIsolated, TheProgramMapsCausesToStatuses) {
  const std::string crash = temp_file(".x", "crash"), hang = temp_file(".x", "hang"),
                    allocate = temp_file(".x", "allocate");
  // The error text is compared whole, so nothing else may be printed. With --diff the first file's
  // failure is the only one reported, though the second would fail too. A bad option value is
  // reported alone as well, without the crash its file would cause.
  const struct {
    std::string arguments;
    int status;
    std::string says;
  } rows[] = {
      {"materials '" + crash + "'", 2,
       "ovgc: " + crash + ": error: the importer failed on this file: killed by signal 11\n"},
      {"materials --mtl --import-seconds 0.25 '" + hang + "'", 2,
       "ovgc: " + hang + ": error: the importer took more than 0.25 s\n"},
      {"materials --import-megabytes 64 '" + allocate + "'", 2,
       "ovgc: " + allocate + ": error: the importer needed more than 64 MB\n"},
      {"materials --diff '" + crash + "' '" + hang + "'", 2,
       "ovgc: " + crash + ": error: the importer failed on this file: killed by signal 11\n"},
      {"materials /nonexistent.gltf", 3,
       "ovgc: cannot read '/nonexistent.gltf': No such file or directory\n"},
      {"materials --import-seconds 0 '" + crash + "'", 2,
       "ovgc: --import-seconds: '0' is not a number of seconds above 0\n"},
      {"materials --import-megabytes 1.5 '" + crash + "'", 2,
       "ovgc: --import-megabytes: '1.5' is not a whole number of MiB above 0\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.arguments);
    // Rows are picked by the text of their message. The leading space and the exact letters
    // matter: " MB" does not match the row that says " MiB", which needs no memory limit and still
    // runs.
    if (r.says.find(" MB") != std::string::npos && !OvGcAsset_limits_memory()) continue;
    const Outcome got = run_tool(r.arguments, OVGC_STAND_IN);
    EXPECT_EQ(got.status, r.status);
    EXPECT_EQ(got.err, r.says);
  }
  if (OvGcAsset_limits_memory()) {  // the caller's own limit bounds the importer's
    // The shell's limit is given in units of 1024 bytes, so 614400 is 600 MB. It is lower than the
    // 5000 asked for, and the message must name the lower one.
    const Outcome got = run_tool("materials --import-megabytes 5000 '" + allocate + "'",
                                 OVGC_STAND_IN, "ulimit -v 614400; ");
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err, "ovgc: " + allocate + ": error: the importer needed more than 600 MB\n");
  }
  if (have_models() && OvGcAsset_limits_memory()) {
    // No importer is given, so the program uses its own. The amount in the message is left open,
    // as no limit is set here.
    const Outcome got = run_tool("materials '" + kModels + "/invalid/OutOfMemory.off'");
    EXPECT_EQ(got.status, 2);
    EXPECT_NE(got.err.find("error: the importer needed more than"), std::string::npos) << got.err;
  }
  // The rows and the check after them share these files, so they are removed only once all the
  // runs are done.
  for (const std::string& path : {crash, hang, allocate}) std::remove(path.c_str());
}
