// glTF 2.0 documents read from their JSON and written as glTF: every field of each material
// against the document as this test reads it with nlohmann-json, walking the material's
// tables (glTF's defaults filled on both sides); written documents read back equal; what a
// document may hold that is wrong; the program's --gltf.

#include <ovgcasset.h>
#include <ovgcgltf.h>
#include <ovgcmaterialdiff.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ovgcassetimpl.h"
#include "ovgcgltftest.h"

namespace {

using P = OvGcPBRMaterial;
using nlohmann::json;
namespace fs = std::filesystem;

// The paths come from the build. The model folder may not exist, and the tests that use it allow
// for that; the hand-made document in the data folder is required.
const std::string kModels = OVGC_ASSET_MODELS;
const std::string kData = OVGC_TEST_DATA;
const std::string kExtensions = kData + "/asset/extensions.gltf";
/// The count of textures with KHR_texture_transform, beside the materials' extensions.
constexpr const char* kTransformCounted = "KHR_texture_transform (textures)";

// Reads in binary mode so that .glb and image bytes arrive unchanged. A file that cannot be opened
// gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t u32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Little-endian, so the highest byte is taken first and shifted up: 0c 00 00 00 gives 12. The
  // cast to unsigned char keeps bytes above 7f from being extended with their sign.
  for (std::size_t k = 4; k-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

/// The JSON of a .gltf, or of a .glb's first chunk.
json document(const std::string& path) {
  const std::string bytes = slurp(path);
  // A .glb starts with a 12-byte header; then come the first chunk's length at 12, its type at 16
  // and its JSON from 20 on.
  if (bytes.rfind("glTF", 0) == 0) return json::parse(bytes.substr(20, u32(bytes, 12)));
  return json::parse(bytes);
}

/// A folder of the test's own, made empty.
std::string temp_dir(const std::string& name) {
  // The process number keeps test runs at the same time apart, and a folder left by an earlier run
  // is removed first.
  const std::string dir =
      ::testing::TempDir() + "ovgc_gltf_" + name + "_" + std::to_string(getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// What one call of the reader gave: its result, the contents and the diagnostics in the order they
// were reported.
struct Read {
  bool ok = false;
  OvGcAssetContents asset;
  std::vector<OvGcAssetDiagnostic> diagnostics;
};

Read read(const std::string& path, bool isolated = false) {
  Read r;
  // The callback writes into the local result by reference, so it may only be called while the
  // read is running.
  const OvGcAssetReport report = [&r](const OvGcAssetDiagnostic& d) { r.diagnostics.push_back(d); };
  r.ok = isolated ? OvGcAsset_read_isolated(path, r.asset, report)
                  : OvGcAsset_read(path, r.asset, report);
  return r;
}

/// The hand-made document and every glTF 2.0 file of the test models whose materials the
/// library reads from the JSON: all physically based.
std::vector<std::string> documents() {
  std::vector<std::string> files;
  // Without the model folder the tests still run, on the hand-made document alone.
  if (fs::is_directory(kModels + "/glTF2"))
    for (const auto& entry : fs::recursive_directory_iterator(kModels + "/glTF2")) {
      const std::string path = entry.path();
      const std::string extension = entry.path().extension();
      if (extension != ".gltf" && extension != ".glb") continue;
      const Read got = read(path);
      // A file with any material that is not physically based is left out, because the tests take
      // pbr() of each one without asking.
      if (got.ok && std::all_of(got.asset.materials.begin(), got.asset.materials.end(),
                                [](const OvGcAnyMaterial& m) { return m.pbr(); }))
        files.push_back(path);
    }
  // A directory is walked in no fixed order, so the paths are sorted to keep runs alike. The
  // hand-made document then goes in front and has number 0.
  std::sort(files.begin(), files.end());
  files.insert(files.begin(), kExtensions);
  return files;
}

/// The object holding a field of `extension` (-1: the core, there `in_pbr` for
/// pbrMetallicRoughness) in material `j`, or null.
const json* holder(const json& j, int extension, bool in_pbr) {
  // A field lives in one of three places: the material itself, its pbrMetallicRoughness object, or
  // the object of its extension. For an extension in_pbr has no effect. Null means the object is
  // not there, and the caller then expects the default.
  if (extension < 0 && !in_pbr) return &j;
  const json* at = &j;
  if (extension >= 0) {
    if (!j.contains("extensions")) return nullptr;
    at = &j["extensions"];
  }
  const char* key = extension >= 0 ? P::extension_name(static_cast<P::Extension>(extension))
                                   : "pbrMetallicRoughness";
  return at->contains(key) ? &(*at)[key] : nullptr;
}

/// The object at `from[key]`'s index in the document's array `list`, or null.
const json* item(const json& doc, const char* list, const json& from, const char* key = "index") {
  // A negative index, one that is not a whole number and one past the array's end all count as
  // naming nothing, as does an entry that is not an object.
  if (!from.is_object() || !from.contains(key) || !from[key].is_number_unsigned() ||
      !doc.contains(list) || from[key].get<std::size_t>() >= doc[list].size())
    return nullptr;
  const json& found = doc[list][from[key].get<std::size_t>()];
  return found.is_object() ? &found : nullptr;
}

double clamped(double value, const P::FactorInfo& info) {
  // The document may hold values out of range. The reader brings them within the factor's limits,
  // so the expected value has to be clamped alike.
  return std::min(std::max(value, info.min), info.max);
}

/// Expects every field of `got` to be what the document says, or glTF's default where it
/// says nothing; counts each extension met in `count`.
void expect_follows(const json& doc, const std::string& file,
                    const std::vector<OvGcAnyMaterial>& got, std::map<std::string, int>& count) {
  const json& materials = doc["materials"];
  // Ends only this function when it fails, so the caller goes on with its next document.
  ASSERT_EQ(got.size(), materials.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    const json& j = materials[i];
    SCOPED_TRACE(std::to_string(i) + " " + j.value("name", ""));
    ASSERT_TRUE(got[i].pbr());
    const P& m = *got[i].pbr();
    // A material without a name gets one from the reader, such as "unnamed_0", so only names the
    // document gives are compared.
    if (!j.value("name", "").empty()) {
      EXPECT_EQ(m.get_name(), j["name"].get<std::string>());
    }
    for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e) {
      const char* name = P::extension_name(static_cast<P::Extension>(e));
      const bool given = j.contains("extensions") && j["extensions"].contains(name);
      EXPECT_EQ(m.has_extension(static_cast<P::Extension>(e)), given) << name;
      // Adds 0 or 1, so an extension that no material uses still gets an entry and shows up in the
      // printed table with 0.
      count[name] += given;
    }
    // The list of factors ends with FACTOR_COUNT as its sentinel.
    for (const P::Factor* f = P::factors(); *f != P::FACTOR_COUNT; ++f) {
      const P::FactorInfo& info = P::factor_info(*f);
      const json* at = holder(j, info.extension, info.in_pbr);
      const json* v = at && at->contains(info.gltf) ? &(*at)[info.gltf] : nullptr;
      // An array counts only if it has exactly the right length and holds nothing but numbers. For
      // an emissiveFactor of [1, 2] all three components are expected at their defaults, not just
      // the third.
      const auto numbers = [&](const json& a) {
        return a.is_array() && a.size() == static_cast<std::size_t>(info.components) &&
               std::all_of(a.begin(), a.end(), [](const json& n) { return n.is_number(); });
      };
      const bool given = v && (info.components == 1 ? v->is_number() : numbers(*v));
      for (int k = 0; k < info.components; ++k) {
        const double want = !given ? info.fallback[k]
                            : info.components == 1
                                ? v->get<double>()
                                : (*v)[static_cast<std::size_t>(k)].get<double>();
        // The components of a factor lie one after another from its own index, so adding k reaches
        // component k.
        EXPECT_EQ(m.get(*f + static_cast<std::uint32_t>(k)), clamped(want, info))
            << info.gltf << " " << k;
      }
    }
    for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t) {
      const P::TextureInfo& info = P::texture_info(t);
      const OvGcTextureRef& ref = m.texture(static_cast<P::Texture>(t));
      // A texture that glTF has no key for, such as the separate metallic map, has a null gltf and
      // must come back empty.
      const json* at = info.gltf ? holder(j, info.extension, info.in_pbr) : nullptr;
      SCOPED_TRACE(info.name);
      if (!at || !at->contains(info.gltf)) {
        EXPECT_TRUE(ref.empty());
        continue;
      }
      const json& r = (*at)[info.gltf];
      // A reference is followed in two steps: its index picks an entry in textures, whose source
      // picks one in images. If either step leads nowhere, the material's texture must be empty.
      const json* texture = item(doc, "textures", r);
      const json* image = texture ? item(doc, "images", *texture, "source") : nullptr;
      if (!image) {  // a reference to nothing, left out
        EXPECT_TRUE(ref.empty());
        continue;
      }
      count[kTransformCounted] += r.contains("extensions");
      const json* named = item(doc, "samplers", *texture, "sampler");
      // Without a sampler an empty object stands in, so the checks below fall to the defaults:
      // filters 0 for unset, and glTF's own 10497 for both wraps.
      const json sampler = named ? *named : json::object();
      // A reference without extensions gives a JSON null here, which is not an object, so
      // has_transform must be false and the transform's fields are not looked at.
      const json transform = r.contains("extensions")
                                 ? r["extensions"].value("KHR_texture_transform", json::object())
                                 : json();
      EXPECT_EQ(ref.uri, ovgc::test::texture_name(doc, r, file));
      if (image->contains("mimeType")) {
        EXPECT_EQ(ref.mime_type, (*image)["mimeType"].get<std::string>());
      }
      EXPECT_EQ(ref.tex_coord, r.value("texCoord", 0));
      // Only some textures have a key for their scale; the rest must hold 1 whatever the document
      // says.
      EXPECT_EQ(ref.scale, info.scale ? r.value(info.scale, 1.0) : 1.0);
      EXPECT_EQ(ref.mag_filter, sampler.value("magFilter", 0));
      EXPECT_EQ(ref.min_filter, sampler.value("minFilter", 0));
      EXPECT_EQ(ref.wrap_s, sampler.value("wrapS", 10497));
      EXPECT_EQ(ref.wrap_t, sampler.value("wrapT", 10497));
      EXPECT_EQ(ref.has_transform, transform.is_object());
      if (!transform.is_object()) continue;
      const std::vector<double> offset = transform.value("offset", std::vector<double>{0, 0}),
                                scale = transform.value("scale", std::vector<double>{1, 1});
      EXPECT_EQ(ref.offset[0], offset[0]);
      EXPECT_EQ(ref.offset[1], offset[1]);
      EXPECT_EQ(ref.rotation, transform.value("rotation", 0.0));
      EXPECT_EQ(ref.transform_scale[0], scale[0]);
      EXPECT_EQ(ref.transform_scale[1], scale[1]);
      // -1 stands for a transform that does not override the reference's own texture coordinates.
      EXPECT_EQ(ref.transform_tex_coord, transform.value("texCoord", -1));
    }
    const std::string mode =
        j.contains("alphaMode") && j["alphaMode"].is_string() ? j["alphaMode"] : "OPAQUE";
    // A mode that is neither BLEND nor MASK, whether unknown, not a string or not given, is
    // expected as OPAQUE.
    EXPECT_EQ(m.get_alpha_mode(), mode == "BLEND"  ? P::BLEND
                                  : mode == "MASK" ? P::MASK
                                                   : P::OPAQUE);
    EXPECT_EQ(m.is_double_sided(), j.contains("doubleSided") && j["doubleSided"] == true);
  }
}

/// The document at `path` with its data URI images moved into a buffer, through buffer
/// views, written into `dir`: as a .glb with the buffer its binary chunk, or as a .gltf with
/// the buffer in a file beside it. Its path.
std::string packed(const std::string& path, const std::string& dir, bool glb) {
  json doc = document(path);
  std::string bin;
  for (json& image : doc["images"]) {
    const std::string uri = image.value("uri", "");
    if (uri.rfind("data:", 0) != 0) continue;
    const std::string bytes = slurp(kData + "/asset/texel.png");  // the one data URI's image
    // The offset is the buffer's size before the image is appended, so the view has to be made
    // before bin grows.
    doc["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes.size()}});
    // The view just added is the last one. Replacing the whole object also drops the old uri, so
    // the image has a single source.
    image = {{"bufferView", doc["bufferViews"].size() - 1}, {"mimeType", "image/png"}};
    bin += bytes;
  }
  // Pads to a multiple of four, as glTF asks of a .glb chunk: 70 bytes become 72, while 72 stay
  // 72.
  bin.resize((bin.size() + 3) / 4 * 4, '\0');
  const std::string stem = dir + "/" + fs::path(path).stem().string();
  doc["buffers"] = {{{"byteLength", bin.size()}}};
  if (!glb) {
    // The uri makes the buffer a file beside the document. In the .glb the first buffer has none,
    // which is how glTF refers to the binary chunk.
    doc["buffers"][0]["uri"] = fs::path(stem + ".bin").filename();
    std::ofstream(stem + ".bin", std::ios::binary) << bin;
    std::ofstream(stem + "_bin.gltf") << doc.dump();
    return stem + "_bin.gltf";
  }
  std::string text = doc.dump();
  // The JSON chunk is padded with spaces, which a JSON parser skips, where zero bytes would be an
  // error.
  text.resize((text.size() + 3) / 4 * 4, ' ');
  const auto le = [](std::size_t v) {
    return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff),
                       static_cast<char>(v >> 16 & 0xff), static_cast<char>(v >> 24 & 0xff)};
  };
  std::ofstream(stem + ".glb", std::ios::binary)
      << "glTF" + le(2) + le(12 + 8 + text.size() + 8 + bin.size()) + le(text.size()) + "JSON" +
             text + le(bin.size()) + std::string("BIN\0", 4) + bin;
  return stem + ".glb";
}

/// Each texture reference in `v` with "uri", its image's name, in place of "index".
void by_uri(json& v, const json& doc, const std::string& file) {
  if (!v.is_object()) return;
  for (auto& [key, value] : v.items()) {
    // A texture reference is known by its key ending in "Texture", as in baseColorTexture. Other
    // objects are searched further down, so references inside extensions are reached too.
    const bool texture = key.size() > 7 && key.compare(key.size() - 7, 7, "Texture") == 0;
    if (!texture || !value.contains("index")) {
      by_uri(value, doc, file);
      continue;
    }
    // The lookup is given the reference itself, so index is erased only after the name has been
    // found.
    value["uri"] = ovgc::test::texture_name(doc, value, file);
    value.erase("index");
  }
}

}  // namespace

