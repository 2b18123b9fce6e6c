// Conversion between the colour models, and assignment and comparison across them.

#include <ovgcconvert.h>
#include <ovgchlscolor_i.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbcolor_i.h>

#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ovgctest.h"

namespace {

using Triple = std::array<double, 3>;
using Conversion = void (OvGcColor::*)(OvGcColor*&) const;

// The result of one conversion, checked to be of class T.
template <class T>
std::unique_ptr<T> convert(const OvGcColor& source, Conversion conversion) {
  // Must start null: a conversion reports a pointer that is not null on entry, which
  // NonNullOutParameterIsReportedAndOverwritten checks.
  OvGcColor* result = nullptr;
  (source.*conversion)(result);
  EXPECT_NE(result, nullptr);
  // Compares the dynamic type, so a conversion that returned another colour model fails here and
  // not in a later comparison of components.
  EXPECT_EQ(result ? result->type() : nullptr, T::type_id());
  return std::unique_ptr<T>(T::cast(result));
}

Triple hls_of(const Triple& rgb) {
  // The input passes through the constructor first and is clamped there, so the tables below can
  // only exercise components within range.
  const auto c = convert<OvGcHLSColor>(OvGcRGBColor(rgb.data(), "n"), &OvGcColor::as_hls);
  return {c->h(), c->l(), c->s()};
}

Triple rgb_of_hls(const Triple& hls) {
  const auto c = convert<OvGcRGBColor>(OvGcHLSColor(hls.data(), "n"), &OvGcColor::as_rgb);
  return {c->r(), c->g(), c->b()};
}

// Takes four numbers and not an array, since Triple has no room for alpha; the constructor clamps
// alpha along with the channels.
Triple rgb_of_rgba(double r, double g, double b, double a) {
  const auto c = convert<OvGcRGBColor>(OvGcRGBAColor(r, g, b, a, "n"), &OvGcColor::as_rgb);
  return {c->r(), c->g(), c->b()};
}

// HookTest supplies calls, last_file, last_line and last_rule, from which these tests tell whether
// a broken rule was reported. Tests that do not look at reports use plain TEST.
class CrossModel : public HookTest {};

}  // namespace

