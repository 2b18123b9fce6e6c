// Colour values in every space: names, conversions, powerless hues, gamut mapping, the
// colour differences against published data, mixing, contrast, arrays, and agreement with
// two independent implementations when their results are at hand (OVGC_SPACE_REFERENCE).

#include <ovgcspace.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ovgctest.h"

namespace {

constexpr OvGcSpace kAll[] = {OvGcSpace::SRGB,         OvGcSpace::SRGB_LINEAR, OvGcSpace::HSL,
                              OvGcSpace::HWB,          OvGcSpace::LAB,         OvGcSpace::LCH,
                              OvGcSpace::OKLAB,        OvGcSpace::OKLCH,       OvGcSpace::XYZ_D65,
                              OvGcSpace::XYZ_D50,      OvGcSpace::DISPLAY_P3,  OvGcSpace::A98_RGB,
                              OvGcSpace::PROPHOTO_RGB, OvGcSpace::REC2020};

OvGcColorValue value(OvGcSpace s, double c0, double c1, double c2, double alpha = 1.0) {
  return OvGcColorValue{s, {c0, c1, c2}, alpha, 0};
}

OvGcColorValue srgb(double r, double g, double b, double alpha = 1.0) {
  return value(OvGcSpace::SRGB, r, g, b, alpha);
}

}  // namespace

TEST(OvGcSpace, NamesReadBack) {
  for (const OvGcSpace s : kAll) {
    SCOPED_TRACE(OvGc_space_name(s));
    OvGcSpace read = OvGcSpace::SRGB;
    EXPECT_TRUE(OvGc_space_named(OvGc_space_name(s), read));
    EXPECT_EQ(read, s);
  }
  const struct {
    const char* name;
    bool known;
    OvGcSpace space;
  } rows[] = {{"xyz", true, OvGcSpace::XYZ_D65},     {"Display-P3", true, OvGcSpace::DISPLAY_P3},
              {"XYZ-D50", true, OvGcSpace::XYZ_D50}, {"p3", false, OvGcSpace::SRGB},
              {"", false, OvGcSpace::SRGB},          {"srgb ", false, OvGcSpace::SRGB}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    OvGcSpace read = OvGcSpace::SRGB;
    EXPECT_EQ(OvGc_space_named(r.name, read), r.known);
    EXPECT_EQ(read, r.space);
  }
}

// Values that CSS Color 4 and its sample code publish, to the digits they show.
TEST(OvGcSpace, KnownValues) {
  const struct {
    OvGcColorValue from;
    OvGcSpace to;
    double want[3];
    double bound;
  } rows[] = {
      {srgb(1, 1, 1), OvGcSpace::LAB, {100, 0, 0}, 1e-9},
      {srgb(1, 1, 1), OvGcSpace::OKLAB, {1, 0, 0}, 1e-9},
      {srgb(1, 1, 1),
       OvGcSpace::XYZ_D65,
       {0.3127 / 0.3290, 1, (1 - 0.3127 - 0.3290) / 0.3290},
       1e-12},
      {srgb(1, 0, 0), OvGcSpace::OKLCH, {0.627955, 0.257683, 29.2339}, 5e-5},
      {srgb(1, 0, 0), OvGcSpace::LAB, {54.2905, 80.8049, 69.8910}, 5e-5},
      {srgb(1, 0, 0), OvGcSpace::HSL, {0, 1, 0.5}, 0},
      {srgb(0, 1, 0), OvGcSpace::HWB, {120, 0, 0}, 0},
      {value(OvGcSpace::HSL, 120, 1, 0.25), OvGcSpace::SRGB, {0, 0.5, 0}, 0},
      {value(OvGcSpace::HWB, 120, 0.1, 0.2), OvGcSpace::SRGB, {0.1, 0.8, 0.1}, 1e-15},
      {value(OvGcSpace::REC2020, 0.5, 0.5, 0.5),
       OvGcSpace::XYZ_D65,
       {0.95045592705167 * std::pow(0.5, 2.4), std::pow(0.5, 2.4),
        1.0890577507598784 * std::pow(0.5, 2.4)},
       1e-9},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(OvGc_space_name(r.to));
    const OvGcColorValue got = OvGc_to_space(r.from, r.to);
    EXPECT_EQ(got.space, r.to);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got.c[i], r.want[i], r.bound) << i;
  }
}