TEST(AssetGltf, EveryFieldFollowsTheDocument) {
  std::map<std::string, int> count;
  const std::vector<std::string> files = documents();
  const std::string dir = temp_dir("follows");
  // The same document in two more forms, so an image held in a buffer is read both from a .glb's
  // own chunk and from a file beside a .gltf.
  const std::string glb = packed(kExtensions, dir, true), beside = packed(kExtensions, dir, false);
  std::vector<std::string> all = files;
  all.push_back(glb);
  all.push_back(beside);
  long materials = 0;
  for (const std::string& path : all) {
    SCOPED_TRACE(path);
    const Read got = read(path);
    ASSERT_TRUE(got.ok);
    expect_follows(document(path), fs::path(path).filename(), got.asset.materials, count);
    materials += static_cast<long>(got.asset.materials.size());
  }
  for (const std::string& path : {glb, beside}) {  // the buffer's image, by its buffer view
    const Read got = read(path);
    ASSERT_EQ(got.asset.images.size(), 1u);
    // An image without a file of its own is named after the document, followed by # and a number.
    EXPECT_EQ(got.asset.images[0].name, fs::path(path).filename().string() + "#0");
    EXPECT_EQ(got.asset.images[0].format, "png");
    EXPECT_EQ(got.asset.images[0].bytes, slurp(kData + "/asset/texel.png"));
  }
  std::printf("%zu documents, %ld materials; of them, with each extension:\n", all.size(),
              materials);
  for (const auto& [name, n] : count) std::printf("  %-40s %d\n", name.c_str(), n);
  // Each extension the library knows must occur in at least one document. An extension added to
  // the enum fails here until a document, such as the hand-made one, uses it.
  for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
    EXPECT_GT(count[P::extension_name(static_cast<P::Extension>(e))], 0);
  fs::remove_all(dir);
}

