// The audit: the planted findings of a hand-made tree, each found and nothing else, the
// same report for any number of threads, records through JSON, near duplicates as every
// pair would give them, the rules of physically based materials, and every test model.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <ovgcaudit.h>
#include <ovgcmtl.h>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte, which matters when pictures are compared. A file that cannot be
// opened gives empty text, and Json::parse then throws on it.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A copy of tests/data/audit in a directory of its own, as "tree", with a symbolic link
/// in it that leads back to its top.
class AuditTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process id keep tests that run at the same time out of each other's
    // directory.
    dir_ = ::testing::TempDir() + "ovgc_audit_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(getpid());
    // Leftovers have to go first: the copy below does not overwrite existing files, and making a
    // link that already exists throws.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy(std::string(OVGC_TEST_DATA) + "/audit", dir_ + "/tree", fs::copy_options::recursive);
    // A link's target is resolved from the directory that holds the link, so ".." in tree/models
    // means tree itself. A walk that followed it without noting where it had been would not end.
    fs::create_directory_symlink("..", dir_ + "/tree/models/loop");
  }
  // The link is removed as a link and not followed, so the loop does no harm here.
  void TearDown() override { fs::remove_all(dir_); }

  /// The program's exit status with `args`, run in the directory; its output in `out`.
  int audit(const std::string& args, std::string* out = nullptr) {
    // The program runs inside the directory, so the report's paths begin with "tree/" and the
    // expected texts need no temporary path. `args` stands unquoted for the shell to split into
    // words, while the two output files land beside the tree and are not audited.
    const std::string command =
        "cd '" + dir_ + "' && '" + OVGC_TOOL + "' audit " + args + " >stdout.txt 2>stderr.txt";
    // std::system gives a wait status, not an exit status. Anything but a normal exit becomes -1,
    // which no test expects.
    const int raw = std::system(command.c_str());
    if (out) *out = slurp(dir_ + "/stdout.txt");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  std::string dir_;
};

using Json = nlohmann::json;

// Flattens each entry of a report list to one line, keeping the list's order, so that whole lists
// can be compared. A cluster becomes "file:material " for each member; an object becomes the
// values of the keys it has, as in "black tree/library/paints.mtl soot ". Each part ends in a
// blank, hence the blanks at the end of the expected texts.
std::vector<std::string> places(const Json& list) {
  std::vector<std::string> out;
  for (const Json& entry : list) {
    std::string line;
    if (entry.is_array()) {
      for (const Json& member : entry)
        line +=
            member["file"].get<std::string>() + ":" + member["material"].get<std::string>() + " ";
    } else {
      // The order of the keys is fixed here and absent ones are passed over, so texture entries
      // and findings share this loop.
      for (const char* key : {"rule", "file", "material", "texture", "found_by"})
        if (entry.contains(key)) line += entry[key].get<std::string>() + " ";
    }
    out.push_back(line);
  }
  return out;
}

