/*
 * Checks the four-component colour: its default, its construction from a three-component colour,
 * its tolerance comparison and its dump. Components are compared exactly through expect_rgba, so a
 * value has to come back just as it was passed in. The comparison is driven by a table whose rows
 * run in both directions, since it must be symmetric.
 */
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbcolor_i.h>

#include <array>

#include "ovgctest.h"

namespace {

using Quad = std::array<double, 4>;

void expect_rgba(const OvGcRGBAColor& c, const Quad& want) {
  EXPECT_EQ(c.r(), want[0]);
  EXPECT_EQ(c.g(), want[1]);
  EXPECT_EQ(c.b(), want[2]);
  EXPECT_EQ(c.a(), want[3]);
}

}  // namespace

TEST(OvGcRGBAColor, DefaultIsUnnamedTransparentBlackInAlphaModel) {
  const OvGcRGBAColor c;
  expect_rgba(c, {0.0, 0.0, 0.0, 0.0});
  EXPECT_STREQ(c.get_name().c_str(), "");
  // Even a default colour belongs to the alpha model, which includes plain RGB.
  EXPECT_TRUE(c.is_color_model_superset_of(OvGcRGBColor()));
}

TEST(OvGcRGBAColor, FromRGBIsOpaqueWithTheSameNameAndModelAlpha) {
  const OvGcRGBColor rgb(0.2, 0.4, 0.6, "leaf");
  const OvGcRGBAColor c(rgb);
  expect_rgba(c, {0.2, 0.4, 0.6, 1.0});
  EXPECT_STREQ(c.get_name().c_str(), "leaf");
  EXPECT_TRUE(c.is_color_model_superset_of(rgb));
  EXPECT_EQ(rgb.r(), 0.2);
  EXPECT_STREQ(rgb.get_name().c_str(), "leaf");
}

TEST(OvGcRGBAColor, ComparesFourComponentDistanceStrictly) {
  const struct {
    Quad a, b;
    double tolerance;
    bool want;
  } rows[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0.5}, 0.5, false},
      {{0, 0, 0, 0}, {0, 0, 0, 0.5}, 0.6, true},
      {{0, 0, 0, 0}, {0.5, 0.5, 0.5, 0.5}, 1.0, false},  // d is 1.0
      {{0, 0, 0, 0}, {0.5, 0.5, 0.5, 0.5}, 1.1, true},
      {{0, 0, 0, 0}, {0, 0, 0, 0.5}, -0.6, true},
      {{0.3, 0.3, 0.3, 0.3}, {0.3, 0.3, 0.3, 0.3}, 0.0, false},
      {{0.3, 0.3, 0.3, 0.3}, {0.3, 0.3, 0.3, 0.3}, kNaN, false},
      {{0.3, 0.3, 0.3, 0.3}, {0.3, 0.3, 0.3, 0.3}, 1e-200, true},  // its square underflows
      {{0, 0, 0, 0}, {0, 0, 0, 1e-170}, 1e-200, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.tolerance);
    // Both carry the same name, so only the components and the tolerance can decide the result.
    const OvGcRGBAColor a(r.a.data(), "same"), b(r.b.data(), "same");
    EXPECT_EQ(a.is_equal_to(b, r.tolerance), r.want);
    EXPECT_EQ(b.is_equal_to(a, r.tolerance), r.want);
  }
  // The operator takes no tolerance argument, and a difference of 2e-12 in alpha alone is already
  // enough for inequality.
  EXPECT_TRUE(OvGcRGBAColor(0, 0, 0, 0.5, "x") != OvGcRGBAColor(0, 0, 0, 0.5 + 2e-12, "x"));
}

TEST(OvGcRGBAColor, DumpAtLevelsTwoAndThree) {
  // All four are sums of powers of two, so they print exactly.
  const OvGcRGBAColor c(0.25, 0.5, 1.0, 0.125, "glass");
  const std::string own =
      "OvGcRGBAColor\n"
      "  color r                 : 0.25\n"
      "  color g                 : 0.5\n"
      "  color b                 : 1\n"
      "  color a                 : 0.125\n";
  EXPECT_EQ(dump(c, 2), own);
  EXPECT_EQ(dump(c, 3), own +
                            "  OvGcColor\n"
                            "    Color Name              : glass\n"
                            "    Color Model No.         : 1\n"
                            "    OvObject\n"
                            "      reference count         : 0\n");
}