TEST(AssetGltf, WrittenDocumentsReadBackEqual) {
  // Where CI asks for them, the written documents stay, with the image files they name,
  // for the glTF validator.
  const char* keep = std::getenv("OVGC_GLTF_OUT");
  const std::string dir = keep ? std::string(keep) : temp_dir("written");
  const std::vector<std::string> files = documents();
  for (std::size_t n = 0; n < files.size(); ++n) {
    const std::string& path = files[n];
    SCOPED_TRACE(path);
    const Read got = read(path);
    ASSERT_TRUE(got.ok);
    const std::string stem = fs::path(path).stem();
    // The number in front keeps documents with the same file name in different folders apart.
    const std::string folder = dir + "/" + std::to_string(n) + "_" + stem;
    fs::create_directories(folder);
    const std::string out = folder + "/" + stem + ".gltf";
    bool whole = true;  // every image file it names is there
    std::vector<OvGcAssetDiagnostic> said;
    ASSERT_TRUE(OvGcGltf_write_file(out, got.asset.materials, got.asset.images,
                                    [&](const OvGcAssetDiagnostic& d) { said.push_back(d); }));
    // The message is evaluated only when the check fails, so said[0] is not touched while the list
    // is empty.
    EXPECT_TRUE(said.empty()) << said[0].message;
    const Read back = read(out);
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.asset.materials.size(), got.asset.materials.size());
    // An image held in the document is named after its file, so writing changes the name's front
    // part: scene.glb#0 becomes scene.gltf#0. The expected material gets the new prefix before it
    // is compared.
    const std::string was = fs::path(path).filename().string() + "#",
                      now = fs::path(out).filename().string() + "#";
    for (std::size_t i = 0; i < got.asset.materials.size(); ++i) {
      P want = *got.asset.materials[i].pbr();
      for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t) {
        OvGcTextureRef ref = want.texture(static_cast<P::Texture>(t));
        if (ref.uri.rfind(was, 0) == 0) ref.uri = now + ref.uri.substr(was.size());
        const fs::path source = fs::path(path).parent_path() / ref.uri;
        // Image files are copied only for output that is kept. Names with the new prefix mean
        // images inside the document, which have no file to copy.
        if (!ref.empty() && ref.uri.rfind(now, 0) != 0 && keep) {  // an image file it names
          whole = whole && fs::exists(source);
          fs::create_directories(fs::path(folder + "/" + ref.uri).parent_path());
          if (fs::exists(source))
            fs::copy_file(source, folder + "/" + ref.uri, fs::copy_options::overwrite_existing);
        }
        want.set_texture(static_cast<P::Texture>(t), ref);
      }
      std::string fields;
      // Compared with tolerance 0, so the values must survive the text exactly. The callback
      // gathers the names of the fields that differ for the message.
      EXPECT_TRUE(
          OvGc_material_differences(back.asset.materials[i].get(), want, 0,
                                    [&](const char* label) { fields += label + std::string(" "); }))
          << i << ": " << fields;
    }
    // The images the materials use, each once, the held ones in the source's order.
    for (const OvGcAssetImage& image : back.asset.images) {
      const auto same = std::find_if(
          got.asset.images.begin(), got.asset.images.end(), [&](const OvGcAssetImage& i) {
            // The two names differ in the file part, so only what follows the # is compared.
            return i.name.substr(was.size()) == image.name.substr(now.size());
          });
      ASSERT_NE(same, got.asset.images.end()) << image.name;
      EXPECT_EQ(same->bytes, image.bytes);
    }
    if (!whole) fs::remove_all(folder);  // the validator would miss the source's own image
  }
  if (!keep) fs::remove_all(dir);
}

