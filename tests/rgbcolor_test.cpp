/*
 * Checks the three-component colour: its default, its tolerance comparison and its dump. The
 * comparison uses the Euclidean distance over all components, must lie strictly below the size of
 * the tolerance, and is run in both directions for every row.
 */
#include <ovgcrgbcolor_i.h>

#include <array>

#include "ovgctest.h"

namespace {

using Triple = std::array<double, 3>;

void expect_rgb(const OvGcRGBColor& c, const Triple& want) {
  EXPECT_EQ(c.r(), want[0]);
  EXPECT_EQ(c.g(), want[1]);
  EXPECT_EQ(c.b(), want[2]);
}

}  // namespace

TEST(OvGcRGBColor, DefaultIsUnnamedOpaqueBlack) {
  const OvGcRGBColor c;
  expect_rgb(c, {0.0, 0.0, 0.0});
  // One full dump covers the empty name, the model number 0 and the count together with the
  // components.
  EXPECT_EQ(dump(c, 3),
            "OvGcRGBColor\n"
            "  color r                 : 0\n"
            "  color g                 : 0\n"
            "  color b                 : 0\n"
            "  OvGcColor\n"
            "    Color Name              : \n"
            "    Color Model No.         : 0\n"
            "    OvObject\n"
            "      reference count         : 0\n");
}

TEST(OvGcRGBColor, ComparesEuclideanDistanceStrictly) {
  // The smallest rows rule out simply comparing squares: 1e-200 squared is 0 in a double, which
  // would make equal colours differ, and a difference of 1e-170 also squares to 0, which would
  // hide that it exceeds 1e-200.
  const struct {
    Triple a, b;
    double tolerance;
    bool want;
  } rows[] = {
      {{0, 0, 0}, {0.5, 0, 0}, 0.5, false},  // 0.25 is not above 0.25
      {{0, 0, 0}, {0.5, 0, 0}, 0.6, true},
      {{0, 0, 0}, {0.5, 0.5, 0.5}, 0.8, false},  // 0.64 < 0.75 though each differs by 0.5
      {{0, 0, 0}, {0.5, 0.5, 0.5}, 0.9, true},
      {{0, 0, 0}, {0.5, 0, 0}, -0.6, true},  // a negative tolerance acts as its size
      {{0, 0, 0}, {0.5, 0, 0}, -0.5, false},
      {{0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}, 0.0, false},
      {{0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}, kNaN, false},
      {{0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}, kInf, true},
      {{0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}, 1e-200, true},  // its square underflows to 0
      {{0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}, -5e-324, true},
      {{0, 0, 0}, {1e-170, 0, 0}, 1e-200, false},
      {{0, 0, 0}, {1e-170, 0, 0}, 1e-160, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.tolerance);
    const OvGcRGBColor a(r.a.data(), "same"), b(r.b.data(), "same");
    EXPECT_EQ(a.is_equal_to(b, r.tolerance), r.want);
    EXPECT_EQ(b.is_equal_to(a, r.tolerance), r.want);
  }
}

TEST(OvGcRGBColor, DumpAtLevelTwoIsOwnLinesOnly) {
  const OvGcRGBColor c(0.25, 0.5, 1.0, "sky");
  // With an indent of 1 the class name starts at column 1 and its values at 3.
  EXPECT_EQ(dump(c, 2, 1),
            " OvGcRGBColor\n"
            "   color r                 : 0.25\n"
            "   color g                 : 0.5\n"
            "   color b                 : 1\n");
}
