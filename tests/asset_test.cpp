// Materials of real asset files written by other tools, from Debian's assimp-testmodels,
// checked against readings that do not go through the code under test: the glTF JSON
// itself, the project's own MTL reader for OBJ files, and values read by hand.

#include <ovgcasset.h>
#include <ovgcmtl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

const std::string kModels = OVGC_ASSET_MODELS;

// The files these tests rely on, under the package's models folder.
const char* const kGltf[] = {
    "glTF2/BoxTextured-glTF/BoxTextured.gltf",  // a base-colour texture, metallic 0
    "glTF2/ClearCoat-glTF/ClearCoatTest.gltf",  // 19 materials: alpha modes, emission, normals
    "glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf",
    "glTF2/BoxTexcoords-glTF/boxTexcoords.gltf",  // double sided, textures it cannot hold
};
const char* const kObj[] = {"OBJ/spider.obj", "OBJ/box_mat_with_spaces.obj", "OBJ/regr01.obj",
                            "OBJ/cube_usemtl.obj", "OBJ/space_in_material_name.obj"};

struct Read {
  bool ok = false;
  std::vector<OvGcRGBAMaterial> materials;
  std::vector<OvGcAssetDiagnostic> diagnostics;
};

Read read(const std::string& path) {
  Read r;
  r.ok = OvGcAsset_read(path, r.materials,
                        [&r](const OvGcAssetDiagnostic& d) { r.diagnostics.push_back(d); });
  return r;
}

bool have_models() { return std::filesystem::is_directory(kModels); }

/// Near within what single precision keeps of a number.
void expect_near(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << what;
}

void expect_rgb(const OvGcRGBAColor& c, double r, double g, double b, const std::string& what) {
  expect_near(c.r(), std::clamp(r, 0.0, 1.0), what + " r");
  expect_near(c.g(), std::clamp(g, 0.0, 1.0), what + " g");
  expect_near(c.b(), std::clamp(b, 0.0, 1.0), what + " b");
  EXPECT_EQ(c.a(), 1.0) << what;
}

/// The file name glTF gives a texture: its image's uri, or for an image inside the file,
/// the file's name, '#' and the image's index among the embedded ones.
std::string texture_name(const nlohmann::json& doc, const nlohmann::json& ref,
                         const std::string& file) {
  const nlohmann::json& image =
      doc["images"][doc["textures"][ref["index"].get<int>()]["source"].get<int>()];
  if (image.contains("uri") && image["uri"].get<std::string>().rfind("data:", 0) != 0)
    return image["uri"];
  int embedded = 0;
  for (const auto& other : doc["images"]) {
    if (&other == &image) break;
    embedded += !other.contains("uri") || other["uri"].get<std::string>().rfind("data:", 0) == 0;
  }
  return file + "#" + std::to_string(embedded);
}

}  // namespace