TEST(AssetGltf, MalformedDocumentsAreErrors) {
  const std::string dir = temp_dir("malformed");
  // 300 brackets go past the limit of 256 levels. None is closed, so the depth has to be noticed
  // before the end of the text is.
  const std::string deep(300, '[');
  const auto le = [](std::uint32_t v) {
    return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff),
                       static_cast<char>(v >> 16 & 0xff), static_cast<char>(v >> 24 & 0xff)};
  };
  const std::string materials = R"({"asset": {"version": "2.0"}, "materials": [{}]})";
  // Each .glb row breaks one thing: short.glb ends after its 12-byte header, long.glb claims 1000
  // bytes but has 68, and chunk.glb states its true length, 20 + 48, but a JSON chunk of 2 to the
  // 31 bytes.
  const struct {
    const char* file;
    std::string content;
    const char* message;
  } rows[] = {
      {"empty.gltf", "", "not a glTF document: "},
      {"cut.gltf", "{\"asset\": {", "not a glTF document: "},
      {"deep.gltf", deep, "not a glTF document: it nests deeper than 256 levels"},
      {"array.gltf", "[1, 2]", "not a glTF document: it is not a JSON object"},
      {"huge.gltf", R"({"asset": {"version": "2.0"}, "materials": [{"alphaCutoff": 1e999}]})",
       "number overflow"},
      {"none.gltf", R"({"asset": {"version": "2.0"}, "materials": []})", "holds no materials"},
      {"short.glb", "glTF" + le(2) + le(12), "not a glTF document: its header is cut short"},
      {"long.glb", "glTF" + le(2) + le(1000) + le(materials.size()) + "JSON" + materials,
       "not a glTF document: it says it is longer than the file"},
      {"chunk.glb", "glTF" + le(2) + le(20 + 48) + le(1u << 31) + "JSON" + materials,
       "not a glTF document: its JSON chunk goes past the file's end"},
  };
  for (const auto& r : rows) {
    const std::string path = dir + "/" + r.file;
    std::ofstream(path, std::ios::binary) << r.content;
    // Both ways of reading must refuse the file with the same cause and a message holding the same
    // text, and leave no materials behind.
    for (const bool isolated : {false, true}) {
      SCOPED_TRACE(std::string(r.file) + (isolated ? " isolated" : ""));
      const Read got = read(path, isolated);
      EXPECT_FALSE(got.ok);
      EXPECT_TRUE(got.asset.materials.empty());
      ASSERT_EQ(got.diagnostics.size(), 1u);
      EXPECT_EQ(got.diagnostics[0].cause, OvGcAssetDiagnostic::MALFORMED);
      // Only a part is looked for, as the rest of the message may be the JSON parser's own words.
      EXPECT_NE(got.diagnostics[0].message.find(r.message), std::string::npos)
          << got.diagnostics[0].message;
    }
  }
  fs::remove_all(dir);
}

