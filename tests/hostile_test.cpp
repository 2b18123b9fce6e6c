// Hostile numbers: NaN, infinities, signed zeros, the smallest subnormal, the largest
// double, and the values one ulp either side of every bound and threshold, through every
// setter, component constructor, conversion, comparison and dump.

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <ovgchlscolor_i.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbamaterial_i.h>
#include <ovgcrgbcolor_i.h>

#include "ovgctest.h"

namespace {

using Limits = std::numeric_limits<double>;

// Each value with its neighbours one ulp below and above.
void add_with_neighbours(std::vector<double>& values, double v) {
  // Around 0.0 the neighbours are the smallest subnormals of either sign, so a bound at zero is
  // probed from both sides.
  values.push_back(std::nextafter(v, -kInf));
  values.push_back(v);
  values.push_back(std::nextafter(v, kInf));
}

std::vector<double> hostile_values() {
  std::vector<double> values = {kNaN,
                                -kNaN,
                                kInf,
                                -kInf,
                                0.0,
                                -0.0,
                                Limits::denorm_min(),
                                -Limits::denorm_min(),
                                Limits::max(),
                                -Limits::max(),
                                Limits::min()};
  // Several of these are bounds used by the tests below: 360 for hue, 128 for shininess, 3.5 for
  // refraction, and 1 and -1 for bump intensity.
  for (double v : {0.0, 1.0, -1.0, 0.1, 0.5, 3.5, 128.0, 360.0, 1e-12, 0.5 + 1e-12, 1 - 1e-12,
                   2e-12, 359.999999999999, 60.0, 300.0})
    add_with_neighbours(values, v);
  return values;
}

// The first element must stay NaN, because the conversion test picks its NaN input as kValues[0].
const std::vector<double> kValues = hostile_values();

// What clamping into [min, max] must store for `in`.
void expect_clamped(double got, double in, double min, double max) {
  // NaN needs its own branch: it compares unequal even to itself, and both range checks below
  // would be false for it.
  if (std::isnan(in)) {
    EXPECT_TRUE(std::isnan(got)) << in;
  } else {
    EXPECT_EQ(got, in < min ? min : in > max ? max : in) << in;
    // Equality cannot tell -0.0 from 0.0, so the sign is checked separately. With a minimum of 0,
    // an input of -0.0 is not below the bound and must keep its sign, while a tiny negative number
    // must become +0.0.
    EXPECT_EQ(std::signbit(got), std::signbit(in < min ? min : in > max ? max : in)) << in;
  }
}

bool in_range(double v, double min, double max) { return v >= min && v <= max; }

// Every component line of a dump reads back as the stored value.
void expect_dump_reads_back(const OvDynObj& object, const std::vector<double>& stored) {
  const std::string text = dump(object, 2);
  std::size_t at = 0;
  for (double v : stored) {
    // The search resumes just past the previous separator, so the values must be listed in the
    // order the dump prints them.
    at = text.find(": ", at);
    ASSERT_NE(at, std::string::npos);
    at += 2;
    const double read = std::strtod(text.c_str() + at, nullptr);
    if (std::isnan(v)) {
      // The text must be exactly this, so a NaN with its sign bit set may not print as "-nan".
      EXPECT_EQ(text.compare(at, 4, "nan\n"), 0);
    } else {
      // Exact equality requires the dump to print enough digits to restore the same double.
      EXPECT_EQ(read, v) << text;
    }
  }
}

}  // namespace

TEST(HostileNumbers, ColourSettersAndConstructorsClampAndKeepNaN) {
  const double rgb_max = OvGcRGBColor::RGB_PARAMETER_MAX_;
  const double hue_max = OvGcHLSColor::H_PARAMETER_MAX_;
  for (double v : kValues) {
    SCOPED_TRACE(v);
    OvGcRGBColor rgb;
    rgb.set_r(v);
    rgb.set_g(v);
    rgb.set_b(v);
    for (double got : {rgb.r(), rgb.g(), rgb.b()}) expect_clamped(got, v, 0, rgb_max);
    // The array constructor is exercised here and the component constructor by the HLS colour
    // below; both must clamp as the setters do.
    const double four[] = {v, v, v, v};
    const OvGcRGBAColor rgba(four, "n");
    for (double got : {rgba.r(), rgba.g(), rgba.b(), rgba.a()}) expect_clamped(got, v, 0, 1);
    const OvGcHLSColor hls(v, v, v, "n");
    expect_clamped(hls.h(), v, 0, hue_max);
    expect_clamped(hls.l(), v, 0, 1);
    expect_clamped(hls.s(), v, 0, 1);
    expect_dump_reads_back(rgb, {rgb.r(), rgb.g(), rgb.b()});
    expect_dump_reads_back(hls, {hls.h(), hls.l(), hls.s()});
  }
}