TEST(Conversion, RGBToHLSWorkedValuesAndEdges) {
  // The results are compared exactly. For 0.25 0.5 0.75 the largest and smallest channels are 0.75
  // and 0.25, so lightness is 0.5 and saturation 0.5 / 1; blue is largest, so the hue is 240 + 60
  // * (0.25 - 0.5) / 0.5 = 210.
  const struct {
    Triple rgb, hls;
  } rows[] = {
      {{1, 0, 0}, {0, 0.5, 1}},  // the computed hue 360 becomes 0
      {{1, 0.5, 0}, {30, 0.5, 1}},
      {{0.25, 0.5, 0.75}, {210, 0.5, 0.5}},
      {{0.75, 0.25, 0.25}, {0, 0.5, 0.5}},
      {{0.5, 1, 0.5}, {120, 0.75, 1}},
      {{0.5, 0.5, 0.5}, {0, 0.5, 0}},
      {{1, 1, 1}, {0, 1, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{1e-12, 1e-12, 1e-12}, {0, 1e-12, 0}},  // a grey at the lightness threshold
      {{0.3, 0.3, 0.3}, {0, 0.3, 0}},
      {{1e-13, 0, 0}, {0, 0, 0}},    // below the threshold lightness is 0
      {{1, 0, 1e-14}, {0, 0.5, 1}},  // a hue of 359.9999999999994 wraps to 0
      {{1, 1, 0}, {60, 0.5, 1}},     // ties: red before green before blue
      {{1, 0, 1}, {300, 0.5, 1}},
      {{0, 1, 1}, {180, 0.5, 1}},
      {{0, 1, 0}, {120, 0.5, 1}},
      {{0, 0, 1}, {240, 0.5, 1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.rgb));
    EXPECT_EQ(hls_of(r.rgb), r.hls);
  }
  // A lightness within 1e-12 above one half still takes the lower saturation formula.
  const Triple half = hls_of({1, 1e-12, 1e-12});
  EXPECT_EQ(half[1], 0.5000000000005);
  // The lower formula divides the channels' spread by their sum. The upper one would divide by 2
  // minus the sum, which here equals the spread, and give 1.
  EXPECT_EQ(half[2], (1 - 1e-12) / (1 + 1e-12));
  // Blue at 1e-13 puts the hue 6e-12 below 360, far enough not to wrap, whereas the 1e-14 in the
  // table leaves it only 6e-13 below and gives 0.
  const Triple below_wrap = hls_of({1, 0, 1e-13});
  EXPECT_NEAR(below_wrap[0], 359.999999999994, 1e-9);
  // The tolerance of the check above would also accept 360 itself, so this bound shows that the
  // hue lies clearly below it.
  EXPECT_LT(below_wrap[0], 359.999999999999);
}

TEST(Conversion, HLSToRGBWorkedValuesAndEdges) {
  // For 90 0.25 0.5 the largest channel is 0.25 * 1.5 = 0.375 and the smallest 2 * 0.25 - 0.375 =
  // 0.125. Hue 90 is halfway from yellow to green, so red is halfway between them, 0.25. At
  // lightness 0.75 the largest is 0.75 + 0.5 - 0.375 = 0.875 instead.
  const struct {
    Triple hls, rgb;
  } rows[] = {
      {{210, 0.5, 0.5}, {0.25, 0.5, 0.75}},
      {{90, 0.25, 0.5}, {0.25, 0.375, 0.125}},
      {{90, 0.75, 0.5}, {0.75, 0.875, 0.625}},
      {{45, 0.5, 1}, {1, 0.75, 0}},
      {{0, 0.5, 0}, {0.5, 0.5, 0.5}},
      {{360, 0.5, 1}, {1, 0, 0}},  // 360 is the hue 0
      {{360, 1, 0}, {1, 1, 1}},
      {{200, 0, 1}, {0, 0, 0}},  // lightness 0 is black whatever the rest
      {{123, 0, 0.3}, {0, 0, 0}},
      {{77, 0.3, 0}, {0.3, 0.3, 0.3}},  // saturation 0 is the grey of its lightness
      {{300, 0.5, 1}, {1, 0, 1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.hls));
    EXPECT_EQ(rgb_of_hls(r.hls), r.rgb);
  }
}

TEST(Conversion, HuesJustBelow360AreInTheLastSextant) {
  // Blue is what remains of the last sextant: 0.1 / 60, about 0.0017. A hue taken for 360 would
  // give exactly 0, hence the check that it is greater.
  const Triple near = rgb_of_hls({359.9, 0.5, 1});
  EXPECT_EQ(near[0], 1.0);
  EXPECT_EQ(near[1], 0.0);
  EXPECT_GT(near[2], 0.0);
  EXPECT_LT(near[2], 0.01);
  // The largest double below 360 is about 5.7e-14 away from it, which leaves blue near 9.5e-16,
  // still above 0.
  const Triple last = rgb_of_hls({std::nextafter(360.0, 0.0), 0.5, 1});
  EXPECT_EQ(last[0], 1.0);
  EXPECT_EQ(last[1], 0.0);
  EXPECT_GT(last[2], 0.0);
  EXPECT_LT(last[2], 1e-15);
}

TEST(Conversion, RGBAToRGBDividesOutAlpha) {
  // Each channel is divided by alpha and capped at 1: 0.5 0.25 0 at alpha 0.5 gives 1 0.5 0, and
  // 0.8 / 0.5 = 1.6 becomes 1. Alpha 2e-12 lies just above the limit for full transparency, so the
  // division still takes place.
  const struct {
    std::array<double, 4> rgba;
    Triple rgb;
  } rows[] = {
      {{0.5, 0.25, 0, 0.5}, {1, 0.5, 0}},  {{0.8, 0.8, 0.8, 0.5}, {1, 1, 1}},
      {{0.2, 0.4, 0.6, 2e-12}, {1, 1, 1}},  // capped, and still named
      {{0, 0, 0, 0.3}, {0, 0, 0}},         {{0.2, 0.4, 0.6, 1}, {0.2, 0.4, 0.6}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.rgba));
    EXPECT_EQ(rgb_of_rgba(r.rgba[0], r.rgba[1], r.rgba[2], r.rgba[3]), r.rgb);
    const OvGcRGBAColor source(r.rgba.data(), "named");
    // The name tells a white reached by capping from the white of a fully transparent colour,
    // which loses its name.
    EXPECT_STREQ(convert<OvGcRGBColor>(source, &OvGcColor::as_rgb)->get_name().c_str(), "named");
  }
}