TEST(AssetGltf, WrongValuesAreLeftOutWithAWarning) {
  const std::string dir = temp_dir("values");
  // Each row spoils one field; the material is still read and the factor shows its default. A
  // metallicFactor of 2 is no wrong value: it is clamped to 1 without a warning.
  const struct {
    const char* material;
    const char* warning;  ///< "" for none
    P::Factor factor;
    double want;
  } rows[] = {
      {R"({"pbrMetallicRoughness": {"metallicFactor": "x"}})",
       "'metallicFactor' is not a number; left out", P::METALLIC, 1},
      {R"({"pbrMetallicRoughness": {"roughnessFactor": null}})",
       "'roughnessFactor' is not a number; left out", P::ROUGHNESS, 1},
      {R"({"emissiveFactor": [1, 2]})", "'emissiveFactor' is not 3 numbers; left out", P::EMISSIVE,
       0},
      {R"({"pbrMetallicRoughness": {"metallicFactor": 2}})", "", P::METALLIC, 1},  // clamped
      {R"({"alphaMode": "SOMETIMES"})", "'alphaMode' is not OPAQUE, MASK or BLEND; left out",
       P::ALPHA_CUTOFF, 0.5},
      {R"({"normalTexture": {"index": 7}})", "'normalTexture' names no texture; left out",
       P::METALLIC, 1},
      {R"({"extensions": {"EXT_unknown": {}}})", "the extension EXT_unknown is not held; left out",
       P::METALLIC, 1},
      {R"({"occlusionTexture": {"index": 0, "texCoord": -1}})",
       "'occlusionTexture.texCoord' is not a whole number from 0; left out", P::METALLIC, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.material);
    const std::string path = dir + "/values.gltf";
    // The document around each row offers one texture, number 0. So index 7 names nothing, while
    // the occlusion texture exists and only its texCoord is wrong.
    std::ofstream(path) << R"({"asset": {"version": "2.0"}, "textures": [{"source": 0}],
                            "images": [{"uri": "a.png"}], "materials": [)"
                        << r.material << "]}";
    const Read got = read(path);
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.asset.materials.size(), 1u);
    EXPECT_EQ(got.asset.materials[0].pbr()->get(r.factor), r.want);
    // Exactly one warning for each spoilt field, so a reader that reported the same value twice
    // fails too.
    ASSERT_EQ(got.diagnostics.size(), *r.warning ? 1u : 0u);
    if (*r.warning) {
      EXPECT_EQ(got.diagnostics[0].kind, OvGcAssetDiagnostic::WARNING);
      EXPECT_EQ(got.diagnostics[0].material, 0);
      EXPECT_EQ(got.diagnostics[0].name, "unnamed_0");
      EXPECT_EQ(got.diagnostics[0].message, r.warning);
    }
  }
  fs::remove_all(dir);
}

