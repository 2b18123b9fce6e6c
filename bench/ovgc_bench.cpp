// Benchmarks of every operation. Inputs are 65,536 varied, seeded colours, cycled through, so
// that the branch predictor cannot learn them. Each conversion is timed beside its floors,
// the transform alone and the transform plus the heap objects the conversion must make;
// the "ratio" counter is the conversion's time over the second floor, both measured in the
// same run over the same inputs.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <map>
#include <new>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <ovgchlscolor_i.h>
#include <ovgcmtl.h>
#include <ovgcnotation.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbamaterial_i.h>
#include <ovgcrgbcolor_i.h>

#include "ovgctransform.h"
#include "ovgcutil.h"

#ifdef OVGC_BENCH_QT
#include <QColor>
#endif

#ifdef OVGC_BENCH_ASSETS
#include <assimp/scene.h>
#include <ovgcasset.h>
#include <assimp/Importer.hpp>
#endif

#ifdef OVGC_BENCH_PREVIEW
#include <ovgcpbrmaterial.h>
#include <ovgcpreview.h>
#endif

#ifdef OVGC_BENCH_TINYOBJ
#include <tiny_obj_loader.h>
#endif

namespace {

constexpr std::size_t kCount = 1 << 16;
constexpr std::size_t kMask = kCount - 1;
constexpr std::size_t kMaterials = 1 << 12;
using Clock = std::chrono::steady_clock;
using Conversion = void (OvGcColor::*)(OvGcColor*&) const;

struct Inputs {
  std::vector<OvGcRGBColor> rgb;
  std::vector<OvGcRGBAColor> rgba;
  std::vector<OvGcHLSColor> hls;
  Inputs() {
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> unit(0.0, 1.0), alpha(0.05, 1.0), hue(0.0, 360.0);
    for (std::size_t i = 0; i < kCount; ++i) {
      rgb.emplace_back(unit(random), unit(random), unit(random), "");
      rgba.emplace_back(unit(random), unit(random), unit(random), alpha(random), "");
      hls.emplace_back(hue(random), unit(random), unit(random), "");
    }
  }
};

const Inputs& inputs() {
  static const Inputs in;
  return in;
}

template <class T>
const std::vector<T>& colors();
template <>
const std::vector<OvGcRGBColor>& colors() {
  return inputs().rgb;
}
template <>
const std::vector<OvGcRGBAColor>& colors() {
  return inputs().rgba;
}
template <>
const std::vector<OvGcHLSColor>& colors() {
  return inputs().hls;
}

constexpr int kBlock = 256;

/// Times `body(i)` over one block of the inputs cycled from `i`; gives nanoseconds.
template <class Body>
double time_block(std::size_t& i, std::size_t mask, Body& body) {
  const auto start = Clock::now();
  for (int k = 0; k < kBlock; ++k, i = (i + 1) & mask) body(i);
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

/// Times `op` beside its floors in alternating blocks over the same inputs, so that the
/// machine's noise falls on all of them alike. Reports nanoseconds per call of each as
/// counters, and `op`'s ratio to each floor whose name ends in "_ns" ("floor_ns" gives
/// "ratio", "qcolor_ns" gives "qcolor_ratio"). The benchmark's own time is per block.
template <class Op, class... Floors>
void side_by_side(benchmark::State& state, std::size_t mask, Op op,
                  std::pair<const char*, Floors>... floors) {
  constexpr std::size_t n = sizeof...(Floors);
  double op_ns = 0, floor_ns[n] = {};
  std::size_t i = 0, j[n] = {};
  for (auto _ : state) {
    const double t = time_block(i, mask, op);
    state.SetIterationTime(t * 1e-9);
    op_ns += t;
    std::size_t k = 0;
    ((floor_ns[k] += time_block(j[k], mask, floors.second), ++k), ...);
  }
  const double calls = static_cast<double>(state.iterations()) * kBlock;
  state.counters["ns"] = op_ns / calls;
  std::size_t k = 0;
  const auto report = [&](std::string name, double ns) {
    state.counters[name] = ns / calls;
    if (name == "floor_ns")
      state.counters["ratio"] = op_ns / ns;
    else if (name != "transform_ns")
      state.counters[name.substr(0, name.size() - 3) + "_ratio"] = op_ns / ns;
  };
  (report(floors.first, floor_ns[k++]), ...);
}

template <class F>
std::pair<const char*, F> floor(const char* name, F f) {
  return {name, f};
}

/// The floor's heap object: polymorphic, of `Size` bytes, deleted through its virtual
/// destructor, as a colour is.
struct FloorBase {
  virtual ~FloorBase() = default;
};
template <std::size_t Size>
struct FloorObject final : FloorBase {
  unsigned char bytes[Size - sizeof(FloorBase)];
};

/// The heap objects a conversion makes when it goes through the virtual table (a composed
/// one, two): `Objects` of the size of T, each made with `new (std::nothrow)` and deleted
/// through its virtual destructor.
template <class T, int Objects = 1>
void objects() {
  for (int k = 0; k < Objects; ++k) {
    FloorBase* object = new (std::nothrow) FloorObject<sizeof(T)>;
    benchmark::DoNotOptimize(object);
    delete object;
  }
}

// The transform that each conversion computes, on plain doubles, inline at every level of
// optimisation (at -O2 the compiler would otherwise call it, as it does not at -O3).
OVGC_FLATTEN void transform_rgb_to_hls(const OvGcRGBColor& c) {
  double out[3];
  ovgc::rgb_to_hls(c.r(), c.g(), c.b(), out);
  benchmark::DoNotOptimize(out);
}
OVGC_FLATTEN void transform_hls_to_rgb(const OvGcHLSColor& c) {
  double out[3];
  ovgc::hls_to_rgb(c.h(), c.l(), c.s(), out);
  benchmark::DoNotOptimize(out);
}
OVGC_FLATTEN void transform_rgba_to_rgb(const OvGcRGBAColor& c) {
  double out[3];
  benchmark::DoNotOptimize(ovgc::rgba_to_rgb(c.r(), c.g(), c.b(), c.a(), out));
  benchmark::DoNotOptimize(out);
}
OVGC_FLATTEN void transform_rgba_to_hls(const OvGcRGBAColor& c) {
  double rgb[3], out[3];
  if (!ovgc::rgba_to_rgb(c.r(), c.g(), c.b(), c.a(), rgb)) rgb[0] = rgb[1] = rgb[2] = 1.0;
  ovgc::rgb_to_hls(rgb[0], rgb[1], rgb[2], out);
  benchmark::DoNotOptimize(out);
}
void transform_copy(const OvGcRGBColor& c) {
  const double out[3] = {c.r(), c.g(), c.b()};
  benchmark::DoNotOptimize(out);
}
void transform_copy(const OvGcRGBAColor& c) {
  const double out[4] = {c.r(), c.g(), c.b(), c.a()};
  benchmark::DoNotOptimize(out);
}
void transform_copy(const OvGcHLSColor& c) {
  const double out[3] = {c.h(), c.l(), c.s()};
  benchmark::DoNotOptimize(out);
}

#ifdef OVGC_BENCH_QT
// The peer: the same conversions with QColor, components read out.
void qcolor_rgb_to_hsl(const OvGcRGBColor& c) {
  const QColor hsl = QColor::fromRgbF(c.r(), c.g(), c.b()).toHsl();
  benchmark::DoNotOptimize(hsl.hslHueF());
  benchmark::DoNotOptimize(hsl.lightnessF());
  benchmark::DoNotOptimize(hsl.hslSaturationF());
}
void qcolor_hsl_to_rgb(const OvGcHLSColor& c) {
  const QColor rgb = QColor::fromHslF(c.h() / 360.0, c.s(), c.l()).toRgb();
  benchmark::DoNotOptimize(rgb.redF());
  benchmark::DoNotOptimize(rgb.greenF());
  benchmark::DoNotOptimize(rgb.blueF());
}
#define OVGC_QCOLOR(f) f
#else
#define OVGC_QCOLOR(f) nullptr
#endif

/// What one operation on a Source costs at least: its transform, and the heap objects it
/// makes; and a peer doing the same, where there is one.
template <class Source>
struct Floor {
  void (*transform)(const Source&);
  void (*objects)();
  void (*peer)(const Source&) = nullptr;
  /// Fewer objects than the operation makes through the virtual table, where the library
  /// makes fewer: reported as "made_ratio".
  void (*made)() = nullptr;
};

/// `op` on every input in turn, beside its transform alone, its floor and its peer.
template <class Source, class Op>
void beside_floor(benchmark::State& state, Op op, Floor<Source> f) {
  const std::vector<Source>& source = colors<Source>();
  const auto body = [&](std::size_t i) { op(source[i]); };
  const auto transform = floor("transform_ns", [&](std::size_t i) { f.transform(source[i]); });
  const auto least = floor("floor_ns", [&](std::size_t i) {
    f.transform(source[i]);
    f.objects();
  });
  if (f.made)
    side_by_side(state, kMask, body, transform, least, floor("made_ns", [&](std::size_t i) {
                   f.transform(source[i]);
                   f.made();
                 }));
  else if (f.peer)
    side_by_side(state, kMask, body, transform, least,
                 floor("qcolor_ns", [&](std::size_t i) { f.peer(source[i]); }));
  else
    side_by_side(state, kMask, body, transform, least);
}

/// One conversion of every input in turn.
template <class Source>
void convert(benchmark::State& state, Conversion conversion, Floor<Source> f) {
  beside_floor(
      state,
      [conversion](const Source& c) {
        OvGcColor* result = nullptr;
        (c.*conversion)(result);
        benchmark::DoNotOptimize(result);
        delete result;
      },
      f);
}

// One conversion benchmark for each source model; each case names its conversion.
using RGB = OvGcRGBColor;
using HLS = OvGcHLSColor;
using RGBA = OvGcRGBAColor;
constexpr auto Convert_RGB = &convert<RGB>;
constexpr auto Convert_RGBA = &convert<RGBA>;
constexpr auto Convert_HLS = &convert<HLS>;
BENCHMARK_CAPTURE(Convert_RGB, ToHLS, &OvGcColor::as_hls,
                  {transform_rgb_to_hls, objects<HLS>, OVGC_QCOLOR(qcolor_rgb_to_hsl)})
    ->UseManualTime();
BENCHMARK_CAPTURE(Convert_RGB, ToRGB, &OvGcColor::as_rgb, {transform_copy, objects<RGB>})
    ->UseManualTime();
BENCHMARK_CAPTURE(Convert_RGB, ToRGBA, &OvGcColor::as_rgba, {transform_copy, objects<RGBA>})
    ->UseManualTime();
BENCHMARK_CAPTURE(Convert_HLS, ToHLS, &OvGcColor::as_hls, {transform_copy, objects<HLS>})
    ->UseManualTime();
BENCHMARK_CAPTURE(Convert_HLS, ToRGB, &OvGcColor::as_rgb,
                  {transform_hls_to_rgb, objects<RGB>, OVGC_QCOLOR(qcolor_hsl_to_rgb)})
    ->UseManualTime();
BENCHMARK_CAPTURE(Convert_HLS, ToRGBA, &OvGcColor::as_rgba,
                  {transform_hls_to_rgb, objects<RGBA, 2>, nullptr, objects<RGBA>})
    ->UseManualTime();
BENCHMARK_CAPTURE(Convert_RGBA, ToHLS, &OvGcColor::as_hls,
                  {transform_rgba_to_hls, objects<HLS, 2>, nullptr, objects<HLS>})
    ->UseManualTime();
BENCHMARK_CAPTURE(Convert_RGBA, ToRGB, &OvGcColor::as_rgb, {transform_rgba_to_rgb, objects<RGB>})
    ->UseManualTime();
BENCHMARK_CAPTURE(Convert_RGBA, ToRGBA, &OvGcColor::as_rgba, {transform_copy, objects<RGBA>})
    ->UseManualTime();

/// A clone of every input in turn; its floor is a copy into a new object of its size.
template <class T>
void BM_Clone(benchmark::State& state) {
  beside_floor<T>(state,
                  [](const T& c) {
                    OvDynObj* copy = c.clone();
                    benchmark::DoNotOptimize(copy);
                    delete copy;
                  },
                  {transform_copy, objects<T>});
}
BENCHMARK(BM_Clone<RGB>)->UseManualTime();
BENCHMARK(BM_Clone<RGBA>)->UseManualTime();
BENCHMARK(BM_Clone<HLS>)->UseManualTime();

/// Assignment through OvGcColor& of every input of Source to a target of Target; across
/// models its floor is that of the conversion it makes.
template <class Target, class Source>
void BM_Assign(benchmark::State& state, Floor<Source> f) {
  std::vector<Target> targets(colors<Target>().begin(), colors<Target>().begin() + 1024);
  std::size_t i = 0;
  beside_floor(
      state,
      [&](const Source& c) {
        OvGcColor& target = targets[i++ & 1023];
        target = static_cast<const OvGcColor&>(c);
        benchmark::DoNotOptimize(&target);
      },
      f);
}
// One assignment benchmark for each target model; each case names its source.
constexpr auto Assign_RGB_FromHLS = &BM_Assign<RGB, HLS>;
constexpr auto Assign_RGB_FromRGBA = &BM_Assign<RGB, RGBA>;
constexpr auto Assign_HLS_FromRGB = &BM_Assign<HLS, RGB>;
constexpr auto Assign_HLS_FromRGBA = &BM_Assign<HLS, RGBA>;
constexpr auto Assign_RGBA_FromRGB = &BM_Assign<RGBA, RGB>;
constexpr auto Assign_RGBA_FromHLS = &BM_Assign<RGBA, HLS>;
BENCHMARK_CAPTURE(Assign_RGB_FromHLS, Cross, {transform_hls_to_rgb, objects<RGB>})->UseManualTime();
BENCHMARK_CAPTURE(Assign_RGB_FromRGBA, Cross, {transform_rgba_to_rgb, objects<RGB>})
    ->UseManualTime();
BENCHMARK_CAPTURE(Assign_HLS_FromRGB, Cross, {transform_rgb_to_hls, objects<HLS>})->UseManualTime();
BENCHMARK_CAPTURE(Assign_HLS_FromRGBA, Cross, {transform_rgba_to_hls, objects<HLS, 2>})
    ->UseManualTime();
BENCHMARK_CAPTURE(Assign_RGBA_FromRGB, Cross, {transform_copy, objects<RGBA>})->UseManualTime();
BENCHMARK_CAPTURE(Assign_RGBA_FromHLS, Cross, {transform_hls_to_rgb, objects<RGBA, 2>})
    ->UseManualTime();

/// Comparison through OvGcColor& of every input of A with the input of B beside it.
template <class A, class B>
void BM_Compare(benchmark::State& state) {
  const std::vector<A>& a = colors<A>();
  const std::vector<B>& b = colors<B>();
  std::size_t i = 0;
  for (auto _ : state) {
    const OvGcColor& left = a[i];
    benchmark::DoNotOptimize(left.is_equal_to(b[(i * 7) & kMask], 0.25));
    i = (i + 1) & kMask;
  }
}
BENCHMARK(BM_Compare<RGB, HLS>);
BENCHMARK(BM_Compare<RGB, RGBA>);
BENCHMARK(BM_Compare<HLS, RGB>);
BENCHMARK(BM_Compare<HLS, RGBA>);
BENCHMARK(BM_Compare<RGBA, RGB>);
BENCHMARK(BM_Compare<RGBA, HLS>);

/// The same-class operations beside their floor: the same arithmetic and copies on plain
/// structs, with the name as a std::string. Each is measured with its operands seen as
/// OvGcColor (a virtual call and a type test) and as the class itself.
struct PlainRGB {
  std::string name;
  double r, g, b;
};

std::vector<PlainRGB> plain_rgb() {
  std::vector<PlainRGB> plain;
  for (const OvGcRGBColor& c : colors<OvGcRGBColor>()) plain.push_back({"", c.r(), c.g(), c.b()});
  return plain;
}

bool equal(const PlainRGB& a, const PlainRGB& b, double t) {
  const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return a.name == b.name && t * t > dr * dr + dg * dg + db * db;
}

/// A plain struct padded to the size of the object it stands for: the floor less what the
/// object's larger size costs in memory traffic. Reported as "sized_ratio".
template <class Plain, class Object>
struct Sized : Plain {
  explicit Sized(const Plain& plain) : Plain(plain) {}
  unsigned char pad[sizeof(Object) - sizeof(Plain)] = {};
};

template <class Object, class Plain>
std::vector<Sized<Plain, Object>> sized(const std::vector<Plain>& plain) {
  return {plain.begin(), plain.end()};
}

template <class Operand>
void BM_SameClass_AssignRGB(benchmark::State& state) {
  const std::vector<OvGcRGBColor>& source = colors<OvGcRGBColor>();
  std::vector<OvGcRGBColor> targets(source.begin(), source.begin() + 1024);
  const std::vector<PlainRGB> plain = plain_rgb();
  std::vector<PlainRGB> plain_targets(plain.begin(), plain.begin() + 1024);
  side_by_side(
      state, kMask,
      [&](std::size_t i) {
        Operand& target = targets[i & 1023];
        target = static_cast<const Operand&>(source[i]);
        benchmark::DoNotOptimize(&target);
      },
      floor("floor_ns", [&](std::size_t i) {
        plain_targets[i & 1023] = plain[i];
        benchmark::DoNotOptimize(&plain_targets[i & 1023]);
      }));
}

template <class Operand>
void BM_SameClass_CompareRGB(benchmark::State& state) {
  const std::vector<OvGcRGBColor>& c = colors<OvGcRGBColor>();
  const std::vector<PlainRGB> p = plain_rgb();
  const auto s = sized<OvGcRGBColor>(p);
  side_by_side(
      state, kMask,
      [&](std::size_t i) {
        const Operand& left = c[i];
        benchmark::DoNotOptimize(
            left.is_equal_to(static_cast<const Operand&>(c[(i * 7) & kMask]), 0.25));
      },
      floor(
          "floor_ns",
          [&](std::size_t i) { benchmark::DoNotOptimize(equal(p[i], p[(i * 7) & kMask], 0.25)); }),
      floor("sized_ns", [&](std::size_t i) {
        benchmark::DoNotOptimize(equal(s[i], s[(i * 7) & kMask], 0.25));
      }));
}
BENCHMARK(BM_SameClass_AssignRGB<OvGcColor>)->UseManualTime();
BENCHMARK(BM_SameClass_AssignRGB<OvGcRGBColor>)->UseManualTime();
BENCHMARK(BM_SameClass_CompareRGB<OvGcColor>)->UseManualTime();
BENCHMARK(BM_SameClass_CompareRGB<OvGcRGBColor>)->UseManualTime();

std::vector<OvGcRGBAMaterial> materials() {
  std::vector<OvGcRGBAMaterial> m(kMaterials);
  for (std::size_t i = 0; i < kMaterials; ++i) {
    m[i].set_diffuse_color_rgba(colors<OvGcRGBAColor>()[i]);
    m[i].set_shininess(static_cast<double>(i % 128));
    m[i].set_name("material");
  }
  return m;
}

/// A plain struct with the fields of a material and four plain colours: the floor of
/// material equality.
struct PlainColor {
  std::string name;
  double r, g, b, a;
};
struct PlainMaterial {
  std::string name, texture, bumpmap, reflectionmap;
  bool emitting, texture_on, bump_on, reflection_on, fresnel, casting, receiving;
  unsigned int id, backface;
  int mode;
  double shininess, transparency, intensity, softness, reflection, refraction;
  PlainColor colors[4];
};

bool near(double a, double b, double t) { return std::fabs(a - b) < t; }
bool equal(const PlainColor& a, const PlainColor& b, double t) {
  const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return a.name == b.name && t * t > dr * dr + dg * dg + db * db + da * da;
}
bool equal(const PlainMaterial& a, const PlainMaterial& b, double t) {
  if (!(a.emitting == b.emitting && a.texture_on == b.texture_on && a.bump_on == b.bump_on &&
        a.reflection_on == b.reflection_on && a.fresnel == b.fresnel && a.casting == b.casting &&
        a.receiving == b.receiving && a.id == b.id && a.backface == b.backface && a.mode == b.mode))
    return false;
  if (!(near(a.shininess, b.shininess, t) && near(a.transparency, b.transparency, t) &&
        near(a.intensity, b.intensity, t) && near(a.softness, b.softness, t) &&
        near(a.reflection, b.reflection, t) && near(a.refraction, b.refraction, t)))
    return false;
  if (!(a.name == b.name && a.texture == b.texture && a.bumpmap == b.bumpmap &&
        a.reflectionmap == b.reflectionmap))
    return false;
  for (int k = 0; k < 4; ++k)
    if (!equal(a.colors[k], b.colors[k], t)) return false;
  return true;
}

PlainMaterial plain(const OvGcRGBAMaterial& m) {
  const auto color = [](const OvGcRGBAColor& c) {
    return PlainColor{c.get_name().c_str(), c.r(), c.g(), c.b(), c.a()};
  };
  return {m.get_name().c_str(),
          m.get_texture_filename().c_str(),
          m.get_bumpmap_filename().c_str(),
          m.get_reflectionmap_filename().c_str(),
          m.is_emitting_light(),
          m.is_texture_enabled(),
          m.is_bumpmap_enabled(),
          m.is_reflectionmap_enabled(),
          m.is_fresnel_reflection_enabled(),
          m.is_casting_shadows(),
          m.is_receiving_shadows(),
          m.get_special_material_id(),
          m.get_backface(),
          m.get_texture_mode(),
          m.get_shininess(),
          m.get_transparency(),
          m.get_bump_intensity(),
          m.get_bump_softness(),
          m.get_reflection(),
          m.get_refraction(),
          {color(m.get_diffuse_color_rgba()), color(m.get_specular_color_rgba()),
           color(m.get_ambient_color_rgba()), color(m.get_emissive_color_rgba())}};
}

/// Equality of each material with a copy that differs as `change` makes it.
void material_equality(benchmark::State& state, void (*change)(OvGcRGBAMaterial&)) {
  const std::vector<OvGcRGBAMaterial> a = materials();
  std::vector<OvGcRGBAMaterial> b = a;
  for (OvGcRGBAMaterial& m : b) change(m);
  std::vector<PlainMaterial> pa, pb;
  for (std::size_t k = 0; k < kMaterials; ++k) {
    pa.push_back(plain(a[k]));
    pb.push_back(plain(b[k]));
  }
  const auto sa = sized<OvGcRGBAMaterial>(pa), sb = sized<OvGcRGBAMaterial>(pb);
  side_by_side(
      state, kMaterials - 1, [&](std::size_t i) { benchmark::DoNotOptimize(a[i] == b[i]); },
      floor("floor_ns",
            [&](std::size_t i) { benchmark::DoNotOptimize(equal(pa[i], pb[i], 1e-12)); }),
      floor("sized_ns",
            [&](std::size_t i) { benchmark::DoNotOptimize(equal(sa[i], sb[i], 1e-12)); }));
}

void BM_Material_EqualityEqual(benchmark::State& s) {
  material_equality(s, [](OvGcRGBAMaterial&) {});
}
void BM_Material_EqualityFirstTestFails(benchmark::State& s) {
  material_equality(s, [](OvGcRGBAMaterial& m) { m.set_emitting_light_state(true); });
}
void BM_Material_EqualityLastTestFails(benchmark::State& s) {
  material_equality(s, [](OvGcRGBAMaterial& m) { m.get_emissive_color_rgba().set_a(0.5); });
}
BENCHMARK(BM_Material_EqualityEqual)->UseManualTime();
BENCHMARK(BM_Material_EqualityFirstTestFails)->UseManualTime();
BENCHMARK(BM_Material_EqualityLastTestFails)->UseManualTime();

void BM_Material_Assign(benchmark::State& state) {
  const std::vector<OvGcRGBAMaterial> source = materials();
  std::vector<OvGcRGBAMaterial> targets(source.size());
  std::size_t i = 0;
  for (auto _ : state) {
    targets[i] = source[i];
    benchmark::DoNotOptimize(&targets[i]);
    i = (i + 1) & (kMaterials - 1);
  }
}
BENCHMARK(BM_Material_Assign);

void BM_Clone_RGBAMaterial(benchmark::State& state) {
  const std::vector<OvGcRGBAMaterial> m = materials();
  std::size_t i = 0;
  for (auto _ : state) {
    OvDynObj* copy = m[i].clone();
    benchmark::DoNotOptimize(copy);
    delete copy;
    i = (i + 1) & (kMaterials - 1);
  }
}
BENCHMARK(BM_Clone_RGBAMaterial);

/// A stream that throws away what it is given.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void BM_Dump_RGBAMaterialLevel3(benchmark::State& state) {
  const std::vector<OvGcRGBAMaterial> m = materials();
  Discard sink;
  std::ostream out(&sink);
  OvJournal journal(out);
  std::size_t i = 0;
  for (auto _ : state) {
    m[i].debug(journal, OV_DEBUG_ALL, false, 0);
    i = (i + 1) & (kMaterials - 1);
  }
}
BENCHMARK(BM_Dump_RGBAMaterialLevel3);

/// A material file of about 8 MB: materials as exporters write them, each one different;
/// with `pbr`, each with the physically based statements besides.
std::string generated_mtl(bool pbr = false) {
  std::string text = "# generated\n";
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; text.size() < (8u << 20); ++i) {
    char block[512];
    const int n = std::snprintf(
        block, sizeof block,
        "\nnewmtl material_%d\n\tNs %.6f\n\tNi 1.500000\n\td 1.000000\n\tTr 0.000000\n"
        "\tTf 1.000000 1.000000 1.000000\n\tillum 2\n\tKa %.6f %.6f %.6f\n"
        "\tKd %.6f %.6f %.6f\n\tKs 0.000000 0.000000 0.000000\n\tKe 0.000000 0.000000 "
        "0.000000\n\tmap_Kd -s 1 1 1 texture_%d.jpg\n\tbump -bm 0.5 bump_%d.jpg\n",
        i, 1000 * unit(random), unit(random), unit(random), unit(random), unit(random),
        unit(random), unit(random), i, i);
    text.append(block, static_cast<std::size_t>(n));
    if (!pbr) continue;
    const int m =
        std::snprintf(block, sizeof block,
                      "\tPr %.6f\n\tPm %.6f\n\tPc 0.5\n\tPcr 0.25\n"
                      "\tmap_Pr -clamp on roughness_%d.png\n\tnorm -bm 0.5 normal_%d.png\n",
                      unit(random), unit(random), i, i);
    text.append(block, static_cast<std::size_t>(m));
  }
  return text;
}

