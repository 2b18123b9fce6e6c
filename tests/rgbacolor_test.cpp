#include <ovgcrgbacolor_i.h>
#include <ovgcrgbcolor_i.h>

#include <array>
#include <functional>

#include "ovgctest.h"

namespace {

using Quad = std::array<double, 4>;

void expect_rgba(const OvGcRGBAColor& c, const Quad& want) {
  EXPECT_EQ(c.r(), want[0]);
  EXPECT_EQ(c.g(), want[1]);
  EXPECT_EQ(c.b(), want[2]);
  EXPECT_EQ(c.a(), want[3]);
}

// Every way a caller hands the RGBA colour components.
const std::function<OvGcRGBAColor(const Quad&)> kRoutes[] = {
    [](const Quad& q) { return OvGcRGBAColor(q[0], q[1], q[2], q[3], OvString("n")); },
    [](const Quad& q) { return OvGcRGBAColor(q[0], q[1], q[2], q[3], "n"); },
    [](const Quad& q) { return OvGcRGBAColor(q.data(), OvString("n")); },
    [](const Quad& q) { return OvGcRGBAColor(q.data(), "n"); },
    [](const Quad& q) {
      OvGcRGBAColor c;
      c.set_rgba(q[0], q[1], q[2], q[3]);
      return c;
    },
    [](const Quad& q) {
      OvGcRGBAColor c;
      c.set_rgba(q.data());
      return c;
    },
    [](const Quad& q) {
      OvGcRGBAColor c;
      c.set_r(q[0]);
      c.set_g(q[1]);
      c.set_b(q[2]);
      c.set_a(q[3]);
      return c;
    },
};

}  // namespace

TEST(OvGcRGBAColor, DefaultIsUnnamedTransparentBlackInAlphaModel) {
  const OvGcRGBAColor c;
  expect_rgba(c, {0.0, 0.0, 0.0, 0.0});
  EXPECT_STREQ(c.get_name().c_str(), "");
  EXPECT_TRUE(c.is_color_model_superset_of(OvGcRGBColor()));
}

TEST(OvGcRGBAColor, EveryRouteClampsComponents) {
  const struct {
    Quad in, want;
  } rows[] = {
      {{2.0, -1.0, 0.5, 1.5}, {1.0, 0.0, 0.5, 1.0}},
      {{0.5, 0.5, 0.5, -0.25}, {0.5, 0.5, 0.5, 0.0}},
      {{kInf, -kInf, 1.0, 0.0}, {1.0, 0.0, 1.0, 0.0}},
      {{0.0, 1.0, 1.0, 1.0}, {0.0, 1.0, 1.0, 1.0}},
  };
  for (const auto& route : kRoutes)
    for (const auto& r : rows) {
      SCOPED_TRACE(&route - kRoutes);
      expect_rgba(route(r.in), r.want);
    }
}

TEST(OvGcRGBAColor, NaNAlphaIsStoredAndNeverEqual) {
  for (const auto& route : kRoutes) {
    SCOPED_TRACE(&route - kRoutes);
    const OvGcRGBAColor c = route({0.5, 0.5, 0.5, kNaN});
    EXPECT_TRUE(std::isnan(c.a()));
    EXPECT_FALSE(c.is_equal_to(c, 1.0));
    EXPECT_FALSE(c == c);
  }
}

TEST(OvGcRGBAColor, NullArrayReadsNothing) {
  const double* none = nullptr;
  expect_rgba(OvGcRGBAColor(none, "n"), {0.0, 0.0, 0.0, 0.0});
  expect_rgba(OvGcRGBAColor(none, OvString("n")), {0.0, 0.0, 0.0, 0.0});
  OvGcRGBAColor c(0.1, 0.2, 0.3, 0.4, "n");
  c.set_rgba(none);
  expect_rgba(c, {0.1, 0.2, 0.3, 0.4});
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
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.tolerance);
    const OvGcRGBAColor a(r.a.data(), "same"), b(r.b.data(), "same");
    EXPECT_EQ(a.is_equal_to(b, r.tolerance), r.want);
    EXPECT_EQ(b.is_equal_to(a, r.tolerance), r.want);
  }
  EXPECT_TRUE(OvGcRGBAColor(0, 0, 0, 0.5, "x") != OvGcRGBAColor(0, 0, 0, 0.5 + 2e-12, "x"));
}

TEST(OvGcRGBAColor, NamesTakePartAndSelfComparison) {
  const OvGcRGBAColor a(0.1, 0.2, 0.3, 0.4, "a"), b(0.1, 0.2, 0.3, 0.4, "b");
  EXPECT_FALSE(a.is_equal_to(b, 1e300));
  EXPECT_TRUE(a != b);
  EXPECT_FALSE(a.is_equal_to(a, 0.0));
  EXPECT_TRUE(a == a);
}

TEST(OvGcRGBAColor, AssignmentCopiesNameAndComponentsAndKeepsModel) {
  OvGcRGBAColor target(0.9, 0.9, 0.9, 0.9, "old");
  const OvGcRGBAColor source(0.1, 0.2, 0.3, 0.0, "new");
  target = source;
  expect_rgba(target, {0.1, 0.2, 0.3, 0.0});
  EXPECT_STREQ(target.get_name().c_str(), "new");
  EXPECT_TRUE(target.is_color_model_superset_of(OvGcRGBColor()));
}

TEST(OvGcRGBAColor, DumpAtLevelsTwoAndThree) {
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