TEST(AssetGltf, TheAnswerCarriesPhysicallyBasedMaterialsExactly) {
  const Read got = read(kExtensions);
  ASSERT_TRUE(got.ok);
  std::string text;
  // Encodes the materials one after another and then the end, decodes the text and encodes the
  // result again. Equal texts then cover each encoded field without listing them.
  for (const OvGcAnyMaterial& m : got.asset.materials) ovgc::asset::encode(text, m);
  ovgc::asset::encode_end(text, true);
  ovgc::asset::Answer answer;
  ASSERT_TRUE(ovgc::asset::decode(text, answer));
  ASSERT_EQ(answer.asset.materials.size(), got.asset.materials.size());
  std::string again;
  for (const OvGcAnyMaterial& m : answer.asset.materials) ovgc::asset::encode(again, m);
  ovgc::asset::encode_end(again, true);
  EXPECT_EQ(again, text);  // every field, bit for bit
  for (std::size_t i = 0; i < got.asset.materials.size(); ++i)
    EXPECT_TRUE(answer.asset.materials[i].get().is_equal_to(got.asset.materials[i].get(), 0)) << i;
  // An answer cut off at its last byte, in the middle or near its start must be refused, so that a
  // partial one is not taken for a shorter list of materials.
  for (const std::size_t cut : {text.size() - 1, text.size() / 2, std::size_t{3}}) {
    ovgc::asset::Answer partial;
    EXPECT_FALSE(ovgc::asset::decode(std::string_view(text).substr(0, cut), partial)) << cut;
  }
}

