// What every concrete colour does with its components: the seven ways a caller hands them
// over clamp alike, a NaN is stored, a null array reads nothing, names take part in
// equality, and assignment copies unchanged. The per-class files hold what differs.

#include <ovgchlscolor_i.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbcolor_i.h>

#include <array>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "ovgctest.h"

namespace {

/// Per class: its components, how to read and set them, and its clamping cases.
template <class T>
struct Model;

// The typed tests reach a colour class through these static members, so a further class needs a
// specialisation with the same names and an entry in Colors.
template <>
struct Model<OvGcRGBColor> {
  using Values = std::array<double, 3>;
  static Values get(const OvGcRGBColor& c) { return {c.r(), c.g(), c.b()}; }
  static void set_all(OvGcRGBColor& c, const Values& v) { c.set_rgb(v[0], v[1], v[2]); }
  static void set_array(OvGcRGBColor& c, const double* v) { c.set_rgb(v); }
  // Goes through the single setters, so one that clamped differently from the call setting all
  // components shows up in the last route.
  static void set_each(OvGcRGBColor& c, const Values& v) {
    c.set_r(v[0]);
    c.set_g(v[1]);
    c.set_b(v[2]);
  }
  static std::vector<std::pair<Values, Values>> clamps() {
    // Each pair is the input and the components expected after storing. The last row sits on the
    // doubles next to the bounds: the first value above 1 falls to 1, the smallest negative one
    // becomes +0, and the largest below 1 stays. The row before shows that -0.0 is in range and
    // keeps its sign.
    return {{{2.0, -1.0, 0.5}, {1.0, 0.0, 0.5}},
            {{kInf, -kInf, 1.0}, {1.0, 0.0, 1.0}},
            {{0.0, 1.0, -0.0}, {0.0, 1.0, -0.0}},
            {{1.0000000000000002, -5e-324, 0.9999999999999999}, {1.0, 0.0, 0.9999999999999999}}};
  }
  // The components are already in range, so the tests can use the sample both as input and as the
  // expected result.
  static constexpr Values sample = {0.1, 0.2, 0.3};
};

template <>
struct Model<OvGcRGBAColor> {
  using Values = std::array<double, 4>;
  static Values get(const OvGcRGBAColor& c) { return {c.r(), c.g(), c.b(), c.a()}; }
  static void set_all(OvGcRGBAColor& c, const Values& v) { c.set_rgba(v[0], v[1], v[2], v[3]); }
  static void set_array(OvGcRGBAColor& c, const double* v) { c.set_rgba(v); }
  static void set_each(OvGcRGBAColor& c, const Values& v) {
    c.set_r(v[0]);
    c.set_g(v[1]);
    c.set_b(v[2]);
    c.set_a(v[3]);
  }
  static std::vector<std::pair<Values, Values>> clamps() {
    // Alpha clamps to 0..1 like the channels, and does so alone: at alpha -0.25 the three channels
    // stay 0.5 and are not scaled by it.
    return {{{2.0, -1.0, 0.5, 1.5}, {1.0, 0.0, 0.5, 1.0}},
            {{0.5, 0.5, 0.5, -0.25}, {0.5, 0.5, 0.5, 0.0}},
            {{kInf, -kInf, 1.0, 0.0}, {1.0, 0.0, 1.0, 0.0}},
            {{0.0, 1.0, 1.0, 1.0}, {0.0, 1.0, 1.0, 1.0}}};
  }
  static constexpr Values sample = {0.1, 0.2, 0.3, 0.4};
};

template <>
struct Model<OvGcHLSColor> {
  using Values = std::array<double, 3>;
  static Values get(const OvGcHLSColor& c) { return {c.h(), c.l(), c.s()}; }
  static void set_all(OvGcHLSColor& c, const Values& v) { c.set_hls(v[0], v[1], v[2]); }
  static void set_array(OvGcHLSColor& c, const double* v) { c.set_hls(v); }
  static void set_each(OvGcHLSColor& c, const Values& v) {
    c.set_h(v[0]);
    c.set_l(v[1]);
    c.set_s(v[2]);
  }
  static std::vector<std::pair<Values, Values>> clamps() {
    // Hue has the range 0..360, the other two 0..1. Wrapping would turn 720 into 0 and -10 into
    // 350; clamping gives 360 and 0.
    return {{{400.0, -0.5, 1.5}, {360.0, 0.0, 1.0}},
            {{360.0, 1.0, 0.0}, {360.0, 1.0, 0.0}},  // 360 stays, never wrapped
            {{-10.0, 0.5, 0.5}, {0.0, 0.5, 0.5}},
            {{720.0, 0.5, 0.5}, {360.0, 0.5, 0.5}},
            {{kInf, kInf, -kInf}, {360.0, 1.0, 0.0}},
            {{-kInf, -kInf, kInf}, {0.0, 0.0, 1.0}}};
  }
  static constexpr Values sample = {10.0, 0.2, 0.3};
};

/// Equal bit for bit, so that NaN equals NaN and -0 differs from 0.
template <class Values>
void expect_same(const Values& got, const Values& want) {
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    // The message prints values while the check compares bits, so two NaNs of different bits fail
    // although both print as nan.
    EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof(double)), 0) << got[i] << " vs " << want[i];
  }
}

