// Reading colours: the notation beside its peers on the same 4,096 seeded texts of each
// form, cycled through: QColor (Debian qtbase5-dev) with its string ready, for names and
// `#rrggbb`, and a minimal from_chars parser of `rgb(r, g, b)`, for the CSS functions.

#include <benchmark/benchmark.h>
#include <ovgcnotation.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#ifdef OVGC_BENCH_QT
#include <QColor>
#include <QString>
#endif

namespace {

constexpr std::size_t kTexts = 4096;

enum class Form { NAME, HEX, RGB };

const std::vector<std::string>& texts(Form form) {
  static std::vector<std::string> all[3];
  std::vector<std::string>& these = all[static_cast<int>(form)];
  if (!these.empty()) return these;
  std::mt19937 random(4096);
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::size_t i = 0; i < kTexts; ++i) {
    OvGcColorValue v;
    for (double& c : v.c) c = byte(random) / 255.0;
    if (form == Form::NAME)
      these.push_back(OvGc_nearest_named(v));
    else if (form == Form::HEX)
      these.push_back(OvGc_format_value(v, OvGcNotation::HEX));
    else
      these.push_back(OvGc_format_value(v, OvGcNotation::CSS));  // rgb(r, g, b)
  }
  return these;
}

void ParseValue(benchmark::State& state, Form form) {
  const std::vector<std::string>& in = texts(form);
  std::size_t i = 0;
  OvGcColorValue v;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OvGc_parse_value(in[i], v));
    benchmark::DoNotOptimize(v);
    i = (i + 1) % kTexts;
  }
  state.SetItemsProcessed(state.iterations());
}

void ParseColor(benchmark::State& state, Form form) {
  const std::vector<std::string>& in = texts(form);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OvGc_parse_color(in[i]));
    i = (i + 1) % kTexts;
  }
  state.SetItemsProcessed(state.iterations());
}

/// The peer of rgb(): the three numbers of `rgb(r, g, b)` by from_chars, as integers or as
/// doubles (which CSS allows), nothing checked but that they are there.
template <class Number>
bool minimal_rgb(const std::string& text, double rgb[3]) {
  const char* p = text.data() + 4;
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    Number n = 0;
    const auto [stop, error] = std::from_chars(p, end, n);
    if (error != std::errc()) return false;
    rgb[i] = n / 255.0;
    p = stop + 2;  // ", "
  }
  return true;
}

template <class Number>
void MinimalFromChars(benchmark::State& state) {
  const std::vector<std::string>& in = texts(Form::RGB);
  std::size_t i = 0;
  double rgb[3];
  for (auto _ : state) {
    benchmark::DoNotOptimize(minimal_rgb<Number>(in[i], rgb));
    benchmark::DoNotOptimize(rgb);
    i = (i + 1) % kTexts;
  }
  state.SetItemsProcessed(state.iterations());
}

#ifdef OVGC_BENCH_QT
void QColorNamed(benchmark::State& state, Form form) {
  std::vector<QString> in;
  for (const std::string& t : texts(form)) in.push_back(QString::fromStdString(t));
  std::size_t i = 0;
  QColor c;
  for (auto _ : state) {
    c.setNamedColor(in[i]);
    benchmark::DoNotOptimize(c);
    i = (i + 1) % kTexts;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(QColorNamed, Name, Form::NAME);
BENCHMARK_CAPTURE(QColorNamed, Hex, Form::HEX);
#endif

BENCHMARK_CAPTURE(ParseValue, Name, Form::NAME);
BENCHMARK_CAPTURE(ParseValue, Hex, Form::HEX);
BENCHMARK_CAPTURE(ParseValue, Rgb, Form::RGB);
BENCHMARK_CAPTURE(ParseColor, Name, Form::NAME);
BENCHMARK_CAPTURE(ParseColor, Hex, Form::HEX);
BENCHMARK_CAPTURE(ParseColor, Rgb, Form::RGB);
BENCHMARK(MinimalFromChars<int>);
BENCHMARK(MinimalFromChars<double>);

}  // namespace

BENCHMARK_MAIN();