TEST(Conversion, FullyTransparentBecomesUnnamedWhite) {
  // 1e-12 itself still counts as transparent; the 2e-12 of the test above does not.
  for (double alpha : {0.0, 1e-12, 5e-13}) {
    SCOPED_TRACE(alpha);
    const OvGcRGBAColor source(0.2, 0.4, 0.6, alpha, "glass");
    const auto rgb = convert<OvGcRGBColor>(source, &OvGcColor::as_rgb);
    // Equality includes the name, so the empty one here checks that "glass" is dropped. The HLS
    // result below is the same unnamed white: hue 0, lightness 1, saturation 0.
    EXPECT_EQ(*rgb, OvGcRGBColor(1, 1, 1, ""));
    const auto hls = convert<OvGcHLSColor>(source, &OvGcColor::as_hls);
    EXPECT_EQ(*hls, OvGcHLSColor(0, 1, 0, ""));
  }
}

TEST(Conversion, ComposedWorkedValues) {
  // Dividing out alpha gives 1 0.5 0, whose hue is 30, lightness 0.5 and saturation 1; without
  // that step the lightness would be 0.25.
  const auto hls = convert<OvGcHLSColor>(OvGcRGBAColor(0.5, 0.25, 0, 0.5, "n"), &OvGcColor::as_hls);
  EXPECT_EQ(*hls, OvGcHLSColor(30, 0.5, 1, "n"));
  const auto rgba = convert<OvGcRGBAColor>(OvGcHLSColor(0, 0.5, 1, "n"), &OvGcColor::as_rgba);
  EXPECT_EQ(*rgba, OvGcRGBAColor(1, 0, 0, 1, "n"));
  EXPECT_TRUE(rgba->is_color_model_superset_of(*hls));
}

namespace {

/// Colours whose own conversion into RGB gives a fixed colour, which their composed
/// conversions must go through.
template <class Base>
struct FixedRGB : Base {
  using Base::Base;
  // Ignores the source's own components and hands the caller a new colour to delete. With nothrow
  // new, a failed allocation leaves the result null and throws nothing.
  void as_rgb(OvGcColor*& result) const override {
    result = new (std::nothrow) OvGcRGBColor(0, 0, 1, "fixed");
  }
};

}  // namespace

TEST(Conversion, ComposedConversionsOfASubclassGoThroughItsOwnRGB) {
  const FixedRGB<OvGcRGBAColor> rgba(1, 0, 0, 1, "red");
  // The source is red, so a conversion working straight from its components would give hue 0 and
  // the name "red". Hue 240 and "fixed" can only come from the override.
  EXPECT_EQ(*convert<OvGcHLSColor>(rgba, &OvGcColor::as_hls), OvGcHLSColor(240, 0.5, 1, "fixed"));
  const FixedRGB<OvGcHLSColor> hls(0, 0.5, 1, "red");
  EXPECT_EQ(*convert<OvGcRGBAColor>(hls, &OvGcColor::as_rgba), OvGcRGBAColor(0, 0, 1, 1, "fixed"));
}

namespace {

/// A subclass with nothing of its own: its composed conversions take the two steps.
template <class Base>
struct TwoSteps : Base {
  using Base::Base;
};

/// The bits of every component of `c` and its name, to compare two results exactly.
std::string exactly(const OvGcColor& c) {
  // Starting from zeros keeps the fourth slot equal in two HLS results, which fill just three.
  double values[4] = {};
  if (const auto* x = OvGcHLSColor::cast(&c))
    values[0] = x->h(), values[1] = x->l(), values[2] = x->s();
  else if (const auto* y = OvGcRGBAColor::cast(&c))
    values[0] = y->r(), values[1] = y->g(), values[2] = y->b(), values[3] = y->a();
  // The length is given because the bits may hold zero bytes. The name follows a prefix of fixed
  // size, so the two cannot run into each other, and NaN results compare equal when their bits do.
  std::string bits(reinterpret_cast<const char*>(values), sizeof values);
  return bits + c.get_name().c_str();
}

}  // namespace