/// Reads from memory without copying it.
class MemoryBuffer : public std::streambuf {
 public:
  explicit MemoryBuffer(const std::string& text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

void BM_Mtl_Read8MB(benchmark::State& state) {
  const std::string text = generated_mtl();
  std::size_t materials = 0;
  for (auto _ : state) {
    MemoryBuffer buffer(text);
    std::istream in(&buffer);
    const std::vector<OvGcRGBAMaterial> read = OvGcMtl_read(in);
    materials = read.size();
    benchmark::DoNotOptimize(read.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["materials"] = static_cast<double>(materials);
}
BENCHMARK(BM_Mtl_Read8MB)->Unit(benchmark::kMillisecond);

/// The reader of either model on the same classic file, and on one whose blocks are all
/// physically based.
void BM_Mtl_ReadAny8MB(benchmark::State& state) {
  const std::string text = generated_mtl(state.range(0) != 0);
  std::size_t materials = 0;
  for (auto _ : state) {
    MemoryBuffer buffer(text);
    std::istream in(&buffer);
    const std::vector<OvGcAnyMaterial> read = OvGcMtl_read_any(in);
    materials = read.size();
    benchmark::DoNotOptimize(read.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["materials"] = static_cast<double>(materials);
}
BENCHMARK(BM_Mtl_ReadAny8MB)
    ->ArgName("physically_based")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

/// About 50 MB of the real material files of the test data, one after another, again and
/// again.
std::string real_mtl() {
  std::string one;
  for (const char* name : {"CornellBox-Original.mtl", "sponza.mtl", "ship.mtl", "monkey.mtl",
                           "base_link.mtl", "fuze.obj.mtl", "box-texture-options.mtl"}) {
    std::ifstream file(std::string(OVGC_BENCH_MTL_DATA) + "/" + name, std::ios::binary);
    one.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    one += '\n';
  }
  std::string text;
  while (text.size() < (50u << 20)) text += one;
  return text;
}

// Reading 50 MB of real materials one at a time, beside tinyobjloader's LoadMtl of the
// same text where Debian's libtinyobjloader-dev is installed, alternated.
void BM_Mtl_Read50MBReal(benchmark::State& state) {
  const std::string text = real_mtl();
  double ours = 0, peer = 0;
  std::size_t materials = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    {
      MemoryBuffer buffer(text);
      std::istream in(&buffer);
      materials = 0;
      OvGcMtl_read_each(in, [&materials](const OvGcRGBAMaterial&) { ++materials; });
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    ours += seconds;
#ifdef OVGC_BENCH_TINYOBJ
    const auto peer_start = Clock::now();
    {
      MemoryBuffer buffer(text);
      std::istream in(&buffer);
      std::map<std::string, int> names;
      std::vector<tinyobj::material_t> read;
      std::string warning, error;
      tinyobj::LoadMtl(&names, &read, &in, &warning, &error);
      benchmark::DoNotOptimize(read.data());
    }
    peer += std::chrono::duration<double>(Clock::now() - peer_start).count();
#endif
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["materials"] = static_cast<double>(materials);
  if (peer > 0) {
    state.counters["tinyobj_MBps"] =
        static_cast<double>(state.iterations() * text.size()) / peer / 1e6;
    state.counters["speedup"] = peer / ours;
  }
}
BENCHMARK(BM_Mtl_Read50MBReal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading and writing colours as text, in each notation, over the varied RGB inputs.
const OvGcNotation kNotations[] = {OvGcNotation::OWN, OvGcNotation::HEX, OvGcNotation::CSS_RGB,
                                   OvGcNotation::CSS_HSL, OvGcNotation::CSS_NAME};

const std::vector<std::string>& texts(OvGcNotation notation) {
  static std::vector<std::string> all[std::size(kNotations)];
  std::vector<std::string>& these = all[static_cast<int>(notation)];
  if (these.empty())
    for (const OvGcRGBColor& c : inputs().rgb) these.push_back(OvGc_format_color(c, notation));
  return these;
}

void BM_Notation_Parse(benchmark::State& state, OvGcNotation notation) {
  const std::vector<std::string>& in = texts(notation);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OvGc_parse_color(in[i]));
    i = (i + 1) & kMask;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Notation_Format(benchmark::State& state, OvGcNotation notation) {
  const std::vector<OvGcRGBColor>& in = inputs().rgb;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OvGc_format_color(in[i], notation));
    i = (i + 1) & kMask;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_Notation_Parse, Own, OvGcNotation::OWN);
BENCHMARK_CAPTURE(BM_Notation_Parse, Hex, OvGcNotation::HEX);
BENCHMARK_CAPTURE(BM_Notation_Parse, CssRgb, OvGcNotation::CSS_RGB);
BENCHMARK_CAPTURE(BM_Notation_Parse, CssHsl, OvGcNotation::CSS_HSL);
BENCHMARK_CAPTURE(BM_Notation_Parse, CssName, OvGcNotation::CSS_NAME);
BENCHMARK_CAPTURE(BM_Notation_Format, Own, OvGcNotation::OWN);
BENCHMARK_CAPTURE(BM_Notation_Format, Hex, OvGcNotation::HEX);
BENCHMARK_CAPTURE(BM_Notation_Format, CssRgb, OvGcNotation::CSS_RGB);
BENCHMARK_CAPTURE(BM_Notation_Format, CssHsl, OvGcNotation::CSS_HSL);
BENCHMARK_CAPTURE(BM_Notation_Format, CssName, OvGcNotation::CSS_NAME);

#ifdef OVGC_BENCH_ASSETS
// Importing the materials of an asset: the whole read, beside Assimp's import alone of the
// same file with the same flags, alternated; "assimp_share" is Assimp's time over the whole
// read's: the part of it spent inside Assimp, or for a glTF document, which the library reads
// from its JSON without Assimp, how many times longer Assimp takes.
void BM_Asset_Read(benchmark::State& state, const char* file) {
  const std::string path = std::string(OVGC_BENCH_ASSETS) + "/" + file;
  double assimp = 0, whole = 0;
  std::size_t materials = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    {
      Assimp::Importer importer;
      benchmark::DoNotOptimize(importer.ReadFile(path, 0));
    }
    const auto middle = Clock::now();
    std::vector<OvGcRGBAMaterial> read;
    benchmark::DoNotOptimize(OvGcAsset_read(path, read));
    const auto end = Clock::now();
    assimp += std::chrono::duration<double>(middle - start).count();
    const double seconds = std::chrono::duration<double>(end - middle).count();
    whole += seconds;
    state.SetIterationTime(seconds);
    materials = read.size();
  }
  state.counters["assimp_share"] = assimp / whole;
  state.counters["materials"] = static_cast<double>(materials);
}
BENCHMARK_CAPTURE(BM_Asset_Read, Gltf2CylinderEngine, "glTF2/draco/2CylinderEngine.gltf")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Asset_Read, GltfClearCoat, "glTF2/ClearCoat-glTF/ClearCoatTest.gltf")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Asset_Read, ObjSpider, "OBJ/spider.obj")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif

/// A palette of `lines` random RGB colours in the program's notation, as a file.
std::string palette_file(int lines) {
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("ovgc_bench_palette_" + std::to_string(getpid()) + "_" + std::to_string(lines) + ".txt"))
          .string();
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  char line[96];
  for (int i = 0; i < lines; ++i) {
    const int n = std::snprintf(line, sizeof line, "rgb %.6g %.6g %.6g\n", unit(random),
                                unit(random), unit(random));
    out.write(line, n);
  }
  return path;
}

/// The plain loop the program is measured against: `rgb R G B` lines read in large blocks,
/// parsed with from_chars, converted by the transform, written with to_chars in large
/// blocks to `out`. The same bytes as `ovgc convert --to hls` writes.
void plain_convert(const std::string& path, int out) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return;
  std::vector<char> input(1 << 16), output;
  output.reserve(1 << 17);
  std::string carry;
  const auto line = [&](const char* p, const char* end) {
    double rgb[3];
    p += 4;  // "rgb "
    for (double& c : rgb) {
      while (p < end && *p == ' ') ++p;
      p = std::from_chars(p, end, c).ptr;
    }
    double hls[3];
    ovgc::rgb_to_hls(rgb[0], rgb[1], rgb[2], hls);
    char text[96] = "hls";
    char* q = text + 3;
    for (double v : hls) {
      *q++ = ' ';
      q = std::to_chars(q, text + sizeof text, v).ptr;
    }
    *q++ = '\n';
    output.insert(output.end(), text, q);
    if (output.size() > (1 << 16)) {
      benchmark::DoNotOptimize(write(out, output.data(), output.size()));
      output.clear();
    }
  };
  for (std::size_t got; (got = std::fread(input.data(), 1, input.size(), in)) > 0;) {
    const char* p = input.data();
    const char* end = p + got;
    while (p < end) {
      const char* next = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (!next) {
        carry.append(p, end);
        break;
      }
      if (!carry.empty()) {
        carry.append(p, next);
        line(carry.data(), carry.data() + carry.size());
        carry.clear();
      } else {
        line(p, next);
      }
      p = next + 1;
    }
  }
  benchmark::DoNotOptimize(write(out, output.data(), output.size()));
  std::fclose(in);
}

/// Runs the program on `path` as standard input, its output into `out`; its exit status.
int run_program(const std::string& path, int out, const char* const* args) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files, out, 1);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, OVGC_BENCH_TOOL, &files, nullptr, const_cast<char* const*>(args),
                  environ) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&files);
  return status;
}

