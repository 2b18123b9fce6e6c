// Every file of Debian's assimp-testmodels, read for its materials: each loads, or fails with
// one error that carries Assimp's message; none crashes. In a binary of its own, so that
// valgrind, which runs the test suites, leaves it out: it takes minutes there.

#include <ovgcasset.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(AssetModels, EveryModelLoadsOrFailsWithAnError) {
  const std::filesystem::path root = OVGC_ASSET_MODELS;
  if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "assimp-testmodels is not installed";
  int loaded = 0, failed = 0, materials = 0;
  std::map<std::string, int> reasons;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    std::vector<OvGcRGBAMaterial> read;
    std::vector<OvGcAssetDiagnostic> errors;
    const bool ok = OvGcAsset_read(entry.path().string(), read, [&](const OvGcAssetDiagnostic& d) {
      if (d.kind == OvGcAssetDiagnostic::ERROR) errors.push_back(d);
    });
    if (ok) {
      ++loaded;
      materials += static_cast<int>(read.size());
      EXPECT_TRUE(errors.empty());
      continue;
    }
    ++failed;
    EXPECT_TRUE(read.empty());
    ASSERT_EQ(errors.size(), 1u);
    const std::string& message = errors[0].message;
    const std::size_t reason = message.find("': ");
    ASSERT_NE(reason, std::string::npos) << message;
    EXPECT_GT(message.size(), reason + 3) << message;
    ++reasons[message.substr(reason + 3, 40)];
  }
  std::printf("%d files load (%d materials), %d fail\n", loaded, materials, failed);
  for (const auto& [reason, count] : reasons)
    if (count > 2) std::printf("  %3d: %s...\n", count, reason.c_str());
  EXPECT_GT(loaded, 300);
}