TEST(Conversion, ComposedConversionsInOneGoGiveWhatTheirTwoStepsGive) {
  // The hand-picked rows cover alpha at and below the transparency limit, NaN in several places, a
  // negative alpha that clamps to 0, and a lightness right at the border between the two
  // saturation formulas.
  std::vector<std::array<double, 4>> inputs = {
      {0, 0, 0, 0},         {1, 1, 1, 1},           {-0.0, 0.5, 1, 1e-12},   {0.5, 0.5, 0.5, 1e-13},
      {0.9, 0.1, 0.5, 0.2}, {kNaN, 0.5, 0.5, 0.5},  {0.5, 0.5, 0.5, kNaN},   {0.3, 0.2, 0.1, -0.5},
      {360, 0.5, 1, 1},     {0, 0.5 + 1e-12, 1, 1}, {kNaN, kNaN, kNaN, kNaN}};
  // A fixed seed gives the same inputs on each run with the same library, so a failure can be
  // repeated.
  std::mt19937_64 random(2026);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 4096; ++i)
    inputs.push_back({unit(random), unit(random), unit(random), unit(random)});
  const char* const names[] = {"", "n", "a name of more than fifteen bytes"};
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto& v = inputs[i];
    // Each input gets one of the three names in turn, not all three.
    const char* const name = names[i % 3];
    SCOPED_TRACE(::testing::PrintToString(v));
    const OvGcRGBAColor rgba(v[0], v[1], v[2], v[3], name);
    const TwoSteps<OvGcRGBAColor> rgba_in_two(v[0], v[1], v[2], v[3], name);
    // Scaling by 360 spreads the unit values over the hue range. The hand-picked 360 becomes
    // 129600, which the constructor clamps back to 360.
    const OvGcHLSColor hls(v[0] * 360, v[1], v[2], name);
    const TwoSteps<OvGcHLSColor> hls_in_two(v[0] * 360, v[1], v[2], name);
    // The plain class and its empty subclass get the same arguments, so differing bits or names
    // mean that the direct way and the two steps have drifted apart. A change to either must keep
    // them equal to the last bit.
    EXPECT_EQ(exactly(*convert<OvGcHLSColor>(rgba, &OvGcColor::as_hls)),
              exactly(*convert<OvGcHLSColor>(rgba_in_two, &OvGcColor::as_hls)));
    EXPECT_EQ(exactly(*convert<OvGcRGBAColor>(hls, &OvGcColor::as_rgba)),
              exactly(*convert<OvGcRGBAColor>(hls_in_two, &OvGcColor::as_rgba)));
  }
}

TEST(Conversion, RoundTripsThroughHLSAndRGBA) {
  // These values come through both conversions without rounding, so the comparison can be exact;
  // arbitrary channels could come back off in the last bit.
  const Triple rows[] = {{1, 0, 0},     {1, 0.5, 0},     {0.25, 0.5, 0.75}, {0.75, 0.25, 0.25},
                         {0.5, 1, 0.5}, {0.5, 0.5, 0.5}, {1, 1, 1},         {0, 0, 0},
                         {0, 0, 1},     {0, 1, 0},       {0, 1, 1},         {1, 0, 1},
                         {1, 1, 0}};  // the worked values and the cube's corners
  for (const Triple& rgb : rows) {
    SCOPED_TRACE(::testing::PrintToString(rgb));
    EXPECT_EQ(rgb_of_hls(hls_of(rgb)), rgb);
    const OvGcRGBColor source(rgb.data(), "corner");
    const auto rgba = convert<OvGcRGBAColor>(source, &OvGcColor::as_rgba);
    EXPECT_EQ(rgba->a(), 1.0);
    // Alpha is 1, so dividing it out changes nothing, and the equality also covers the name
    // "corner".
    EXPECT_EQ(*convert<OvGcRGBColor>(*rgba, &OvGcColor::as_rgb), source);
  }
}