// `ovgc convert --to hls` on a palette of 10^6 lines, beside the plain loop, alternated;
// both write to /dev/null. Times per line; "ratio" is the program's to the loop's.
void BM_Program_ConvertPalette(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string path = palette_file(lines);
  const int null = open("/dev/null", O_WRONLY);
  const char* const args[] = {"ovgc", "convert", "--to", "hls", nullptr};
  {
    // The loop must write what the program writes, byte for byte.
    const std::string a = path + ".program", b = path + ".loop";
    const int fa = open(a.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int fb = open(b.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    run_program(path, fa, args);
    plain_convert(path, fb);
    close(fa);
    close(fb);
    const auto slurp = [](const std::string& file) {
      std::ifstream in(file, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const bool same = slurp(a) == slurp(b);
    std::remove(a.c_str());
    std::remove(b.c_str());
    if (!same) state.SkipWithError("the plain loop's output differs from the program's");
  }
  double program = 0, loop = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (run_program(path, null, args) != 0) state.SkipWithError("the program failed");
    const auto middle = Clock::now();
    plain_convert(path, null);
    const auto end = Clock::now();
    const double seconds = std::chrono::duration<double>(middle - start).count();
    state.SetIterationTime(seconds);
    program += seconds;
    loop += std::chrono::duration<double>(end - middle).count();
  }
  close(null);
  std::remove(path.c_str());
  const double per_line = 1e9 / (static_cast<double>(state.iterations()) * lines);
  state.counters["ns_per_line"] = program * per_line;
  state.counters["loop_ns_per_line"] = loop * per_line;
  state.counters["ratio"] = program / loop;
}
BENCHMARK(BM_Program_ConvertPalette)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

#ifdef OVGC_BENCH_PREVIEW
/// A classic material with every lighting colour, a quarter transparent.
OvGcRGBAMaterial lit_material() {
  OvGcRGBAMaterial m;
  m.set_ambient_color(OvGcRGBAColor(0.2, 0.1, 0.05, 1, ""));
  m.set_diffuse_color(OvGcRGBAColor(0.8, 0.4, 0.2, 1, ""));
  m.set_specular_color(OvGcRGBAColor(0.5, 0.5, 0.5, 1, ""));
  m.set_shininess(40);
  m.set_transparency(0.25);
  return m;
}

/// One sphere, side × side pixels, of `material` under `scene`.
void sphere(benchmark::State& state, const OvGcMaterial& material, const OvGcPreviewScene& scene) {
  const int side = static_cast<int>(state.range(0));
  OvGcImage image;
  std::string problem;
  OvGcPreview_render_sphere(material, side, image, problem, scene);  // the studio, made once
  for (auto _ : state) {
    benchmark::DoNotOptimize(OvGcPreview_render_sphere(material, side, image, problem, scene));
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

// The classic material shaded physically, through the default rule, under the studio.
void BM_Preview_Sphere(benchmark::State& state) { sphere(state, lit_material(), {}); }
BENCHMARK(BM_Preview_Sphere)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// The same material by the classic equation, as every picture was drawn before.
void BM_Preview_SphereClassic(benchmark::State& state) {
  OvGcPreviewScene scene;
  scene.shading = OvGcShading::CLASSIC;
  sphere(state, lit_material(), scene);
}
BENCHMARK(BM_Preview_SphereClassic)->Arg(256)->Unit(benchmark::kMicrosecond);

// Polished gold under a clear coat: four samples a pixel in the highlight, two layers.
void BM_Preview_SphereClearcoatMetal(benchmark::State& state) {
  using P = OvGcPBRMaterial;
  P m;
  const double gold[3] = {1, 0.77, 0.34};
  for (std::uint32_t k = 0; k < 3; ++k) m.set(P::BASE_COLOR + k, gold[k]);
  m.set(P::METALLIC, 1);
  m.set(P::ROUGHNESS, 0.3);
  m.set_extension(P::CLEARCOAT, true);
  m.set(P::CLEARCOAT_FACTOR, 1);
  m.set(P::CLEARCOAT_ROUGHNESS, 0.05);
  sphere(state, m, {});
}
BENCHMARK(BM_Preview_SphereClearcoatMetal)->Arg(256)->Unit(benchmark::kMicrosecond);

// An environment of 512 × 256 texels prefiltered: its reflections and diffuse light.
void BM_Preview_Environment(benchmark::State& state) {
  const int width = 512, height = 256;
  std::vector<float> rgb(static_cast<std::size_t>(width) * height * 3);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> light(0, 4);
  for (float& v : rgb) v = light(random);
  for (auto _ : state)
    benchmark::DoNotOptimize(OvGcEnvironment::from_pixels(rgb.data(), width, height));
}
BENCHMARK(BM_Preview_Environment)->Unit(benchmark::kMillisecond);

// `ovgc preview` of 100 seeded materials at --size 256 into a PNG sheet, on N threads.
void BM_Preview_Program100(benchmark::State& state) {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/ovgc_bench_preview_" +
                          std::to_string(getpid());
  std::filesystem::create_directory(dir);
  const std::string mtl = dir + "/hundred.mtl", png = dir + "/hundred.png";
  {
    std::ofstream out(mtl);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 100; ++i)
      out << "newmtl m" << i << "\nKa 0.1 0.1 0.1\nKd " << unit(random) << ' ' << unit(random)
          << ' ' << unit(random) << "\nKs 0.5 0.5 0.5\nNs "
          << 1 + static_cast<int>(unit(random) * 900) << "\nd " << (i % 5 ? 1 : 0.6) << "\n\n";
  }
  const std::string jobs = std::to_string(state.range(0));
  const char* const args[] = {"ovgc",   "preview",    mtl.c_str(), "--size",    "256",
                              "--jobs", jobs.c_str(), "-o",        png.c_str(), nullptr};
  const int null = open("/dev/null", O_WRONLY);
  for (auto _ : state)
    if (run_program("/dev/null", null, args) != 0) state.SkipWithError("the program failed");
  close(null);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Preview_Program100)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One colour swatch of side × side pixels.
void BM_Preview_Swatch(benchmark::State& state) {
  const OvGcRGBAColor color(0.5, 0.25, 0.1, 0.5, "");
  const int side = static_cast<int>(state.range(0));
  OvGcImage image;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OvGcPreview_render_swatch(color, side, side, image));
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_Preview_Swatch)->Arg(256)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  const auto size = [](const char* name, std::size_t bytes) {
    benchmark::AddCustomContext(std::string("sizeof ") + name, std::to_string(bytes));
  };
  size("OvString", sizeof(OvString));
  size("OvGcRGBColor", sizeof(OvGcRGBColor));
  size("OvGcRGBAColor", sizeof(OvGcRGBAColor));
  size("OvGcHLSColor", sizeof(OvGcHLSColor));
  size("OvGcRGBAMaterial", sizeof(OvGcRGBAMaterial));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
