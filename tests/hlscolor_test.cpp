#include <ovgchlscolor_i.h>

#include <array>
#include <functional>

#include "ovgctest.h"

namespace {

using Triple = std::array<double, 3>;

void expect_hls(const OvGcHLSColor& c, const Triple& want) {
  EXPECT_EQ(c.h(), want[0]);
  EXPECT_EQ(c.l(), want[1]);
  EXPECT_EQ(c.s(), want[2]);
}

// Every way a caller hands the HLS colour components.
const std::function<OvGcHLSColor(const Triple&)> kRoutes[] = {
    [](const Triple& t) { return OvGcHLSColor(t[0], t[1], t[2], OvString("n")); },
    [](const Triple& t) { return OvGcHLSColor(t[0], t[1], t[2], "n"); },
    [](const Triple& t) { return OvGcHLSColor(t.data(), OvString("n")); },
    [](const Triple& t) { return OvGcHLSColor(t.data(), "n"); },
    [](const Triple& t) {
      OvGcHLSColor c;
      c.set_hls(t[0], t[1], t[2]);
      return c;
    },
    [](const Triple& t) {
      OvGcHLSColor c;
      c.set_hls(t.data());
      return c;
    },
    [](const Triple& t) {
      OvGcHLSColor c;
      c.set_h(t[0]);
      c.set_l(t[1]);
      c.set_s(t[2]);
      return c;
    },
};

}  // namespace

TEST(OvGcHLSColor, DefaultIsUnnamedBlack) {
  const OvGcHLSColor c;
  expect_hls(c, {0.0, 0.0, 0.0});
  EXPECT_STREQ(c.get_name().c_str(), "");
}

TEST(OvGcHLSColor, EveryRouteClampsHueAndOthersToTheirRanges) {
  const struct {
    Triple in, want;
  } rows[] = {
      {{400.0, -0.5, 1.5}, {360.0, 0.0, 1.0}},
      {{360.0, 1.0, 0.0}, {360.0, 1.0, 0.0}},  // 360 stays, never wrapped
      {{-10.0, 0.5, 0.5}, {0.0, 0.5, 0.5}},
      {{720.0, 0.5, 0.5}, {360.0, 0.5, 0.5}},
      {{kInf, kInf, -kInf}, {360.0, 1.0, 0.0}},
      {{-kInf, -kInf, kInf}, {0.0, 0.0, 1.0}},
  };
  for (const auto& route : kRoutes)
    for (const auto& r : rows) {
      SCOPED_TRACE(&route - kRoutes);
      expect_hls(route(r.in), r.want);
    }
}

TEST(OvGcHLSColor, NaNIsStoredAndNeverEqual) {
  for (const auto& route : kRoutes) {
    SCOPED_TRACE(&route - kRoutes);
    const OvGcHLSColor c = route({10.0, 0.5, kNaN});
    EXPECT_TRUE(std::isnan(c.s()));
    EXPECT_FALSE(c.is_equal_to(c, 1.0));
    EXPECT_FALSE(c == c);
  }
}

TEST(OvGcHLSColor, NullArrayReadsNothing) {
  const double* none = nullptr;
  expect_hls(OvGcHLSColor(none, "n"), {0.0, 0.0, 0.0});
  expect_hls(OvGcHLSColor(none, OvString("n")), {0.0, 0.0, 0.0});
  OvGcHLSColor c(10.0, 0.2, 0.3, "n");
  c.set_hls(none);
  expect_hls(c, {10.0, 0.2, 0.3});
}

TEST(OvGcHLSColor, ComparesEachComponentStrictly) {
  const struct {
    Triple a, b;
    double tolerance;
    bool want;
  } rows[] = {
      {{0, 0, 0}, {0, 0, 0.5}, 0.5, false},         {{0, 0, 0}, {0, 0, 0.5}, 0.6, true},
      {{0, 0, 0}, {0, 0.4, 0.4}, 0.5, true},       // per component, not a distance
      {{0, 0.5, 1}, {360, 0.5, 1}, 360.0, false},  // hues on the line
      {{0, 0.5, 1}, {360, 0.5, 1}, 360.5, true},    {{10, 0.5, 0.5}, {10, 0.5, 0.5}, -0.5, false},
      {{10, 0.5, 0.5}, {10, 0.5, 0.5}, 0.0, false}, {{10, 0.5, 0.5}, {10, 0.5, 0.5}, kNaN, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.tolerance);
    const OvGcHLSColor a(r.a.data(), "same"), b(r.b.data(), "same");
    EXPECT_EQ(a.is_equal_to(b, r.tolerance), r.want);
    EXPECT_EQ(b.is_equal_to(a, r.tolerance), r.want);
  }
}

TEST(OvGcHLSColor, NamesTakePartAndSelfComparison) {
  const OvGcHLSColor a(10, 0.2, 0.3, "a"), b(10, 0.2, 0.3, "b");
  EXPECT_FALSE(a.is_equal_to(b, 1e300));
  EXPECT_TRUE(a != b);
  EXPECT_FALSE(a.is_equal_to(a, 0.0));
  EXPECT_TRUE(a == a);
}

TEST(OvGcHLSColor, AssignmentCopiesHue360Unchanged) {
  OvGcHLSColor target(20.0, 0.1, 0.1, "old");
  target = OvGcHLSColor(360.0, 0.5, 1.0, "new");
  expect_hls(target, {360.0, 0.5, 1.0});
  EXPECT_STREQ(target.get_name().c_str(), "new");
}

TEST(OvGcHLSColor, DumpAtLevelsTwoAndThree) {
  const OvGcHLSColor c(210.0, 0.5, 0.25, "dusk");
  const std::string own =
      "    OvGcHLSColor\n"
      "      color h                 : 210\n"
      "      color l                 : 0.5\n"
      "      color s                 : 0.25\n";
  EXPECT_EQ(dump(c, 2, 4), own);
  EXPECT_EQ(dump(c, 3, 4), own +
                               "      OvGcColor\n"
                               "        Color Name              : dusk\n"
                               "        Color Model No.         : 0\n"
                               "        OvObject\n"
                               "          reference count         : 0\n");
}