TEST(HostileNumbers, MaterialSettersClampAndKeepNaN) {
  using Setter = void (OvGcMaterial::*)(double);
  using Getter = double (OvGcMaterial::*)() const;
  // Pairs each setter with its getter and permitted range. Refraction starts at 1, so an input of
  // 0.0 must be stored as 1, and bump intensity alone accepts negatives.
  const struct {
    Setter set;
    Getter get;
    double min, max;
  } rows[] = {
      {&OvGcMaterial::set_shininess, &OvGcMaterial::get_shininess, 0, 128},
      {&OvGcMaterial::set_transparency, &OvGcMaterial::get_transparency, 0, 1},
      {&OvGcMaterial::set_bump_intensity, &OvGcMaterial::get_bump_intensity, -1, 1},
      {&OvGcMaterial::set_bump_softness, &OvGcMaterial::get_bump_softness, 0, 1},
      {&OvGcMaterial::set_reflection, &OvGcMaterial::get_reflection, 0, 1},
      {&OvGcMaterial::set_refraction, &OvGcMaterial::get_refraction, 1, 3.5},
  };
  for (double v : kValues) {
    SCOPED_TRACE(v);
    OvGcRGBAMaterial m;
    for (const auto& r : rows) {
      (m.*r.set)(v);
      expect_clamped((m.*r.get)(), v, r.min, r.max);
    }
    const OvGcRGBAColor c;
    // Passes the same value through the constructor, which has to apply the same limits as the
    // setters.
    const OvGcRGBAMaterial full("m", c, c, c, c, v, v, "", OvGcMaterial::MODULATE, "", v, v, v, "",
                                v, 0, 0);
    for (const auto& r : rows) expect_clamped((full.*r.get)(), v, r.min, r.max);
    // A NaN tolerance must fail even when an object is compared with itself, so identity may not
    // short-circuit the comparison.
    EXPECT_FALSE(m.is_equal_to(m, kNaN));
    // After the loop above, a NaN input sits in all six properties, which makes the material
    // unequal to itself.
    EXPECT_EQ(m == m, !std::isnan(v));
    EXPECT_EQ(m != m, !(m == m));
    // The scalar setters must leave the default diffuse colour untouched.
    expect_dump_reads_back(m.get_diffuse_color_rgba(), {0, 1, 0, 1});
  }
}