// Every space to every other and back, for colours inside sRGB's gamut (so that every
// space's formulas stay on their invertible side), to 1e-9 of the components' scale.
TEST(OvGcSpace, RoundTripsBetweenEverySpace) {
  std::mt19937 random(24);
  std::uniform_real_distribution<double> unit(0.02, 0.98);
  for (int n = 0; n < 200; ++n) {
    const OvGcColorValue origin = srgb(unit(random), unit(random), unit(random), 0.5);
    for (const OvGcSpace a : kAll) {
      const OvGcColorValue in_a = OvGc_to_space(origin, a);
      for (const OvGcSpace b : kAll) {
        SCOPED_TRACE(std::string(OvGc_space_name(a)) + " " + OvGc_space_name(b));
        const OvGcColorValue back = OvGc_to_space(OvGc_to_space(in_a, b), a);
        EXPECT_EQ(back.alpha, 0.5);
        const double scale = a == OvGcSpace::LAB || a == OvGcSpace::LCH ? 100.0 : 1.0;
        for (int i = 0; i < 3; ++i) {
          if (i == OvGc_space_hue(a) && in_a.missing) continue;
          const double hue_scale = i == OvGc_space_hue(a) ? 360.0 : scale;
          EXPECT_NEAR(back.c[i], in_a.c[i], 1e-9 * hue_scale) << i;
        }
      }
    }
  }
}

TEST(OvGcSpace, PowerlessHuesComeOutMissing) {
  const struct {
    OvGcColorValue from;
    OvGcSpace to;
    bool powerless;
  } rows[] = {
      {srgb(0.5, 0.5, 0.5), OvGcSpace::OKLCH, true},
      {srgb(0.5, 0.5, 0.5), OvGcSpace::LCH, true},
      {srgb(0.5, 0.5, 0.5), OvGcSpace::HSL, true},
      {srgb(0.5, 0.5, 0.5), OvGcSpace::HWB, true},
      {value(OvGcSpace::HWB, 90, 0.6, 0.6), OvGcSpace::HWB, false},  // as written
      {value(OvGcSpace::HWB, 90, 0.6, 0.6), OvGcSpace::LCH, true},
      {srgb(0.5, 0.5, 0.51), OvGcSpace::OKLCH, false},
      {srgb(0.5, 0.5, 0.51), OvGcSpace::HSL, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(OvGc_space_name(r.to));
    const OvGcColorValue got = OvGc_to_space(r.from, r.to);
    const int hue = OvGc_space_hue(r.to);
    EXPECT_EQ((got.missing >> hue) & 1u, r.powerless ? 1u : 0u);
    if (r.powerless) {
      EXPECT_EQ(got.c[hue], 0.0);
    }
  }
  // A missing component counts as 0; alpha's missing bit goes through.
  OvGcColorValue none = value(OvGcSpace::OKLCH, 0.7, 0.1, 150);
  none.missing = 1u << 2 | OVGC_MISSING_ALPHA;
  const OvGcColorValue got = OvGc_to_space(none, OvGcSpace::OKLAB);
  EXPECT_NEAR(got.c[1], 0.1, 1e-15);
  EXPECT_NEAR(got.c[2], 0.0, 1e-15);
  EXPECT_EQ(got.missing, OVGC_MISSING_ALPHA);
}

TEST(OvGcSpace, GamutMapping) {
  const OvGcColorValue p3_red = value(OvGcSpace::DISPLAY_P3, 1, 0, 0);
  EXPECT_FALSE(OvGc_in_gamut(p3_red, OvGcSpace::SRGB));
  EXPECT_TRUE(OvGc_in_gamut(p3_red, OvGcSpace::LAB));
  EXPECT_TRUE(OvGc_in_gamut(srgb(1, 0, 0), OvGcSpace::REC2020));
  for (const OvGcGamut method : {OvGcGamut::CSS, OvGcGamut::CLIP}) {
    for (const OvGcSpace to : {OvGcSpace::SRGB, OvGcSpace::HSL, OvGcSpace::A98_RGB}) {
      SCOPED_TRACE(OvGc_space_name(to));
      const OvGcColorValue mapped = OvGc_to_gamut(p3_red, to, method);
      EXPECT_EQ(mapped.space, to);
      EXPECT_TRUE(OvGc_in_gamut(mapped, to, 1e-12));
    }
  }
  // CSS keeps the hue where clipping turns it: the mapped colour stays within the JND of
  // the OKLCh colour of its own chroma, and is nearer the original than the clipped one.
  const OvGcColorValue css = OvGc_to_gamut(p3_red, OvGcSpace::SRGB);
  const OvGcColorValue clip = OvGc_to_gamut(p3_red, OvGcSpace::SRGB, OvGcGamut::CLIP);
  EXPECT_EQ(clip.c[0], 1.0);
  EXPECT_EQ(clip.c[1], 0.0);
  const double hue = OvGc_to_space(p3_red, OvGcSpace::OKLCH).c[2];
  EXPECT_NEAR(OvGc_to_space(css, OvGcSpace::OKLCH).c[2], hue, 1.0);
  // Inside the gamut, in its own space, exactly as it was; at the ends of lightness, white
  // and black.
  for (const OvGcColorValue& inside :
       {srgb(0.2, 0.4, 0.6, 0.25), value(OvGcSpace::HWB, 120, 0.1, 0.2),
        value(OvGcSpace::DISPLAY_P3, 1, 0, 0)}) {
    SCOPED_TRACE(OvGc_space_name(inside.space));
    const OvGcColorValue same = OvGc_to_gamut(inside, inside.space);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(same.c[i], inside.c[i]);
    EXPECT_EQ(same.alpha, inside.alpha);
  }
  const struct {
    double lightness, want;
  } ends[] = {{1.0, 1.0}, {1.5, 1.0}, {0.0, 0.0}, {-0.1, 0.0}};
  for (const auto& r : ends) {
    SCOPED_TRACE(r.lightness);
    const OvGcColorValue got =
        OvGc_to_gamut(value(OvGcSpace::OKLCH, r.lightness, 0.3, 40), OvGcSpace::SRGB);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got.c[i], r.want, 1e-12);
  }
  // Without a gamut, the plain conversion.
  const OvGcColorValue lab = OvGc_to_gamut(p3_red, OvGcSpace::LAB);
  const OvGcColorValue plain = OvGc_to_space(p3_red, OvGcSpace::LAB);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lab.c[i], plain.c[i]);
}