template <class T>
class ColorComponents : public ::testing::Test {
 protected:
  using M = Model<T>;
  using Values = typename M::Values;

  /// Every way a caller hands the components to a colour named "n" or to a default one.
  static std::vector<std::function<T(const Values&)>> routes() {
    // The position in this list is the route number in a failure's trace: 0 to 3 are constructors,
    // 4 sets all components at once, 5 sets from an array, 6 sets one by one.
    return {
        [](const Values& v) {
          // std::apply spreads the array into separate arguments, so one lambda serves the classes
          // with three components and the one with four.
          return std::apply([](auto... x) { return T(x..., OvString("n")); }, v);
        },
        [](const Values& v) { return std::apply([](auto... x) { return T(x..., "n"); }, v); },
        [](const Values& v) { return T(v.data(), OvString("n")); },
        [](const Values& v) { return T(v.data(), "n"); },
        [](const Values& v) {
          T c;
          M::set_all(c, v);
          return c;
        },
        [](const Values& v) {
          T c;
          M::set_array(c, v.data());
          return c;
        },
        [](const Values& v) {
          T c;
          M::set_each(c, v);
          return c;
        },
    };
  }
};

using Colors = ::testing::Types<OvGcRGBColor, OvGcRGBAColor, OvGcHLSColor>;
TYPED_TEST_SUITE(ColorComponents, Colors);

TYPED_TEST(ColorComponents, EveryRouteClamps) {
  using M = Model<TypeParam>;
  const auto routes = TestFixture::routes();
  for (std::size_t route = 0; route < routes.size(); ++route)
    for (const auto& [in, want] : M::clamps()) {
      SCOPED_TRACE(route);
      expect_same(M::get(routes[route](in)), want);
    }
}

TYPED_TEST(ColorComponents, EveryRouteStoresNaNThatIsNeverEqual) {
  using M = Model<TypeParam>;
  const auto routes = TestFixture::routes();
  typename M::Values in = M::sample;
  // The last component is blue, alpha or saturation, depending on the class.
  in.back() = kNaN;
  for (std::size_t route = 0; route < routes.size(); ++route) {
    SCOPED_TRACE(route);
    const TypeParam c = routes[route](in);
    expect_same(M::get(c), in);
    // Called on the concrete class, the comparison looks at the components even for one and the
    // same object, so the NaN makes it false. Through an OvGcColor reference an object equals
    // itself, as the conversion tests check.
    EXPECT_FALSE(c.is_equal_to(c, 1.0));
    EXPECT_FALSE(c == c);
    EXPECT_TRUE(c != c);
  }
}

TYPED_TEST(ColorComponents, NullArrayReadsNothing) {
  using M = Model<TypeParam>;
  const double* none = nullptr;
  const auto black = M::get(TypeParam());
  // A null array given to a constructor leaves the components of a default colour, whichever type
  // the name has.
  expect_same(M::get(TypeParam(none, "n")), black);
  expect_same(M::get(TypeParam(none, OvString("n"))), black);
  TypeParam c(M::sample.data(), "n");
  // Given to a setter, a null array keeps what the colour already held, here the sample, and does
  // not reset it to the default.
  M::set_array(c, none);
  expect_same(M::get(c), M::sample);
}

TYPED_TEST(ColorComponents, NamesTakePartAndSelfComparison) {
  using M = Model<TypeParam>;
  const TypeParam a(M::sample.data(), "a"), b(M::sample.data(), "b");
  // With a tolerance this large no difference between components could matter, so only the names
  // can make the result false.
  EXPECT_FALSE(a.is_equal_to(b, 1e300));
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_FALSE(a.is_equal_to(a, 0.0));  // strict, even for the colour itself
  EXPECT_TRUE(a == a);
}

TYPED_TEST(ColorComponents, AssignmentCopiesNameAndComponentsUnchanged) {
  using M = Model<TypeParam>;
  typename M::Values values = M::sample;
  // NaN in the first component would show an assignment that compared or clamped on the way, since
  // the bits are checked afterwards.
  values.front() = kNaN;
  TypeParam target(M::sample.data(), "old");
  const TypeParam source(values.data(), "new");
  target = source;
  EXPECT_STREQ(target.get_name().c_str(), "new");
  expect_same(M::get(target), values);
  // The answer depends on the class, true for RGBA and false for HLS, so the target is held
  // against the source and not against a constant.
  EXPECT_EQ(target.is_color_model_superset_of(OvGcRGBColor()),
            source.is_color_model_superset_of(OvGcRGBColor()));
}

}  // namespace