TEST(AssetGltf, AssimpsPhysicallyBasedPropertiesMakeAPhysicallyBasedMaterial) {
  const std::string path = kModels + "/FBX/maxPbrMaterial_metalRough.fbx";
  if (!fs::exists(path)) GTEST_SKIP() << "assimp-testmodels is not installed";
  const Read got = read(path);
  ASSERT_TRUE(got.ok);
  ASSERT_FALSE(got.asset.materials.empty());
  const P* m = got.asset.materials[0].pbr();
  ASSERT_TRUE(m);
  // Metallic and roughness are separate maps here, unlike glTF's combined one, and both must
  // arrive in their own places.
  for (const P::Texture t : {P::BASE_COLOR_TEXTURE, P::METALLIC_TEXTURE, P::ROUGHNESS_TEXTURE,
                             P::NORMAL_TEXTURE, P::OCCLUSION_TEXTURE, P::EMISSIVE_TEXTURE})
    EXPECT_FALSE(m->texture(t).empty()) << P::texture_info(t).name;
  // A Phong material of the same reader stays classic, its roughness Assimp's own.
  const Read box = read(kModels + "/FBX/box.fbx");
  ASSERT_TRUE(box.ok);
  EXPECT_TRUE(box.asset.materials[0].classic());
}

TEST(AssetGltf, TheProgramWritesGltfAndListsEachMaterialsObject) {
  const std::string dir = temp_dir("program");
  const std::string out = dir + "/library.gltf";
  const auto run = [](const std::string& arguments, std::string& output) {
    // Sends the error output into the same pipe, so the checks on messages see it as well.
    const std::string command = std::string(OVGC_TOOL) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    output.clear();
    // Reads up to the end of the output before pclose, since the program could otherwise block on
    // a full pipe.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      output.append(buffer, got);
    const int status = pclose(pipe);
    // Gives the exit status, or -1 when the program did not end by itself, which none of the
    // expected statuses matches.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string said;
  ASSERT_EQ(run("materials '" + kExtensions + "' --gltf '" + out + "'", said), 0) << said;
  const Read back = read(out), source = read(kExtensions);
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.asset.materials.size(), source.asset.materials.size());
  // Written elsewhere, the document names its images from where it stands.
  bool named = false;
  const json images = document(out)["images"];
  // An image that stays a file is named relative to the written document. Joined to the output
  // folder, the URI must lead to the very file the source used.
  for (const json& image : images)
    if (image["uri"].get<std::string>().rfind("data:", 0) != 0)
      named =
          fs::equivalent(dir + "/" + image["uri"].get<std::string>(), kData + "/asset/texel.png");
  EXPECT_TRUE(named) << images.dump();
  // An output that is the input is refused, and the input stays whole.
  const std::string before = slurp(out);
  EXPECT_EQ(run("materials '" + out + "' --gltf '" + out + "'", said), 2);
  EXPECT_NE(said.find("--gltf: '" + out + "' is also the file read"), std::string::npos) << said;
  // The refusal has to come before the output is opened, as opening it for writing would already
  // empty the input.
  EXPECT_EQ(slurp(out), before);
  EXPECT_EQ(run("materials '" + out + "' --gltf '" + out + "' --json", said), 2);
  // The listing's glTF object is the writer's, with each texture's image by its URI.
  ASSERT_EQ(run("materials --json '" + out + "'", said), 0) << said;
  // The output is parsed as a whole, error output included, so a warning printed during the
  // listing would also fail the test.
  const json listing = json::parse(said), written = document(out);
  ASSERT_EQ(listing["materials"].size(), written["materials"].size());
  for (std::size_t i = 0; i < written["materials"].size(); ++i) {
    SCOPED_TRACE(i);
    json want = written["materials"][i];
    // The listing has no textures array for an index to point into, so the expected object gets
    // each image's name in its place.
    by_uri(want, written, "library.gltf");
    EXPECT_EQ(listing["materials"][i]["gltf"], want);
  }
  fs::remove_all(dir);
}