// Sharma, Wu and Dalal (2005), table 1: the 34 pairs and their CIEDE2000, to 1e-4 as the
// table rounds them, in both orders.
TEST(OvGcDeltaE, SharmaWuDalalPairs) {
  const struct {
    double l1, a1, b1, l2, a2, b2, want;
  } rows[] = {
      {50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485, 2.0425},
      {50.0000, 3.1571, -77.2803, 50.0000, 0.0000, -82.7485, 2.8615},
      {50.0000, 2.8361, -74.0200, 50.0000, 0.0000, -82.7485, 3.4412},
      {50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485, 1.0000},
      {50.0000, -1.1848, -84.8006, 50.0000, 0.0000, -82.7485, 1.0000},
      {50.0000, -0.9009, -85.5211, 50.0000, 0.0000, -82.7485, 1.0000},
      {50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000, 2.3669},
      {50.0000, -1.0000, 2.0000, 50.0000, 0.0000, 0.0000, 2.3669},
      {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0009, 7.1792},
      {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010, 7.1792},
      {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0011, 7.2195},
      {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0012, 7.2195},
      {50.0000, -0.0010, 2.4900, 50.0000, 0.0009, -2.4900, 4.8045},
      {50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900, 4.8045},
      {50.0000, -0.0010, 2.4900, 50.0000, 0.0011, -2.4900, 4.7461},
      {50.0000, 2.5000, 0.0000, 50.0000, 0.0000, -2.5000, 4.3065},
      {50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000, 27.1492},
      {50.0000, 2.5000, 0.0000, 61.0000, -5.0000, 29.0000, 22.8977},
      {50.0000, 2.5000, 0.0000, 56.0000, -27.0000, -3.0000, 31.9030},
      {50.0000, 2.5000, 0.0000, 58.0000, 24.0000, 15.0000, 19.4535},
      {50.0000, 2.5000, 0.0000, 50.0000, 3.1736, 0.5854, 1.0000},
      {50.0000, 2.5000, 0.0000, 50.0000, 3.2972, 0.0000, 1.0000},
      {50.0000, 2.5000, 0.0000, 50.0000, 1.8634, 0.5757, 1.0000},
      {50.0000, 2.5000, 0.0000, 50.0000, 3.2592, 0.3350, 1.0000},
      {60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644},
      {63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864, 1.2630},
      {61.2901, 3.7196, -5.3901, 61.4292, 2.2480, -4.9620, 1.8731},
      {35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901, 1.8645},
      {22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619, 2.0373},
      {36.4612, 47.8580, 18.3852, 36.2715, 50.5065, 21.2231, 1.4146},
      {90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447, 1.4441},
      {90.9257, -0.5406, -0.9208, 88.6381, -0.8985, -0.7239, 1.5381},
      {6.7747, -0.2908, -2.4247, 5.8714, -0.0985, -2.2286, 0.6377},
      {2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082},
  };
  EXPECT_EQ(std::size(rows), 34u);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.want);
    const OvGcColorValue p = value(OvGcSpace::LAB, r.l1, r.a1, r.b1);
    const OvGcColorValue q = value(OvGcSpace::LAB, r.l2, r.a2, r.b2);
    EXPECT_NEAR(OvGc_delta_e(p, q), r.want, 5e-5);
    EXPECT_NEAR(OvGc_delta_e(q, p), r.want, 5e-5);
  }
}

