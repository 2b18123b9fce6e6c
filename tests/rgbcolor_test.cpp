#include <ovgcrgbcolor_i.h>

#include <array>
#include <functional>

#include "ovgctest.h"

namespace {

using Triple = std::array<double, 3>;

void expect_rgb(const OvGcRGBColor& c, const Triple& want) {
  EXPECT_EQ(c.r(), want[0]);
  EXPECT_EQ(c.g(), want[1]);
  EXPECT_EQ(c.b(), want[2]);
}

// Every way a caller hands the RGB colour components.
const std::function<OvGcRGBColor(const Triple&)> kRoutes[] = {
    [](const Triple& t) { return OvGcRGBColor(t[0], t[1], t[2], OvString("n")); },
    [](const Triple& t) { return OvGcRGBColor(t[0], t[1], t[2], "n"); },
    [](const Triple& t) { return OvGcRGBColor(t.data(), OvString("n")); },
    [](const Triple& t) { return OvGcRGBColor(t.data(), "n"); },
    [](const Triple& t) {
      OvGcRGBColor c;
      c.set_rgb(t[0], t[1], t[2]);
      return c;
    },
    [](const Triple& t) {
      OvGcRGBColor c;
      c.set_rgb(t.data());
      return c;
    },
    [](const Triple& t) {
      OvGcRGBColor c;
      c.set_r(t[0]);
      c.set_g(t[1]);
      c.set_b(t[2]);
      return c;
    },
};

}  // namespace

TEST(OvGcRGBColor, DefaultIsUnnamedOpaqueBlack) {
  const OvGcRGBColor c;
  expect_rgb(c, {0.0, 0.0, 0.0});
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

TEST(OvGcRGBColor, EveryRouteClampsComponents) {
  const struct {
    Triple in, want;
  } rows[] = {
      {{2.0, -1.0, 0.5}, {1.0, 0.0, 0.5}},
      {{kInf, -kInf, 1.0}, {1.0, 0.0, 1.0}},
      {{0.0, 1.0, -0.0}, {0.0, 1.0, -0.0}},
      {{1.0000000000000002, -5e-324, 0.9999999999999999}, {1.0, 0.0, 0.9999999999999999}},
  };
  for (const auto& route : kRoutes)
    for (const auto& r : rows) {
      SCOPED_TRACE(&route - kRoutes);
      expect_rgb(route(r.in), r.want);
    }
}

TEST(OvGcRGBColor, NaNIsStoredAndNeverEqual) {
  for (const auto& route : kRoutes) {
    SCOPED_TRACE(&route - kRoutes);
    const OvGcRGBColor c = route({0.5, 0.5, kNaN});
    EXPECT_TRUE(std::isnan(c.b()));
    EXPECT_FALSE(c.is_equal_to(c, 1.0));
    EXPECT_FALSE(c == c);
    EXPECT_TRUE(c != c);
  }
}

TEST(OvGcRGBColor, NullArrayReadsNothing) {
  const double* none = nullptr;
  expect_rgb(OvGcRGBColor(none, "n"), {0.0, 0.0, 0.0});
  expect_rgb(OvGcRGBColor(none, OvString("n")), {0.0, 0.0, 0.0});
  OvGcRGBColor c(0.1, 0.2, 0.3, "n");
  c.set_rgb(none);
  expect_rgb(c, {0.1, 0.2, 0.3});
}

TEST(OvGcRGBColor, ComparesEuclideanDistanceStrictly) {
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
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.tolerance);
    const OvGcRGBColor a(r.a.data(), "same"), b(r.b.data(), "same");
    EXPECT_EQ(a.is_equal_to(b, r.tolerance), r.want);
    EXPECT_EQ(b.is_equal_to(a, r.tolerance), r.want);
  }
}

TEST(OvGcRGBColor, NamesTakePart) {
  const OvGcRGBColor a(0.1, 0.2, 0.3, "a"), b(0.1, 0.2, 0.3, "b");
  EXPECT_FALSE(a.is_equal_to(b, 1e300));
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
}

TEST(OvGcRGBColor, SelfComparison) {
  const OvGcRGBColor c(0.1, 0.2, 0.3, "c");
  EXPECT_FALSE(c.is_equal_to(c, 0.0));
  EXPECT_TRUE(c == c);
}

TEST(OvGcRGBColor, AssignmentCopiesNameAndComponentsUnclamped) {
  OvGcRGBColor target(0.9, 0.9, 0.9, "old");
  const OvGcRGBColor source(0.1, kNaN, 1.0, "new");
  target = source;
  EXPECT_STREQ(target.get_name().c_str(), "new");
  EXPECT_EQ(target.r(), 0.1);
  EXPECT_TRUE(std::isnan(target.g()));
  EXPECT_EQ(target.b(), 1.0);
}

TEST(OvGcRGBColor, DumpAtLevelTwoIsOwnLinesOnly) {
  const OvGcRGBColor c(0.25, 0.5, 1.0, "sky");
  EXPECT_EQ(dump(c, 2, 1),
            " OvGcRGBColor\n"
            "   color r                 : 0.25\n"
            "   color g                 : 0.5\n"
            "   color b                 : 1\n");
}