TEST_F(AuditTree, FindsEveryPlantedFindingAndNothingElse) {
  // Findings, missing textures and an unreadable model still end with status 0.
  ASSERT_EQ(audit("tree --json report.json --jobs 2"), 0);
  const Json report = Json::parse(slurp(dir_ + "/report.json"));
  using V = std::vector<std::string>;
  // Each list is compared whole and in order, so an extra entry or a changed order fails just as a
  // missing one does.
  const struct {
    const char* key;
    V want;
  } rows[] = {
      {"duplicates",
       {"tree/library/copies.mtl:red_copy tree/library/paints.mtl:red_paint ",
        "tree/library/copies.mtl:crate_copy tree/library/paints.mtl:crate "}},
      // 1.12 apart by CIEDE2000 is near; 3.36 (red_paint_far) is not.
      {"near_duplicates",
       {"tree/library/copies.mtl:red_copy tree/library/paints.mtl:red_paint_near "}},
      {"missing_textures",
       {"tree/library/paints.mtl lost missing.png missing ",
        "tree/library/paints.mtl unreadable_tex folder.png unreadable "}},
      {"fallback_textures",
       {"tree/library/paints.mtl stone stone.png in a textures or maps folder "}},
      {"findings",
       {"name-reused tree/library/copies.mtl glass ", "transparent tree/library/paints.mtl glass ",
        "name-reused tree/library/paints.mtl glass ", "black tree/library/paints.mtl soot ",
        "default-name tree/library/paints.mtl Material.001 ",
        "metal-dielectric-texture tree/models/metal.gltf dark_metal ",
        "needless-blend tree/models/metal.gltf glaze ",
        "transparent tree/models/metal.gltf ghost "}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(places(report[r.key]), r.want);
  }
  // Each file once though the link leads back to the top; the text file by its content;
  // the file that is not what its name says, with its error.
  V files;
  for (const Json& f : report["files"])
    files.push_back(f["path"].get<std::string>() + " " + f["format"].get<std::string>() +
                    (f.contains("error") ? " error" : ""));
  EXPECT_EQ(files, (V{"tree/library/copies.mtl mtl", "tree/library/paints.mtl mtl",
                      "tree/models/broken.fbx fbx error", "tree/models/cube.gltf gltf",
                      "tree/models/metal.gltf gltf", "tree/notes.txt mtl"}));
  // The copy of wood.png under another name is what de-duplication would save.
  EXPECT_EQ(report["summary"]["duplicate_texture_bytes"], fs::file_size(dir_ + "/tree/wood.png"));
}

TEST_F(AuditTree, OptionsMoveTheLines) {
  using V = std::vector<std::string>;
  // Joined as places() writes a cluster: `copy` already ends in a blank, and `paints` waits for a
  // material's name. In the first row the cluster holds red_copy but not its exact duplicate
  // red_paint; only when names count do both appear.
  const std::string copy = "tree/library/copies.mtl:red_copy ", paints = "tree/library/paints.mtl:";
  const struct {
    const char* args;
    std::size_t duplicates;
    V near;
  } rows[] = {
      {"", 2, {copy + paints + "red_paint_near "}},
      // The copies have other names: no exact duplicate, each copy now near its original.
      {"--by-name",
       0,
       {copy + paints + "red_paint " + paints + "red_paint_near ",
        "tree/library/copies.mtl:crate_copy " + paints + "crate "}},
      // 3.36 from the red and 2.24 from its twin: in at 4, out with the twin at 1.
      {"--near 4", 2, {copy + paints + "red_paint_near " + paints + "red_paint_far "}},
      {"--near 1", 2, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args);
    // The options go last on the same command line; an empty text leaves the defaults in force.
    ASSERT_EQ(audit(std::string("tree --json report.json ") + r.args), 0);
    const Json report = Json::parse(slurp(dir_ + "/report.json"));
    EXPECT_EQ(report["duplicates"].size(), r.duplicates);
    EXPECT_EQ(places(report["near_duplicates"]), r.near);
  }
}

// The run with one thread sets the pattern for those with 2 and 8. The printed text is compared
// along with the JSON, so neither may hold a time or depend on which thread finishes first.
TEST_F(AuditTree, SameReportForAnyNumberOfThreads) {
  std::string first, out;
  for (const char* jobs : {"1", "2", "8"}) {
    SCOPED_TRACE(jobs);
    ASSERT_EQ(audit(std::string("tree --json report.json --jobs ") + jobs, &out), 0);
    const std::string json = slurp(dir_ + "/report.json");
    // True only on the first pass, since the JSON just written is not empty; that pass then
    // compares the text with itself.
    if (first.empty()) first = json + out;
    EXPECT_EQ(json + out, first);
  }
}

TEST_F(AuditTree, ReportMatchesTheSchema) {
  ASSERT_EQ(audit("tree --json report.json"), 0);
  const int raw =
      std::system(("/usr/bin/python3 '" + std::string(OVGC_TEST_DATA) + "/../validate_json.py' '" +
                   OVGC_TEST_DATA + "/../../docs/audit.schema.json' '" + dir_ + "/report.json'")
                      .c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  // Only status 77 skips the test. Any other status but 0 fails below, so a script that cannot run
  // is not taken for a valid report.
  if (WEXITSTATUS(raw) == 77) GTEST_SKIP() << "python3-jsonschema is not installed";
  EXPECT_EQ(WEXITSTATUS(raw), 0);
}

TEST_F(AuditTree, RefusesAnOutputThatIsAnInput) {
  const std::string before = slurp(dir_ + "/tree/wood.png");
  // An audited text file, an audited picture, and one path given for both outputs: each must be
  // refused with status 2 before anything is written over.
  for (const char* args : {"tree --json tree/notes.txt", "tree --html tree/wood.png",
                           "tree --json r.json --html r.json"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(audit(args), 2);
  }
  EXPECT_EQ(slurp(dir_ + "/tree/wood.png"), before);
  EXPECT_NE(slurp(dir_ + "/tree/notes.txt").find("newmtl teal"), std::string::npos);
  EXPECT_EQ(audit("tree no_such_folder"), 3);  // a path given that is not there
}

TEST_F(AuditTree, ProgressOnlyOnATerminalUnlessQuiet) {
  // script(1) runs a command on a pseudo-terminal, which the rows with `terminal` set need.
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  const struct {
    // `terminal` says whether the error stream leads to a terminal, `shown` whether progress is
    // expected there.
    bool terminal, quiet, shown;
  } rows[] = {{false, false, false}, {true, false, true}, {true, true, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.terminal ? "terminal" : "file") + (r.quiet ? " --quiet" : ""));
    // Standard output is thrown away in every row, so what reaches progress.txt comes from the
    // error stream.
    const std::string program =
        "'" + std::string(OVGC_TOOL) + "' audit tree" + (r.quiet ? " --quiet" : "") + " >/dev/null";
    // With -e script returns the program's own status, so a failed audit is noticed; /dev/null
    // takes the typescript, and script's copy of the terminal output goes to progress.txt.
    const std::string command =
        "cd '" + dir_ + "' && " +
        (r.terminal ? "script -qec \"" + program + "\" /dev/null >progress.txt"
                    : program + " 2>progress.txt");
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(slurp(dir_ + "/progress.txt").find("files/s") != std::string::npos, r.shown);
  }
}

TEST(AuditRecord, TravelsThroughJsonWhole) {
  OvGcAuditFile record = OvGcAudit_read(std::string(OVGC_TEST_DATA) + "/mtl/sponza.mtl");
  ASSERT_TRUE(record.error.empty());
  ASSERT_FALSE(record.materials.empty());
  // A physically based material is added by hand to those read from the file, so that an
  // extension, an alpha mode and a texture's transform make the journey too.
  OvGcPBRMaterial pbr;
  pbr.set_name("coated");
  pbr.set(OvGcPBRMaterial::METALLIC, 0.25);
  pbr.set(OvGcPBRMaterial::CLEARCOAT_FACTOR, 0.5);
  pbr.set_extension(OvGcPBRMaterial::CLEARCOAT, true);
  pbr.set_alpha_mode(OvGcPBRMaterial::MASK);
  OvGcTextureRef normal;
  normal.uri = "n.png";
  normal.scale = 0.5;
  normal.has_transform = true;
  normal.rotation = 1.5;
  pbr.set_texture(OvGcPBRMaterial::NORMAL_TEXTURE, normal);
  OvGcAuditMaterial coated;
  coated.material = OvGcAnyMaterial(pbr);
  coated.textures.push_back({"normal_texture", "n.png", "dir/n.png", OvGcAuditTexture::BESIDE,
                             "0123456789abcdef0123456789abcdef", 12, -1});
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The first byte is not valid UTF-8 by itself, so the thumbnail cannot go into JSON as it is.
  coated.thumbnail = std::string("\x89PNG\0\1\2", 7);
  record.materials.push_back(coated);
  const std::string json = OvGcAudit_record_json(record);
  OvGcAuditFile back;
  ASSERT_TRUE(OvGcAudit_record_from_json(json, back));
  // Writing the record again shows that reading lost nothing that is written. A field the writer
  // left out would pass this unseen, so the materials and the thumbnail are also compared
  // directly.
  EXPECT_EQ(OvGcAudit_record_json(back), json);
  ASSERT_EQ(back.materials.size(), record.materials.size());
  for (std::size_t i = 0; i < back.materials.size(); ++i)
    EXPECT_TRUE(
        back.materials[i].material.get().is_equal_to(record.materials[i].material.get(), 1e-12))
        << i;
  EXPECT_EQ(back.materials.back().thumbnail, coated.thumbnail);
  std::string error;
  // Empty text, an unclosed object, an array for an object, a path of the wrong type, and a
  // material without its members.
  for (const char* bad : {"", "{", "[]", "{\"path\": 1}",
                          "{\"path\": \"a\", \"format\": \"mtl\", \"materials\": [{}]}"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(OvGcAudit_record_from_json(bad, back, &error));
    EXPECT_FALSE(error.empty());
  }
}

/// Every pair compared, for the bucketed merge to match: materials in clumps of colours a
/// little apart, so that many pairs lie on either side of the threshold.
TEST(AuditMerge, NearDuplicatesAsEveryPairWouldFindThem) {
  // The fixed seed gives the same materials on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1), step(-0.03, 0.03);
  OvGcAuditFile file;
  file.path = "many.mtl";
  file.format = "mtl";
  for (int clump = 0; clump < 60; ++clump) {
    const double centre[3] = {unit(random), unit(random), unit(random)};
    for (int k = 0; k < 12; ++k) {
      OvGcRGBAMaterial m;
      // The name carries the index the material is about to get, which lets the expected clusters
      // be written from indices alone.
      m.set_name(("m" + std::to_string(file.materials.size())).c_str());
      m.set_diffuse_color_rgba(OvGcRGBAColor(centre[0] + step(random), centre[1] + step(random),
                                             centre[2] + step(random), 1.0, ""));
      // Four of each twelve get 40. The difference of 0.5 is about 0.0123 of the larger value and
      // is held against options.relative, so the number takes part in the comparison beside the
      // colour.
      m.set_shininess(k % 3 == 0 ? 40 : 40.5);
      file.materials.push_back({OvGcAnyMaterial(m), {}, {}});
    }
  }
  const OvGcAuditOptions options;
  const OvGcAuditReport report = OvGcAudit_merge({file}, options);
  // The same clusters by union over every pair.
  const std::size_t n = file.materials.size();
  // A union by index: a root points to itself, every other entry to a smaller index, so find()
  // ends at the smallest member of the cluster.
  std::vector<std::size_t> root(n);
  for (std::size_t i = 0; i < n; ++i) root[i] = i;
  const auto find = [&](std::size_t i) {
    while (root[i] != i) i = root[i];
    return i;
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < i; ++j) {
      const OvGcMaterial &a = file.materials[i].material.get(),
                         &b = file.materials[j].material.get();
      const double de = OvGc_delta_e(OvGc_material_color(a.get_diffuse_color()),
                                     OvGc_material_color(b.get_diffuse_color()));
      const double sa = a.get_shininess(), sb = b.get_shininess();
      // The larger root is hung below the smaller: joining roots 7 and 3 sets root[7] to 3.
      // Clusters grow by chains, so two materials farther apart than the threshold still meet
      // through one between them.
      if (de <= options.near && std::fabs(sa - sb) <= options.relative * std::max(sa, sb))
        root[std::max(find(i), find(j))] = std::min(find(i), find(j));
    }
  std::vector<std::vector<std::string>> want;
  // Filled in rising order under the smallest index, so the groups and their members come out in
  // the order in which the report must give them.
  std::vector<std::vector<std::size_t>> members(n);
  for (std::size_t i = 0; i < n; ++i) members[find(i)].push_back(i);
  for (const auto& group : members)
    if (group.size() > 1) {
      want.emplace_back();
      for (std::size_t i : group) want.back().push_back("m" + std::to_string(i));
    }
  std::vector<std::vector<std::string>> got;
  for (const auto& cluster : report.near_duplicates) {
    got.emplace_back();
    for (const OvGcAuditPlace& p : cluster) got.back().push_back(p.material);
  }
  // Two empty lists would be equal as well; this makes sure that the colours drawn do form
  // clusters.
  EXPECT_GT(want.size(), 20u);
  EXPECT_EQ(got, want);
}

TEST(AuditMerge, RulesOfPhysicallyBasedMaterials) {
  using P = OvGcPBRMaterial;
  const struct {
    const char* rule;
    // Lambdas without a capture convert to this pointer. Each changes the material, and where the
    // rule needs it the audit record beside it.
    void (*make)(P&, OvGcAuditMaterial&);
  } rows[] = {
      {"transparent",
       [](P& m, OvGcAuditMaterial&) { m.set_alpha_mode(P::BLEND), m.set(P::BASE_COLOR + 3, 0); }},
      {"needless-blend", [](P& m, OvGcAuditMaterial&) { m.set_alpha_mode(P::BLEND); }},
      {"metal-dielectric-texture",
       [](P& m, OvGcAuditMaterial& a) {
         // The rule looks at more than the metallic value: the texture's entry in the record is
         // filled in by hand, since no file is read here.
         m.set(P::METALLIC, 1);
         OvGcTextureRef t;
         t.uri = "dark.png";
         m.set_texture(P::BASE_COLOR_TEXTURE, t);
         a.textures.push_back({"base_color_texture", "dark.png", "dark.png",
                               OvGcAuditTexture::AS_WRITTEN, "00", 1, 0.05});
       }},
      {"black",
       [](P& m, OvGcAuditMaterial&) {
         // The three colour channels only; alpha, at BASE_COLOR + 3, stays as it was.
         m.set(P::BASE_COLOR, 0), m.set(P::BASE_COLOR + 1, 0), m.set(P::BASE_COLOR + 2, 0);
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.rule);
    P m;
    // A name such as Material.001 would bring a default-name finding along and spoil the
    // comparison below.
    m.set_name("named");
    OvGcAuditMaterial audit;
    r.make(m, audit);
    audit.material = OvGcAnyMaterial(m);
    OvGcAuditFile file{"one.gltf", "gltf", "", {audit}};
    const OvGcAuditReport report = OvGcAudit_merge({file});
    std::vector<std::string> rules;
    for (const OvGcAuditFinding& f : report.findings) rules.push_back(f.rule);
    // The whole list is compared, so a material made for one rule must not set off another.
    EXPECT_EQ(rules, std::vector<std::string>{r.rule});
  }
}

#ifdef OVGC_ASSET_MODELS
TEST(AuditModels, EveryTestModelAuditedWithoutACrash) {
  if (!fs::is_directory(OVGC_ASSET_MODELS)) GTEST_SKIP() << "assimp-testmodels is not installed";
  const std::string out = ::testing::TempDir() + "ovgc_audit_models_" + std::to_string(getpid());
  const std::string command = "'" + std::string(OVGC_TOOL) + "' audit --quiet --jobs 8 " +
                              "--import-seconds 5 --json '" + out + ".json' '" + OVGC_ASSET_MODELS +
                              "' >'" + out + ".txt'";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  // A file that cannot be read does not change the status, as broken.fbx shows in the planted
  // tree. A crash gives either a status such as 139, 128 plus the signal's number passed on by the
  // shell, or no normal exit at all.
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  std::cout << slurp(out + ".txt");
  const Json report = Json::parse(slurp(out + ".json"));
  // Guards against a run that ends well but found next to nothing to audit.
  EXPECT_GT(report["summary"]["materials"].get<long>(), 100);
  fs::remove(out + ".json");
  fs::remove(out + ".txt");
}
#endif

}  // namespace