// The other metrics on one pair against the formulas worked by hand from the Lab values,
// and the properties each has: 0 for a colour and itself, symmetric or not.
TEST(OvGcDeltaE, Metrics) {
  const OvGcColorValue p = value(OvGcSpace::LAB, 50, 2.5, 0),
                       q = value(OvGcSpace::LAB, 73, 25, -18);
  const double dl = 23.0, c1 = 2.5, c2 = std::hypot(25.0, 18.0);
  const double dh2 = 22.5 * 22.5 + 18.0 * 18.0 - (c2 - c1) * (c2 - c1);
  const double e94 = std::sqrt(dl * dl + std::pow((c2 - c1) / (1 + 0.045 * c1), 2) +
                               dh2 / std::pow(1 + 0.015 * c1, 2));
  EXPECT_NEAR(OvGc_delta_e(p, q, OvGcDeltaE::E76), std::sqrt(dl * dl + 22.5 * 22.5 + 18.0 * 18.0),
              1e-12);
  EXPECT_NEAR(OvGc_delta_e(p, q, OvGcDeltaE::E94), e94, 1e-12);
  EXPECT_NE(OvGc_delta_e(p, q, OvGcDeltaE::E94), OvGc_delta_e(q, p, OvGcDeltaE::E94));
  EXPECT_NE(OvGc_delta_e(p, q, OvGcDeltaE::CMC), OvGc_delta_e(q, p, OvGcDeltaE::CMC));
  const OvGcColorValue white = srgb(1, 1, 1), black = srgb(0, 0, 0);
  EXPECT_NEAR(OvGc_delta_e(white, black, OvGcDeltaE::OK), 1.0, 1e-9);
  for (const OvGcDeltaE m :
       {OvGcDeltaE::E76, OvGcDeltaE::E94, OvGcDeltaE::CMC, OvGcDeltaE::E2000, OvGcDeltaE::OK})
    EXPECT_EQ(OvGc_delta_e(q, q, m), 0.0);
}

TEST(OvGcDeltaE, NearestNamed) {
  const struct {
    OvGcColorValue colour;
    const char* want;
  } rows[] = {
      {srgb(1, 0, 0), "red"},
      {srgb(0, 1, 1), "aqua"},  // also "cyan": the first alphabetically
      {srgb(0.99, 0.01, 0.01), "red"},
      {value(OvGcSpace::OKLCH, 0.63, 0.26, 29), "red"},
      {srgb(0.5, 0.5, 0.5, 0.0), "gray"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.want);
    double difference = -1;
    EXPECT_STREQ(OvGc_nearest_named(r.colour, &difference), r.want);
    EXPECT_LT(difference, 1.0);
    EXPECT_GE(difference, 0.0);
  }
}