TEST(HostileNumbers, ConversionsStayInRangeAndNeverTrap) {
  using Conversion = void (OvGcColor::*)(OvGcColor*&) const;
  const Conversion conversions[] = {&OvGcColor::as_hls, &OvGcColor::as_rgb, &OvGcColor::as_rgba};
  long converted = 0;
  // Only x and y run through the full list; z takes seven values to bound the run time. With 56
  // values, four sources and three conversions, that makes 56 * 56 * 7 * 4 * 3 = 263424
  // conversions. Reusing x as z also yields inputs with equal components.
  for (double x : kValues)
    for (double y : kValues)
      for (double z : {kValues[0], 0.0, 0.25, 1.0, 1e-12, std::nextafter(1e-12, 1.0), x}) {
        const double alphas[] = {z, 1.0};
        // The hue is scaled by 360 so that unit inputs spread over the whole circle, for example
        // 0.5 becomes 180. The largest double overflows to infinity here, which the constructor
        // must clamp as well.
        const std::unique_ptr<OvGcColor> sources[] = {
            std::make_unique<OvGcRGBColor>(x, y, z, "n"),
            std::make_unique<OvGcRGBAColor>(x, y, z, alphas[0], "n"),
            std::make_unique<OvGcRGBAColor>(x, y, z, alphas[1], "n"),
            std::make_unique<OvGcHLSColor>(x * 360, y, z, "n")};
        const bool has_nan = std::isnan(x) || std::isnan(y) || std::isnan(z);
        for (const auto& source : sources)
          for (Conversion conversion : conversions) {
            OvGcColor* raw = nullptr;
            ((*source).*conversion)(raw);
            // The caller owns the colour that the conversion hands back through the pointer.
            const std::unique_ptr<OvGcColor> result(raw);
            ASSERT_NE(result, nullptr);
            ++converted;
            // Assignment and comparison across models convert as the conversion does.
            const std::unique_ptr<OvDynObj> target(result->clone());
            OvGcColor& assigned = static_cast<OvGcColor&>(*target);
            assigned.set_name("other");
            assigned = *source;
            // Comparing text rather than colours lets NaN components match, since operator== would
            // reject them.
            EXPECT_EQ(dump(assigned, 2), dump(*result, 2));
            if (!source->is_color_model_superset_of(*result)) {
              // The tolerance is tiny but not zero, because the strict comparison would reject
              // equal values at zero. The two answers must agree; neither has to be true.
              EXPECT_EQ(result->is_equal_to(*source, 1e-300),
                        result->is_equal_to(assigned, 1e-300));
            }
            // NaN survives clamping and conversion may carry it along, so the range checks apply
            // only to inputs without it.
            if (has_nan) continue;
            if (const auto* hls = OvGcHLSColor::cast(result.get())) {
              EXPECT_TRUE(in_range(hls->h(), 0, 360) && in_range(hls->l(), 0, 1) &&
                          in_range(hls->s(), 0, 1));
            } else if (const auto* rgb = OvGcRGBColor::cast(result.get())) {
              EXPECT_TRUE(in_range(rgb->r(), 0, 1) && in_range(rgb->g(), 0, 1) &&
                          in_range(rgb->b(), 0, 1));
            } else {
              // A result that is neither HLS nor RGB has to be RGBA.
              const auto* rgba = OvGcRGBAColor::cast(result.get());
              ASSERT_NE(rgba, nullptr);
              EXPECT_TRUE(in_range(rgba->r(), 0, 1) && in_range(rgba->g(), 0, 1) &&
                          in_range(rgba->b(), 0, 1) && in_range(rgba->a(), 0, 1));
            }
          }
      }
  std::printf("%zu hostile values, %ld conversions\n", kValues.size(), converted);
}

TEST(HostileNumbers, ComparisonsWithHostileTolerances) {
  const OvGcRGBColor rgb(0.25, 0.5, 0.75, "n");
  const OvGcRGBAColor rgba(0.25, 0.5, 0.75, 1, "n");
  const OvGcHLSColor hls(210, 0.5, 0.5, "n");
  const OvGcColor* colors[] = {&rgb, &rgba, &hls};
  for (double tolerance : kValues) {
    SCOPED_TRACE(tolerance);
    for (const OvGcColor* a : colors)
      for (const OvGcColor* b : colors) {
        const bool equal = a->is_equal_to(*b, tolerance);
        // This compares addresses, so a colour compared with itself under a NaN tolerance is left
        // unasserted.
        if (std::isnan(tolerance) && a != b) {
          EXPECT_FALSE(equal);
        }
        // Differences between these finite components are always below infinity, so every pair
        // matches, across models too.
        if (tolerance == kInf) {
          EXPECT_TRUE(equal);
        }
        EXPECT_EQ(*a != *b, !(*a == *b));
      }
  }
}

TEST(HostileNumbers, DumpIndentsNearIntMaxNeverOverflow) {
  const OvGcRGBColor rgb(0.25, 0.5, 0.75, "n");
  const OvGcRGBAColor rgba(0.25, 0.5, 0.75, 1, "n");
  const OvGcHLSColor hls(210, 0.5, 0.5, "n");
  const OvGcRGBAMaterial material;
  const OvDynObj* objects[] = {&rgb, &rgba, &hls, &material};
  // Nested sections indent two further, so adding 2 to INT_MAX or INT_MAX - 1 would overflow a
  // signed int, and INT_MAX - 3 would overflow at the second step. Levels 0 and 1 must print
  // nothing, which also avoids building padding of about two billion spaces.
  for (const OvDynObj* object : objects)
    for (int indent : {INT_MAX, INT_MAX - 1, INT_MAX - 3})
      for (int level : {0, 1}) {
        SCOPED_TRACE(indent);
        EXPECT_EQ(dump(*object, level, indent), "");
      }
}