TEST(AssetGltf, TexturesTheDocumentCannotHoldAreLeftOutWithAWarning) {
  P m;
  m.set_name("maps");
  // The rows cover an ordinary file whose name contains a #, an image of another file that is not
  // handed over, a map glTF has no key for, and an image that is handed over.
  const struct {
    P::Texture texture;
    const char* uri;
    const char* warning;  ///< "" where it is written
  } rows[] = {
      {P::BASE_COLOR_TEXTURE, "odd#name.png", ""},
      {P::NORMAL_TEXTURE, "scene.glb#3", "names an image of its file whose bytes are not given"},
      {P::METALLIC_TEXTURE, "metal.png", "has no place in glTF"},
      {P::EMISSIVE_TEXTURE, "scene.glb#0", ""},
  };
  for (const auto& r : rows) {
    OvGcTextureRef ref;
    ref.uri = r.uri;
    m.set_texture(r.texture, ref);
  }
  // Only scene.glb#0 comes with its bytes, which is why the normal map's scene.glb#3 cannot be
  // written.
  const std::vector<OvGcAssetImage> held = {
      {"scene.glb#0", "png", slurp(kData + "/asset/texel.png")}};
  std::ostringstream out;
  std::vector<std::string> said;
  ASSERT_TRUE(OvGcGltf_write(out, {m}, held,
                             [&](const OvGcAssetDiagnostic& d) { said.push_back(d.message); }));
  const json doc = json::parse(out.str());
  const json& written = doc["materials"][0];
  for (const auto& r : rows) {
    const P::TextureInfo& info = P::texture_info(r.texture);
    SCOPED_TRACE(info.name);
    const bool kept = *r.warning == '\0';
    // The metallic map has a null gltf, so this is false without looking any further. The others
    // are looked up where their table entry places them, inside pbrMetallicRoughness or on the
    // material.
    EXPECT_EQ(info.gltf && (info.in_pbr ? written["pbrMetallicRoughness"].contains(info.gltf)
                                        : written.contains(info.gltf)),
              kept);
    // The whole text is compared and must occur once for a texture left out, and not at all for
    // one that is written.
    EXPECT_EQ(std::count(
                  said.begin(), said.end(),
                  std::string("the ") + info.name + " '" + r.uri + "' " + r.warning + "; left out"),
              kept ? 0 : 1);
  }
  EXPECT_EQ(said.size(), 2u);
  ASSERT_EQ(doc["images"].size(), 2u);  // the held one as a data URI, first
  EXPECT_EQ(
      doc["images"][0]["uri"].get<std::string>().rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u);
  // The # does not turn this into an image of another file: the name is written as it stands.
  EXPECT_EQ(doc["images"][1]["uri"], "odd#name.png");
}