TEST(OvGcMix, InterpolatesAsCss) {
  // White and black meet halfway in OKLab lightness.
  const OvGcColorValue grey = OvGc_mix(srgb(1, 1, 1), srgb(0, 0, 0));
  EXPECT_EQ(grey.space, OvGcSpace::OKLAB);
  EXPECT_NEAR(grey.c[0], 0.5, 1e-9);
  const struct {
    double h1, h2;
    OvGcHueMix method;
    double want;
  } hues[] = {{350, 10, OvGcHueMix::SHORTER, 0},    {10, 350, OvGcHueMix::SHORTER, 0},
              {350, 10, OvGcHueMix::LONGER, 180},   {10, 90, OvGcHueMix::LONGER, 230},
              {350, 10, OvGcHueMix::INCREASING, 0}, {10, 350, OvGcHueMix::INCREASING, 180},
              {10, 350, OvGcHueMix::DECREASING, 0}, {350, 10, OvGcHueMix::DECREASING, 180}};
  for (const auto& r : hues) {
    SCOPED_TRACE(r.h1);
    const OvGcColorValue m =
        OvGc_mix(value(OvGcSpace::OKLCH, 0.5, 0.1, r.h1), value(OvGcSpace::OKLCH, 0.5, 0.1, r.h2),
                 0.5, OvGcSpace::OKLCH, r.method);
    EXPECT_NEAR(m.c[2], r.want, 1e-9);
  }
  // Premultiplied: a transparent colour lends its colour nothing.
  const OvGcColorValue half = OvGc_mix(srgb(1, 0, 0, 1), srgb(0, 0, 1, 0), 0.5, OvGcSpace::SRGB);
  EXPECT_NEAR(half.c[0], 1.0, 1e-12);
  EXPECT_NEAR(half.c[2], 0.0, 1e-12);
  EXPECT_NEAR(half.alpha, 0.5, 1e-12);
  // A missing hue takes the other's, also from the analogous component of HSL; a grey's
  // powerless hue too.
  OvGcColorValue none = value(OvGcSpace::HSL, 0, 0.5, 0.5);
  none.missing = 1u;
  const OvGcColorValue m =
      OvGc_mix(none, value(OvGcSpace::OKLCH, 0.6, 0.1, 200), 0.25, OvGcSpace::OKLCH);
  EXPECT_NEAR(m.c[2], 200, 1e-9);
  const OvGcColorValue g =
      OvGc_mix(srgb(0.5, 0.5, 0.5), value(OvGcSpace::OKLCH, 0.6, 0.1, 200), 0.5, OvGcSpace::OKLCH);
  EXPECT_NEAR(g.c[2], 200, 1e-9);
  // The ends give the colours themselves.
  const OvGcColorValue a = srgb(0.2, 0.3, 0.4), b = srgb(0.9, 0.1, 0.5);
  const OvGcColorValue start = OvGc_to_space(OvGc_mix(a, b, 0.0), OvGcSpace::SRGB);
  const OvGcColorValue end = OvGc_to_space(OvGc_mix(a, b, 1.0), OvGcSpace::SRGB);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(start.c[i], a.c[i], 1e-12);
    EXPECT_NEAR(end.c[i], b.c[i], 1e-12);
  }
}

TEST(OvGcContrast, Wcag) {
  const struct {
    OvGcColorValue a, b;
    double want, bound;
  } rows[] = {
      {srgb(0, 0, 0), srgb(1, 1, 1), 21.0, 1e-12},
      {srgb(0.3, 0.6, 0.9), srgb(0.3, 0.6, 0.9), 1.0, 0},
      {srgb(1, 0, 0), srgb(1, 1, 1), 1.05 / (0.21263900587151027 + 0.05), 1e-12},
      {value(OvGcSpace::DISPLAY_P3, 0, 1, 0), srgb(0, 1, 0), 1.0, 1e-12},  // clipped
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.want);
    EXPECT_NEAR(OvGc_contrast_ratio(r.a, r.b), r.want, r.bound);
    EXPECT_NEAR(OvGc_contrast_ratio(r.b, r.a), r.want, r.bound);
  }
}

