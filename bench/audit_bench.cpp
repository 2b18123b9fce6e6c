// The audit's speed: the merge of 100,000 synthetic materials (a tenth of them copies of
// another, a tenth near another), and the whole program over the test models on one
// thread and on four, whose ratio is the gain of reading files in parallel.

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <ovgcaudit.h>

namespace {

// Needs a count of at least 1,000, since count / 1000 is the number of files and the divisor
// below. 100,000 gives 100 files of 1,000 materials each.
std::vector<OvGcAuditFile> synthetic(std::size_t count) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1), nudge(-0.004, 0.004);
  std::vector<OvGcAuditFile> files(count / 1000);
  std::vector<OvGcRGBAMaterial> made;
  made.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    OvGcRGBAMaterial m;
    // The draw is from everything made so far, so a copy may itself be of a copy or of a nudged
    // material.
    if (i % 10 == 9 && !made.empty()) {
      m = made[random() % made.size()];  // a copy under another name
    } else if (i % 10 == 8 && !made.empty()) {
      m = made[random() % made.size()];
      const OvGcRGBAColor& c = m.get_diffuse_color_rgba();
      // The new colour is complete before the setter changes m, which c may refer into.
      m.set_diffuse_color_rgba(OvGcRGBAColor(c.r() + nudge(random), c.g() + nudge(random),
                                             c.b() + nudge(random), 1, ""));
    } else {
      // The compiler chooses the order of these draws, so the fixed seed repeats the colours only
      // within one build.
      m.set_diffuse_color_rgba(OvGcRGBAColor(unit(random), unit(random), unit(random), 1, ""));
      m.set_shininess(128 * unit(random));
      m.set_transparency(unit(random) < 0.9 ? 0 : unit(random));
    }
    m.set_name(("material_" + std::to_string(i)).c_str());
    made.push_back(m);
    // Deals the materials out in turn: with 100 files, numbers 5, 105 and 205 all land in file 5.
    OvGcAuditFile& file = files[i % files.size()];
    file.path = "library/file_" + std::to_string(i % files.size()) + ".mtl";
    file.format = "mtl";
    file.materials.push_back({OvGcAnyMaterial(m), {}, {}});
  }
  return files;
}

void BM_MergeSyntheticMaterials(benchmark::State& state) {
  const std::vector<OvGcAuditFile> files = synthetic(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // The merge consumes its input, so each pass needs a new copy, made while the clock is
    // stopped. The report's destruction at the end of the pass is timed.
    std::vector<OvGcAuditFile> copy = files;
    state.ResumeTiming();
    OvGcAuditReport report = OvGcAudit_merge(std::move(copy));
    benchmark::DoNotOptimize(report.near_duplicates.data());
    state.counters["duplicates"] = static_cast<double>(report.duplicates.size());
    state.counters["near"] = static_cast<double>(report.near_duplicates.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeSyntheticMaterials)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef OVGC_BENCH_ASSETS
void BM_AuditTestModels(benchmark::State& state) {
  // The single quotes keep paths with blanks whole for the shell; a path must not contain a single
  // quote itself.
  const std::string command = std::string("'") + OVGC_BENCH_TOOL + "' audit --quiet --jobs " +
                              std::to_string(state.range(0)) + " '" + OVGC_BENCH_ASSETS +
                              "' >/dev/null";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    // system gives a wait status, not an exit code, so a run ended by a signal counts as failed
    // too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the audit failed");
  }
}
// Wall time is used because the work happens in a child process, whose processor time is not this
// process's own.
BENCHMARK(BM_AuditTestModels)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
