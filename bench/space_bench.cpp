// Colour values over arrays: the library's array conversion beside a plain loop of the same
// formulas, inline, on the same 4,096 seeded sRGB colours.

#include <benchmark/benchmark.h>
#include <ovgcspace.h>

#include <random>
#include <vector>

#include "ovgcspaceops.h"

namespace {

// Counts colours, not doubles: a buffer of whole colours holds three times this, 12,288 values.
constexpr std::size_t kColours = 4096;

// The seed is fixed, so every call returns the same values and the benchmarks work on equal input.
// Channels lie interleaved, colour i at 3i to 3i + 2.
std::vector<double> colours() {
  std::mt19937 random(4096);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> v(3 * kColours);
  for (double& c : v) c = unit(random);
  return v;
}

// Works in place. The transfer curve must come off each channel first, because the matrix to XYZ
// holds only for linear light.
void decoded(double v[3]) {
  for (int i = 0; i < 3; ++i) v[i] = ovgc::space::srgb_decoded(v[i]);
  ovgc::space::multiply(ovgc::space::kSrgbToXyz, v);
}

void plain_oklab(double v[3]) {
  decoded(v);
  ovgc::space::xyz_to_oklab(v);
}

// Unlike the Oklab path, this one adapts XYZ from D65 to D50 before the Lab step.
void plain_lab(double v[3]) {
  decoded(v);
  ovgc::space::multiply(ovgc::space::kD65ToD50, v);
  ovgc::space::xyz_to_lab(v);
}

// Taking the formulas as a template argument fixes the call at compile time, so it can be inlined.
template <void (*Formulas)(double*)>
void PlainLoop(benchmark::State& state) {
  const std::vector<double> in = colours();
  std::vector<double> out(in.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < in.size(); i += 3) {
      // The formulas overwrite their argument, so a copy keeps the input the same for each pass.
      double c[3] = {in[i], in[i + 1], in[i + 2]};
      Formulas(c);
      out[i] = c[0];
      out[i + 1] = c[1];
      out[i + 2] = c[2];
    }
    // Nothing reads the results, so without these two calls the optimiser could drop the work
    // being timed.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<long>(state.iterations() * kColours));
}

void ConvertArray(benchmark::State& state, OvGcSpace to) {
  const std::vector<double> in = colours();
  std::vector<double> out(in.size());
  for (auto _ : state) {
    OvGc_convert_array(OvGcSpace::SRGB, to, in.data(), out.data(), kColours);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<long>(state.iterations() * kColours));
}

void DeltaE2000Array(benchmark::State& state) {
  const std::vector<double> in = colours();
  std::vector<double> lab(in.size()), out(kColours - 1);
  // Converted before the timed loop, so only the differences are measured.
  OvGc_convert_array(OvGcSpace::SRGB, OvGcSpace::LAB, in.data(), lab.data(), kColours);
  for (auto _ : state) {
    // The second pointer starts one colour later, pairing neighbours: 0 with 1, up to 4094 with
    // 4095. A full kColours pairs would run past the end of lab.
    OvGc_delta_e_array(OvGcSpace::LAB, lab.data(), lab.data() + 3, out.data(), kColours - 1);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<long>(state.iterations() * (kColours - 1)));
}

}  // namespace

BENCHMARK(PlainLoop<plain_oklab>)->Name("SrgbToOklab/PlainLoop");
BENCHMARK_CAPTURE(ConvertArray, oklab, OvGcSpace::OKLAB)->Name("SrgbToOklab/ConvertArray");
BENCHMARK(PlainLoop<plain_lab>)->Name("SrgbToLab/PlainLoop");
BENCHMARK_CAPTURE(ConvertArray, lab, OvGcSpace::LAB)->Name("SrgbToLab/ConvertArray");
BENCHMARK(DeltaE2000Array)->Name("DeltaE2000/LabArray");

BENCHMARK_MAIN();
