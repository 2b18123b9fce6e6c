// Every file of Debian's assimp-testmodels, read for its materials: each loads, or fails with
// one error that carries Assimp's message (or says the file holds no materials); none
// crashes. The isolated read gives exactly what the in-process one gives, wherever the
// in-process one can run: not on a file that the isolated importer was stopped on (the
// package's invalid/OutOfMemory.off asks for gigabytes). The isolated reads run on several
// threads at once, as a multithreaded caller would make them. In a binary of its own, so
// that valgrind, which runs the test suites, leaves it out: it takes minutes there.

#include <ovgcasset.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Read {
  bool ok = false;
  std::vector<OvGcAnyMaterial> materials;
  std::vector<OvGcAssetImage> images;
  std::vector<OvGcAssetDiagnostic> diagnostics;
};

using Reader = bool (*)(const std::string&, OvGcAssetContents&, const OvGcAssetReport&,
                        const OvGcAssetOptions&);

Read read(Reader reader, const std::string& path) {
  Read r;
  OvGcAssetContents asset;
  r.ok =
      reader(path, asset, [&r](const OvGcAssetDiagnostic& d) { r.diagnostics.push_back(d); }, {});
  r.materials = std::move(asset.materials);
  r.images = std::move(asset.images);
  return r;
}

/// With the default memory limit, and 10 s: every model reads in well under a second, and
/// under a sanitizer, where memory is not limited, OutOfMemory.off would take the default
/// 31 s.
bool read_isolated(const std::string& path, OvGcAssetContents& asset, const OvGcAssetReport& report,
                   const OvGcAssetOptions& options) {
  return OvGcAsset_read_isolated(path, asset, report, {10, 0}, options);
}

void expect_same(const Read& isolated, const Read& in_process) {
  EXPECT_EQ(isolated.ok, in_process.ok);
  ASSERT_EQ(isolated.materials.size(), in_process.materials.size());
  for (std::size_t i = 0; i < isolated.materials.size(); ++i)  // every field, exactly
    EXPECT_TRUE(isolated.materials[i].get().is_equal_to(in_process.materials[i].get(),
                                                        std::numeric_limits<double>::denorm_min()))
        << i;
  ASSERT_EQ(isolated.images.size(), in_process.images.size());
  for (std::size_t i = 0; i < isolated.images.size(); ++i) {
    EXPECT_EQ(isolated.images[i].name, in_process.images[i].name);
    EXPECT_EQ(isolated.images[i].format, in_process.images[i].format);
    EXPECT_TRUE(isolated.images[i].bytes == in_process.images[i].bytes) << i;
  }
  ASSERT_EQ(isolated.diagnostics.size(), in_process.diagnostics.size());
  for (std::size_t i = 0; i < isolated.diagnostics.size(); ++i) {
    const OvGcAssetDiagnostic &a = isolated.diagnostics[i], &b = in_process.diagnostics[i];
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.cause, b.cause);
    EXPECT_EQ(a.material, b.material);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.message, b.message);
  }
}

}  // namespace

TEST(AssetModels, EveryModelLoadsOrFailsWithAnError) {
  const std::filesystem::path root = OVGC_ASSET_MODELS;
  if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "assimp-testmodels is not installed";
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file()) paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  std::vector<Read> isolated_reads(paths.size());
  std::atomic<std::size_t> next{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  for (std::thread& thread : threads)
    thread = std::thread([&] {
      for (std::size_t i; (i = next++) < paths.size();)
        isolated_reads[i] = read(read_isolated, paths[i]);
    });
  for (std::thread& thread : threads) thread.join();
  const auto isolated_time = std::chrono::steady_clock::now() - start;
  int loaded = 0, failed = 0, stopped = 0, materials = 0, images = 0;
  std::chrono::steady_clock::duration in_process_time{};
  std::map<std::string, int> reasons;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    SCOPED_TRACE(path);
    const Read& isolated = isolated_reads[i];
    std::vector<OvGcAssetDiagnostic> errors;
    for (const OvGcAssetDiagnostic& d : isolated.diagnostics)
      if (d.kind == OvGcAssetDiagnostic::ERROR) errors.push_back(d);
    if (isolated.ok) {
      ++loaded;
      materials += static_cast<int>(isolated.materials.size());
      images += static_cast<int>(isolated.images.size());
      EXPECT_TRUE(errors.empty());
    } else {
      ++failed;
      EXPECT_TRUE(isolated.materials.empty());
      ASSERT_EQ(errors.size(), 1u);
      const OvGcAssetDiagnostic& error = errors[0];
      if (error.cause == OvGcAssetDiagnostic::IMPORTER_FAILED ||
          error.cause == OvGcAssetDiagnostic::OUT_OF_MEMORY) {
        ++stopped;
        ++reasons[error.message];
        continue;
      }
      EXPECT_EQ(error.cause, OvGcAssetDiagnostic::MALFORMED);
      const std::size_t reason = error.message.find("': ");
      if (reason == std::string::npos) {
        EXPECT_NE(error.message.find("' holds no materials"), std::string::npos) << error.message;
        ++reasons["holds no materials"];
      } else {
        EXPECT_GT(error.message.size(), reason + 3) << error.message;
        ++reasons[error.message.substr(reason + 3, 40)];
      }
    }
    const auto begun = std::chrono::steady_clock::now();
    const Read in_process = read(OvGcAsset_read, path);
    in_process_time += std::chrono::steady_clock::now() - begun;
    expect_same(isolated, in_process);
  }
  const auto ms = [](std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  std::printf(
      "%d files load (%d materials, %d images), %d fail, %d of them stopped in the "
      "importer\n",
      loaded, materials, images, failed, stopped);
  std::printf("isolated on %zu threads %.0f ms, in-process %.0f ms (where it ran)\n",
              threads.size(), ms(isolated_time), ms(in_process_time));
  for (const auto& [reason, count] : reasons)
    if (count > 2 || reason.rfind("the importer", 0) == 0 || reason.rfind("out of", 0) == 0)
      std::printf("  %3d: %s...\n", count, reason.c_str());
  EXPECT_GT(loaded, 250);
}