TEST(Conversion, CopiesClampAndWrapNothing) {
  OvGcHLSColor hls(360, 0.5, 1, "edge");
  // A conversion into the colour's own model is a plain copy: hue 360 stays, although converting
  // red from RGB gives hue 0.
  EXPECT_EQ(convert<OvGcHLSColor>(hls, &OvGcColor::as_hls)->h(), 360.0);
  hls.set_l(kNaN);
  EXPECT_TRUE(std::isnan(convert<OvGcHLSColor>(hls, &OvGcColor::as_hls)->l()));
  const OvGcRGBColor rgb(0.1, 0.2, 0.3, "copy");
  EXPECT_EQ(*convert<OvGcRGBColor>(rgb, &OvGcColor::as_rgb), rgb);
  const OvGcRGBAColor rgba(0.1, 0.2, 0.3, 0.4, "copy");
  // The channels are not divided by the alpha of 0.4, as they would be on the way to RGB.
  EXPECT_EQ(*convert<OvGcRGBAColor>(rgba, &OvGcColor::as_rgba), rgba);
}

TEST(Conversion, NaNComponentsConvertWithoutTrapping) {
  // The array holds base pointers to three different classes, so the colours are made on the heap
  // and deleted through OvGcColor.
  const OvGcColor* sources[] = {
      new OvGcRGBColor(kNaN, 0.5, 0.5, "n"), new OvGcRGBAColor(0.5, 0.5, 0.5, kNaN, "n"),
      new OvGcRGBAColor(kNaN, 0.5, 0.5, 0.5, "n"), new OvGcHLSColor(kNaN, 0.5, 0.5, "n"),
      new OvGcHLSColor(30, kNaN, 0.5, "n")};
  const Conversion conversions[] = {&OvGcColor::as_hls, &OvGcColor::as_rgb, &OvGcColor::as_rgba};
  for (const OvGcColor* source : sources) {
    for (Conversion conversion : conversions) {
      OvGcColor* result = nullptr;
      (source->*conversion)(result);
      // Only the existence of a result is required; the test does not fix which components come
      // out of a NaN.
      EXPECT_NE(result, nullptr);
      delete result;
    }
    delete source;
  }
}