TEST(OvGcColorValue, LibraryColours) {
  // Into RGBA premultiplied, as the class counts its components; back straight.
  const OvGcColorValue red_half = srgb(1, 0, 0, 0.5);
  const OvGcRGBAColor rgba = OvGc_rgba_color(red_half);
  EXPECT_EQ(rgba.r(), 0.5);
  EXPECT_EQ(rgba.a(), 0.5);
  const OvGcColorValue back = OvGc_color_value(rgba);
  EXPECT_EQ(back.c[0], 1.0);
  EXPECT_EQ(back.alpha, 0.5);
  // At alpha 0 the class has nothing to keep.
  const OvGcColorValue clear = OvGc_color_value(OvGc_rgba_color(srgb(0, 1, 0, 0)));
  EXPECT_EQ(clear.c[1], 0.0);
  EXPECT_EQ(clear.alpha, 0.0);
  // HLS keeps its own components, and goes into HSL's order.
  const OvGcColorValue hsl = OvGc_color_value(OvGcHLSColor(120, 0.25, 1, ""));
  EXPECT_EQ(hsl.space, OvGcSpace::HSL);
  EXPECT_EQ(hsl.c[0], 120);
  EXPECT_EQ(hsl.c[1], 1);
  EXPECT_EQ(hsl.c[2], 0.25);
  const OvGcHLSColor hls = OvGc_hls_color(hsl);
  EXPECT_NEAR(hls.h(), 120, 1e-12);
  EXPECT_NEAR(hls.l(), 0.25, 1e-12);
  EXPECT_NEAR(hls.s(), 1, 1e-12);
  const OvGcRGBColor rgb = OvGc_rgb_color(value(OvGcSpace::DISPLAY_P3, 1, 0, 0), OvGcGamut::CLIP);
  EXPECT_EQ(rgb.r(), 1.0);
  EXPECT_EQ(rgb.g(), 0.0);
  EXPECT_EQ(OvGc_color_value(rgb).alpha, 1.0);
}

TEST(OvGcSpace, ArraysAgreeWithValues) {
  std::mt19937 random(6);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> in(3 * 64), out(in.size()), other(in.size()), delta(64);
  for (double& v : in) v = unit(random);
  for (const OvGcSpace to : {OvGcSpace::OKLCH, OvGcSpace::LAB, OvGcSpace::REC2020}) {
    SCOPED_TRACE(OvGc_space_name(to));
    OvGc_convert_array(OvGcSpace::SRGB, to, in.data(), out.data(), 64);
    OvGc_to_gamut_array(to, OvGcSpace::DISPLAY_P3, out.data(), other.data(), 64);
    for (std::size_t i = 0; i < 64; ++i) {
      const OvGcColorValue v = OvGc_to_space(srgb(in[3 * i], in[3 * i + 1], in[3 * i + 2]), to);
      const OvGcColorValue mapped = OvGc_to_gamut(v, OvGcSpace::DISPLAY_P3);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(out[3 * i + k], v.c[k]);
        EXPECT_NEAR(other[3 * i + k], mapped.c[k], 1e-12);
      }
    }
  }
  std::vector<double> copy = in;
  OvGc_convert_array(OvGcSpace::SRGB, OvGcSpace::OKLAB, copy.data(), copy.data(), 64);
  OvGc_convert_array(OvGcSpace::SRGB, OvGcSpace::OKLAB, in.data(), out.data(), 64);
  EXPECT_EQ(copy, out);
  OvGc_delta_e_array(OvGcSpace::SRGB, in.data(), in.data() + 3, delta.data(), 63, OvGcDeltaE::CMC);
  for (std::size_t i = 0; i < 63; ++i)
    EXPECT_EQ(delta[i],
              OvGc_delta_e(srgb(in[3 * i], in[3 * i + 1], in[3 * i + 2]),
                           srgb(in[3 * i + 3], in[3 * i + 4], in[3 * i + 5]), OvGcDeltaE::CMC));
}

namespace {

/// The error of `got` against a reference's components `want` (NaN for a hue it found
/// powerless) in `space`, in units of the space's scale (Lab and LCh's 100, 1 elsewhere):
/// a polar space's hue through its a and b, HSL's and HWB's as the sRGB channels it moves.
double component_error(OvGcSpace space, const OvGcColorValue& got, const double want[3]) {
  const double scale = space == OvGcSpace::LAB || space == OvGcSpace::LCH ? 100.0 : 1.0;
  const int hue = OvGc_space_hue(space);
  double error = 0;
  for (int i = 0; i < 3; ++i)
    if (i != hue) error = std::max(error, std::fabs(got.c[i] - want[i]) / scale);
  if (hue < 0 || std::isnan(want[hue]) || (got.missing >> hue) & 1u) return error;
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  double turn = std::fabs(std::remainder(got.c[hue] - want[hue], 360.0));
  if (hue == 2) return std::max(error, 2 * std::sin(turn / 2 * kRadians) * want[1] / scale);
  const double chroma = space == OvGcSpace::HSL ? 2 * want[1] * std::min(want[2], 1 - want[2])
                                                : 1 - want[1] - want[2];
  return std::max(error, turn / 60.0 * std::max(chroma, 0.0));
}

struct Worst {
  double error = 0;
  long count = 0;
  std::string line;
};

}  // namespace