TEST(Assets, GltfMaterialsFollowTheirJson) {
  if (!have_models()) GTEST_SKIP() << "assimp-testmodels is not installed";
  for (const char* name : kGltf) {
    SCOPED_TRACE(name);
    const std::string path = kModels + "/" + name;
    const Read got = read(path);
    ASSERT_TRUE(got.ok);
    std::ifstream in(path);
    const nlohmann::json doc = nlohmann::json::parse(in);
    const nlohmann::json& materials = doc["materials"];
    ASSERT_GE(got.materials.size(), materials.size());  // Assimp may add its default one
    const std::string file = std::filesystem::path(path).filename();
    for (std::size_t i = 0; i < materials.size(); ++i) {
      const nlohmann::json& j = materials[i];
      const OvGcRGBAMaterial& m = got.materials[i];
      const std::string who = std::to_string(i) + " " + j.value("name", "");
      SCOPED_TRACE(who);
      if (j.contains("name")) {
        EXPECT_EQ(m.get_name(), j["name"].get<std::string>());
      }
      const nlohmann::json pbr = j.value("pbrMetallicRoughness", nlohmann::json::object());
      const std::vector<double> base =
          pbr.value("baseColorFactor", std::vector<double>{1, 1, 1, 1});
      const double metal = pbr.value("metallicFactor", 1.0),
                   rough = pbr.value("roughnessFactor", 1.0);
      expect_rgb(m.get_diffuse_color_rgba(), base[0] * (1 - metal), base[1] * (1 - metal),
                 base[2] * (1 - metal), "diffuse");
      expect_rgb(m.get_specular_color_rgba(), 0.04 * (1 - metal) + base[0] * metal,
                 0.04 * (1 - metal) + base[1] * metal, 0.04 * (1 - metal) + base[2] * metal,
                 "specular");
      const double alpha = rough * rough;
      expect_near(m.get_shininess(),
                  alpha > 0 ? std::clamp(2 / (alpha * alpha) - 2, 0.0, 128.0) : 128, "shininess");
      expect_near(m.get_reflection(), metal, "reflection");
      const std::vector<double> emissive = j.value("emissiveFactor", std::vector<double>{0, 0, 0});
      expect_rgb(m.get_emissive_color_rgba(), emissive[0], emissive[1], emissive[2], "emissive");
      EXPECT_EQ(m.is_emitting_light(), emissive[0] > 0 || emissive[1] > 0 || emissive[2] > 0);
      const std::string mode = j.value("alphaMode", "OPAQUE");
      const double transparency = mode == "BLEND"  ? 1 - base[3]
                                  : mode == "MASK" ? (base[3] < j.value("alphaCutoff", 0.5) ? 1 : 0)
                                                   : 0;
      expect_near(m.get_transparency(), transparency, "transparency");
      expect_near(m.get_refraction(), 1.5, "refraction");
      EXPECT_EQ(m.get_backface(), j.value("doubleSided", false) ? 2u : 1u);
      EXPECT_EQ(m.is_texture_enabled(), pbr.contains("baseColorTexture"));
      if (pbr.contains("baseColorTexture")) {
        EXPECT_EQ(m.get_texture_filename(), texture_name(doc, pbr["baseColorTexture"], file));
      }
      EXPECT_EQ(m.is_bumpmap_enabled(), j.contains("normalTexture"));
      if (j.contains("normalTexture")) {
        EXPECT_EQ(m.get_bumpmap_filename(), texture_name(doc, j["normalTexture"], file));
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
    while (std::getline(obj, line))
      if (line.rfind("mtllib ", 0) == 0) library = line.substr(7);
    while (!library.empty() && std::isspace(static_cast<unsigned char>(library.back())))
      library.pop_back();
    const std::string mtl_path = std::filesystem::path(path).parent_path() / library;
    std::ifstream mtl(mtl_path, std::ios::binary);
    ASSERT_TRUE(mtl) << mtl_path;
    std::stringstream text;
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
      std::transform(keyword.begin(), keyword.end(), keyword.begin(), ::tolower);
      if (keyword == "newmtl") {
        std::getline(words >> std::ws, current);
        while (!current.empty() && std::isspace(static_cast<unsigned char>(current.back())))
          current.pop_back();
      } else if (!keyword.empty()) {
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
      const std::set<std::string>& has = statements[wname];
      const auto rgb = [](const OvGcRGBAColor& c) {
        return std::vector<double>{c.r(), c.g(), c.b()};
      };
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
        if (!has.count(f.keyword)) continue;
        for (std::size_t k = 0; k < f.got.size(); ++k) expect_near(f.got[k], f.want[k], f.keyword);
      }
      if (has.count("map_kd")) {
        EXPECT_EQ(found->get_texture_filename(), w.get_texture_filename());
      }
    }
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
  const std::string empty = ::testing::TempDir() + "ovgc_empty.gltf";
  std::ofstream(empty).close();
  const std::string junk = ::testing::TempDir() + "ovgc_junk.obj";
  std::ofstream(junk) << "v 1 2\nf 1 2 3 4 5\n";
  for (const std::string& path : {std::string("/nonexistent/model.gltf"), empty, junk}) {
    SCOPED_TRACE(path);
    const Read got = read(path);
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.materials.empty());
    ASSERT_EQ(got.diagnostics.size(), 1u);
    EXPECT_EQ(got.diagnostics[0].kind, OvGcAssetDiagnostic::ERROR);
    EXPECT_EQ(got.diagnostics[0].material, -1);
    EXPECT_EQ(got.diagnostics[0].message.rfind("cannot read '" + path + "': ", 0), 0u)
        << got.diagnostics[0].message;
    EXPECT_GT(got.diagnostics[0].message.size(), path.size() + 16);  // Assimp's own words
  }
  if (!have_models()) return;
  for (const char* name : {"invalid/empty.obj", "invalid/empty.3ds", "invalid/malformed.obj"}) {
    SCOPED_TRACE(name);
    const Read bad = read(kModels + "/" + name);
    EXPECT_FALSE(bad.ok);
    ASSERT_EQ(bad.diagnostics.size(), 1u);
    EXPECT_EQ(bad.diagnostics[0].kind, OvGcAssetDiagnostic::ERROR);
  }
}