TEST_F(CrossModel, NonNullOutParameterIsReportedAndOverwritten) {
  const OvGcRGBColor rgb(0.25, 0.5, 0.75, "n");
  const OvGcRGBAColor rgba(0.5, 0.25, 0, 0.5, "n");
  const OvGcHLSColor hls(210, 0.5, 0.5, "n");
  // The rows refer to the three colours above, which must therefore outlive the table.
  const struct {
    const OvGcColor& source;
    Conversion conversion;
    int reports;
    const char* file;
    const char* function;
  } rows[] = {
      {rgb, &OvGcColor::as_hls, 1, "ovgcrgbcolor.cpp", "as_hls"},
      {rgb, &OvGcColor::as_rgb, 1, "ovgcrgbcolor.cpp", "as_rgb"},
      {rgb, &OvGcColor::as_rgba, 1, "ovgcrgbcolor.cpp", "as_rgba"},
      // once, not again in the second step
      {rgba, &OvGcColor::as_hls, 1, "ovgcrgbacolor.cpp", "as_hls"},
      {rgba, &OvGcColor::as_rgb, 1, "ovgcrgbacolor.cpp", "as_rgb"},
      {rgba, &OvGcColor::as_rgba, 1, "ovgcrgbacolor.cpp", "as_rgba"},
      {hls, &OvGcColor::as_hls, 1, "ovgchlscolor.cpp", "as_hls"},
      {hls, &OvGcColor::as_rgb, 1, "ovgchlscolor.cpp", "as_rgb"},
      {hls, &OvGcColor::as_rgba, 1, "ovgchlscolor.cpp", "as_rgba"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(&r - rows);
    OvGcRGBColor stale;
    // The pointer leads to an object on the stack, so a conversion has to overwrite it without
    // deleting what it pointed to.
    OvGcColor* result = &stale;
    // The counter adds up over the calls, so it is cleared for each row.
    calls = 0;
    (r.source.*r.conversion)(result);
    EXPECT_EQ(calls, r.reports);
    EXPECT_NE(result, &stale);
    EXPECT_NE(result, nullptr);
    // Searched as a part of last_file, because the reported file name may carry a path in front.
    EXPECT_NE(std::string(last_file).find(r.file), std::string::npos) << last_file;
    EXPECT_GT(last_line, 0);
    EXPECT_EQ(
        std::string(last_rule),
        std::string(r.function) + ": the result pointer must be null on entry; it was overwritten");
    delete result;
  }
  calls = 0;
  OvGcColor* fresh = nullptr;
  // The counterpart: with a null pointer on entry nothing is reported, although this conversion
  // has RGB as its middle step.
  hls.as_rgba(fresh);
  EXPECT_EQ(calls, 0);
  delete fresh;
}

TEST_F(CrossModel, AssignmentConvertsIntoTheTargetModel) {
  OvGcHLSColor hls;
  // The cast picks the assignment of OvGcColor, which accepts any model and converts the source
  // into the target's.
  static_cast<OvGcColor&>(hls) = OvGcRGBColor(0.25, 0.5, 0.75, "sea");
  EXPECT_EQ(hls, OvGcHLSColor(210, 0.5, 0.5, "sea"));
  EXPECT_FALSE(hls.is_color_model_superset_of(OvGcRGBColor()));

  OvGcRGBAColor rgba(0, 0, 0, 0.25, "old");
  OvGcColor& target = rgba;
  target = OvGcRGBColor(0.2, 0.4, 0.6, "leaf");
  // RGB carries no alpha, so the target's old 0.25 is replaced by 1 and not kept.
  EXPECT_EQ(rgba, OvGcRGBAColor(0.2, 0.4, 0.6, 1, "leaf"));
  EXPECT_TRUE(rgba.is_color_model_superset_of(OvGcRGBColor()));

  // Full transparency becomes white without a name here too, and the empty name replaces the "sea"
  // given above.
  static_cast<OvGcColor&>(hls) = OvGcRGBAColor(0.3, 0.3, 0.3, 0, "glass");
  EXPECT_EQ(hls, OvGcHLSColor(0, 1, 0, ""));

  OvGcRGBColor rgb;
  static_cast<OvGcColor&>(rgb) = OvGcHLSColor(45, 0.5, 1, "gold");
  EXPECT_EQ(rgb, OvGcRGBColor(1, 0.75, 0, "gold"));
  EXPECT_EQ(calls, 0);
}

TEST_F(CrossModel, SameClassAssignmentThroughBaseCopiesUnchanged) {
  OvGcHLSColor target(1, 0.1, 0.1, "old");
  // Hue 360 and a NaN would show any detour through another model; an assignment within one class
  // must copy both as they are.
  const OvGcHLSColor source(360, kNaN, 1, "new");
  static_cast<OvGcColor&>(target) = source;
  EXPECT_EQ(target.h(), 360.0);
  EXPECT_TRUE(std::isnan(target.l()));
  EXPECT_STREQ(target.get_name().c_str(), "new");
  OvGcColor& self = target;
  // Assigning an object to itself must not lose the name, as clearing the target before copying
  // would.
  self = target;
  EXPECT_STREQ(target.get_name().c_str(), "new");
}

TEST_F(CrossModel, ObjectEqualsItselfWhateverTheTolerance) {
  const OvGcHLSColor nan(kNaN, 0.5, 0.5, "n");
  // The calls go through OvGcColor, where identity alone decides: neither NaN components nor a
  // tolerance of 0 or NaN makes an object differ from itself. On the concrete classes the same
  // question with tolerance 0 is false.
  const OvGcColor* colors[] = {&nan, new OvGcRGBColor(0.1, 0.2, 0.3, "x"),
                               new OvGcRGBAColor(0.1, 0.2, 0.3, kNaN, "x")};
  for (const OvGcColor* c : colors) {
    EXPECT_TRUE(c->is_equal_to(*c, 0.0));
    EXPECT_TRUE(c->is_equal_to(*c, kNaN));
    EXPECT_TRUE(*c == *c);
  }
  // The first pointer leads to the local colour, so only the other two are deleted.
  delete colors[1];
  delete colors[2];
}

TEST_F(CrossModel, ComparisonBetweenHLSAndRGBDependsOnWhoIsAsked) {
  // The colour asked converts the other into its own model. In RGB, hue 6 is 1 0.1 0, which is 0.1
  // away from red and within 0.2; in HLS, red has hue 0, which is 6 away.
  const OvGcHLSColor hls(6, 0.5, 1, "c");
  const OvGcRGBColor rgb(1, 0, 0, "c");
  EXPECT_TRUE(static_cast<const OvGcColor&>(rgb).is_equal_to(hls, 0.2));
  EXPECT_FALSE(static_cast<const OvGcColor&>(hls).is_equal_to(rgb, 0.2));
}

TEST_F(CrossModel, RicherModelCompares) {
  const OvGcRGBColor rgb(0.25, 0.5, 0.75, "c");
  const OvGcHLSColor hls(210, 0.5, 0.5, "c");
  const OvGcRGBAColor opaque(0.25, 0.5, 0.75, 1, "c");
  const OvGcRGBAColor half(0.25, 0.5, 0.75, 0.5, "c");
  // Both orders are listed because with RGBA on one side the answer must not depend on who is
  // asked. Against alpha 1 the colours match; alpha 0.5 makes them differ although the stored
  // channels are the same.
  const struct {
    const OvGcColor& a;
    const OvGcColor& b;
    bool want;
  } rows[] = {{rgb, opaque, true}, {opaque, rgb, true}, {rgb, half, false}, {half, rgb, false},
              {hls, opaque, true}, {opaque, hls, true}, {hls, half, false}, {half, hls, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(&r - rows);
    EXPECT_EQ(r.a == r.b, r.want);
    EXPECT_EQ(r.a != r.b, !r.want);
  }
  EXPECT_EQ(calls, 0);
}

TEST_F(CrossModel, DifferentNamesAreNeverEqualAcrossModels) {
  const OvGcRGBColor rgb(0.25, 0.5, 0.75, "a");
  const OvGcHLSColor hls(210, 0.5, 0.5, "b");
  const OvGcRGBAColor rgba(0.25, 0.5, 0.75, 1, "c");
  // All three are the same colour in their models, so with this tolerance only the names can tell
  // them apart. Pairs of one object with itself are skipped, as those are equal.
  const OvGcColor* colors[] = {&rgb, &hls, &rgba};
  for (const OvGcColor* a : colors)
    for (const OvGcColor* b : colors)
      if (a != b) {
        EXPECT_FALSE(a->is_equal_to(*b, 1e300));
      }
}

TEST(OneCallConversion, ByValueAndOwned) {
  const OvGcRGBColor sea(0.25, 0.5, 0.75, "sea");
  // OvGc_convert gives the colour by value in an optional, OvGc_converted on the heap in a
  // unique_ptr. Either can come back empty, hence the ASSERT before each use.
  const std::optional<OvGcHLSColor> hls = OvGc_convert<OvGcHLSColor>(sea);
  ASSERT_TRUE(hls);
  EXPECT_EQ(hls->h(), 210.0);
  EXPECT_EQ(hls->l(), 0.5);
  EXPECT_EQ(hls->s(), 0.5);
  EXPECT_EQ(hls->get_name(), "sea");
  const std::unique_ptr<OvGcRGBAColor> rgba = OvGc_converted<OvGcRGBAColor>(*hls);
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->a(), 1.0);
  // Compares across models: sea went through HLS into RGBA and still equals the RGB original, name
  // included.
  EXPECT_TRUE(*rgba == sea);
  const std::optional<OvGcRGBColor> back = OvGc_convert<OvGcRGBColor>(*rgba);
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == sea);
  OvGcRGBColor named;
  named.set_name(std::string("from a std::string"));
  EXPECT_EQ(named.get_name(), "from a std::string");
}