// The results of colorjs.io and culori that tests/reference/space_reference.mjs writes, in the
// file OVGC_SPACE_REFERENCE names (.ci/run makes it), compared within these bounds:
// - conversions: colorjs.io 1e-9 of the scale (the same matrices: only the rounding of
//   another order of the same operations); culori 1e-5 (its matrices, computed from the
//   chromaticities, and its Bradford pair differ from CSS's from the 6th digit);
// - differences, relative to the difference (absolute below 1): colorjs.io 1e-6, as
//   CIEDE2000's mean hue of a grey is set by the rounding of its a and b, which other
//   operations round otherwise (the other metrics agree to 1e-13); culori 1e-4, on its own
//   Lab values;
// - gamut maps: colorjs.io 1e-9 (the same search); culori's clipping 1e-5, its CSS
//   mapping 1e-2: it bisects chroma down to 1e-4 on a distance in OKLCh, without the
//   algorithm's early stop near the JND, so its result lies elsewhere on the same path.
TEST(OvGcSpace, AgreesWithReferences) {
  const char* file = std::getenv("OVGC_SPACE_REFERENCE");
  if (!file) GTEST_SKIP() << "OVGC_SPACE_REFERENCE names no file of reference results";
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  const struct {
    const char* group;
    double bound;
  } bounds[] = {{"colorjs convert", 1e-9}, {"culori convert", 1e-5},    {"colorjs delta", 1e-6},
                {"culori delta", 1e-4},    {"colorjs gamut css", 1e-9}, {"culori gamut clip", 1e-5},
                {"culori gamut css", 1e-2}};
  std::map<std::string, Worst> worst;
  std::string line;
  const auto space_of = [](const std::string& name) {
    OvGcSpace s = OvGcSpace::SRGB;
    EXPECT_TRUE(OvGc_space_named(name, s)) << name;
    return s;
  };
  const auto number = [](const std::string& word) {
    return word == "none" ? NAN : std::strtod(word.c_str(), nullptr);
  };
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string ref, op, detail, from, to, w[7];
    words >> ref >> op;
    if (op != "convert") words >> detail;
    words >> from >> w[0] >> w[1] >> w[2];
    OvGcColorValue a = value(space_of(from), number(w[0]), number(w[1]), number(w[2]));
    double error = 0;
    std::string key = ref + " " + op;
    if (op == "delta") {
      words >> to >> w[0] >> w[1] >> w[2] >> w[3];
      const OvGcColorValue b = value(space_of(to), number(w[0]), number(w[1]), number(w[2]));
      const std::map<std::string, OvGcDeltaE> metrics = {{"76", OvGcDeltaE::E76},
                                                         {"94", OvGcDeltaE::E94},
                                                         {"cmc", OvGcDeltaE::CMC},
                                                         {"2000", OvGcDeltaE::E2000},
                                                         {"ok", OvGcDeltaE::OK}};
      const double want = number(w[3]);
      error = std::fabs(OvGc_delta_e(a, b, metrics.at(detail)) - want) / std::max(1.0, want);
    } else {
      words >> to >> w[0] >> w[1] >> w[2];
      const OvGcSpace t = space_of(to);
      const double want[3] = {number(w[0]), number(w[1]), number(w[2])};
      const OvGcColorValue got =
          op == "convert"
              ? OvGc_to_space(a, t)
              : OvGc_to_gamut(a, t, detail == "clip" ? OvGcGamut::CLIP : OvGcGamut::CSS);
      error = component_error(t, got, want);
    }
    Worst& group = worst[key + " " + detail + (op == "delta" ? "" : " " + to)];
    ++group.count;
    if (!(error <= group.error)) group.error = error, group.line = line;
  }
  ASSERT_FALSE(worst.empty()) << file << " holds no results";
  for (const auto& [key, group] : worst) {
    double bound = 0;
    for (const auto& b : bounds)
      if (key.rfind(b.group, 0) == 0) bound = b.bound;
    std::printf("%-36s %6ld results, largest error %.3g\n", key.c_str(), group.count, group.error);
    EXPECT_LE(group.error, bound) << key << ": " << group.line;
  }
}
