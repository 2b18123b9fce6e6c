/*
 * Pins the HLS colour's default state, its tolerance comparison and its text dump against literal
 * values. The colours are built in place, so the cases share no state and can run in any order.
 */
#include <ovgchlscolor_i.h>

#include <array>

#include "ovgctest.h"

namespace {

using Triple = std::array<double, 3>;

void expect_hls(const OvGcHLSColor& c, const Triple& want) {
  EXPECT_EQ(c.h(), want[0]);
  EXPECT_EQ(c.l(), want[1]);
  EXPECT_EQ(c.s(), want[2]);
}

}  // namespace

TEST(OvGcHLSColor, DefaultIsUnnamedBlack) {
  const OvGcHLSColor c;
  expect_hls(c, {0.0, 0.0, 0.0});
  EXPECT_STREQ(c.get_name().c_str(), "");
}

TEST(OvGcHLSColor, ComparesEachComponentStrictly) {
  // A component matches only when its difference is strictly below the tolerance, so zero,
  // negative and NaN tolerances reject even identical colours. Hue is compared as a plain number:
  // 0 and 360 differ by 360, which fails at 360.0 and passes at 360.5.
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
    // Swapping the operands must not change the answer.
    EXPECT_EQ(b.is_equal_to(a, r.tolerance), r.want);
  }
}

TEST(OvGcHLSColor, DumpAtLevelsTwoAndThree) {
  const OvGcHLSColor c(210.0, 0.5, 0.25, "dusk");
  const std::string own =
      "    OvGcHLSColor\n"
      "      color h                 : 210\n"
      "      color l                 : 0.5\n"
      "      color s                 : 0.25\n";
  // Level 2 stops after the class's own components; level 3 appends the base sections, each nested
  // two spaces deeper.
  EXPECT_EQ(dump(c, 2, 4), own);
  EXPECT_EQ(dump(c, 3, 4), own +
                               "      OvGcColor\n"
                               "        Color Name              : dusk\n"
                               "        Color Model No.         : 0\n"
                               "        OvObject\n"
                               "          reference count         : 0\n");
}
