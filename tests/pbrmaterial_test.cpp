/*
 * Checks a metallic-roughness material from its factor table up to its conversion into the classic
 * model and back. The tests build their samples with `metal`, read one channel of a colour with
 * `red`, and name mismatches with `differences`. Factors are addressed by number, a colour taking
 * consecutive ones, so `BASE_COLOR + 2` is its blue. The later tests send a material through a
 * named rule and compare the result with a formula or with the material it started from. Each test
 * makes its own materials, so none depends on another having run.
 */
#include <ovgcmaterialdiff.h>
#include <ovgcnotation.h>
#include <ovgcpbrmaterial.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ovgctest.h"

using P = OvGcPBRMaterial;

namespace {

// Labels are kept in the order the comparison reports them, and callers match the whole vector, so
// that order is part of what is tested.
std::vector<std::string> differences(const OvGcMaterial& a, const OvGcMaterial& b,
                                     double tolerance = OVGC_DEFAULT_TOLERANCE) {
  std::vector<std::string> labels;
  OvGc_material_differences(a, b, tolerance, [&](const char* label) { labels.push_back(label); });
  return labels;
}

// One channel is enough for the materials of `metal`, whose base colour is grey.
double red(const OvGcColor& color) { return OvGc_material_color(color).c[0]; }

// The loop stops at three components, so alpha, the fourth, keeps its default of 1.
P metal(double base, double metallic, double roughness) {
  P m;
  m.set_name("metal");
  for (std::uint32_t k = 0; k < 3; ++k) m.set(P::BASE_COLOR + k, base);
  m.set(P::METALLIC, metallic);
  m.set(P::ROUGHNESS, roughness);
  return m;
}

}  // namespace

TEST(OvGcPBRMaterial, StartsAtGltfDefaultsAndClampsIntoEachRange) {
  const P m;
  EXPECT_EQ(m.get_name(), "OvGcPBRMaterial_default");
  EXPECT_EQ(m.get_extensions(), 0u);
  EXPECT_EQ(m.get_alpha_mode(), P::OPAQUE);
  for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(m.get(P::BASE_COLOR + k), 1.0);
  EXPECT_EQ(m.get(P::METALLIC), 1.0);
  EXPECT_EQ(m.get(P::ROUGHNESS), 1.0);
  EXPECT_EQ(m.get(P::ALPHA_CUTOFF), 0.5);
  EXPECT_EQ(m.get(P::IOR_FACTOR), 1.5);
  EXPECT_EQ(m.get(P::ATTENUATION_DISTANCE), kInf);
  EXPECT_EQ(m.get(P::IRIDESCENCE_THICKNESS_MAX), 400.0);

  struct Case {
    std::uint32_t factor;
    double given, stored;
  };
  // Limits differ by factor: metallic is cut at 1 and roughness at 0, while emissive strength and
  // specular colour have no upper limit of 1. The iridescence IOR is raised to 1, and a rotation
  // may be negative.
  const Case cases[] = {{P::METALLIC, 1.5, 1.0},
                        {P::ROUGHNESS, -1.0, 0.0},
                        {P::EMISSIVE + 2, 7.0, 1.0},
                        {P::EMISSIVE_STRENGTH_FACTOR, 7.0, 7.0},
                        {P::SPECULAR_COLOR + 1, 3.0, 3.0},
                        {P::IRIDESCENCE_IOR, 0.5, 1.0},
                        {P::ANISOTROPY_ROTATION, -4.0, -4.0}};
  P n;
  for (const Case& c : cases) {
    n.set(c.factor, c.given);
    EXPECT_EQ(n.get(c.factor), c.stored) << P::factor_info(c.factor).name;
  }
  // NaN passes through the clamp unchanged, so code that reads a factor can meet one.
  n.set(P::METALLIC, kNaN);
  EXPECT_TRUE(std::isnan(n.get(P::METALLIC)));
  n.set(P::FACTOR_COUNT, 0.25);  // beyond the table: nothing
  EXPECT_EQ(n.get(P::FACTOR_COUNT), 0.0);
}

TEST(OvGcPBRMaterial, TablesNameEveryFieldOnceByBothNames) {
  // The list ends at the sentinel `FACTOR_COUNT` and gives a colour once, by its first component.
  // The inner loop visits the others: with three components, k is 1 and 2, and both must carry the
  // name of the first.
  for (const P::Factor* f = P::factors(); *f != P::FACTOR_COUNT; ++f) {
    const P::FactorInfo& info = P::factor_info(*f);
    EXPECT_EQ(P::find_factor(info.name), *f);
    EXPECT_EQ(P::find_factor(info.gltf), *f);
    for (int k = 1; k < info.components; ++k)
      EXPECT_STREQ(P::factor_info(*f + static_cast<std::uint32_t>(k)).name, info.name);
  }
  EXPECT_EQ(P::find_factor("no_such_factor"), P::FACTOR_COUNT);
  EXPECT_STREQ(P::factor_info(P::SHEEN_COLOR + 2).gltf, "sheenColorFactor");
  EXPECT_STREQ(P::texture_info(P::CLEARCOAT_NORMAL_TEXTURE).scale, "scale");
  EXPECT_TRUE(P::texture_info(P::EMISSIVE_TEXTURE).srgb);
  EXPECT_FALSE(P::texture_info(P::NORMAL_TEXTURE).srgb);
  EXPECT_STREQ(P::extension_name(P::DISPERSION), "KHR_materials_dispersion");
}

TEST(OvGcPBRMaterial, FollowsTheObjectProtocol) {
  P m = metal(0.5, 0.25, 0.5);
  m.set_extension(P::CLEARCOAT, true);
  OvGcTextureRef t;
  t.uri = "wood.png";
  t.has_transform = true;
  t.rotation = 0.5;
  m.set_texture(P::CLEARCOAT_NORMAL_TEXTURE, t);

  EXPECT_EQ(m.class_name(), "OvGcPBRMaterial");
  EXPECT_TRUE(m.isA(OvGcMaterial::type_id()));
  EXPECT_EQ(P::cast(static_cast<OvDynObj*>(&m)), &m);
  // The clone belongs to the caller, hence the `unique_ptr`.
  std::unique_ptr<OvDynObj> copy(m.clone());
  const P* clone = P::cast(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(*clone == m);
  EXPECT_TRUE(clone->texture(P::CLEARCOAT_NORMAL_TEXTURE) == t);

  P assigned;
  assigned = m;
  EXPECT_TRUE(assigned == m);
  // The classic colours are derived, so a copy must give them from its own factors as the source
  // does.
  EXPECT_EQ(red(assigned.get_diffuse_color()), red(m.get_diffuse_color()));

  const std::string text = dump(m, 3);
  EXPECT_NE(text.find("OvGcPBRMaterial"), std::string::npos);
  EXPECT_NE(text.find("KHR_materials_clearcoat"), std::string::npos);
  EXPECT_NE(text.find("metallic_factor: 0.25"), std::string::npos);
  EXPECT_NE(text.find("clearcoat_normal_texture: wood.png"), std::string::npos);
  EXPECT_EQ(text.find("roughness_factor: 1"), std::string::npos);  // defaults left out
  EXPECT_NE(text.find("OvGcMaterial"), std::string::npos);         // the classic view below
}

TEST(OvGcPBRMaterial, ComparesAndNamesEachDifferingField) {
  const P a = metal(0.5, 0.25, 0.5);
  P b = a;
  EXPECT_TRUE(differences(a, b).empty());
  // Infinity minus infinity is NaN, so a comparison by difference alone would fail here even for
  // identical materials.
  EXPECT_TRUE(a.is_equal_to(b, 0.0)) << "an infinite attenuation distance equals itself";

  b.set(P::METALLIC, 0.25 + 1e-3);
  b.set(P::EMISSIVE + 1, 0.5);
  b.set_extension(P::SHEEN, true);
  OvGcTextureRef t;
  t.uri = "n.png";
  b.set_texture(P::NORMAL_TEXTURE, t);
  // The order is extensions, factors, textures, not the order of the calls above, where the
  // metallic factor was set first. A colour is named once, though only its second component
  // changed.
  const std::vector<std::string> want = {"KHR_materials_sheen", "metallic_factor",
                                         "emissive_factor", "normal_texture"};
  EXPECT_EQ(differences(a, b), want);
  EXPECT_EQ(differences(b, a), want);
  EXPECT_FALSE(a == b);

  // Starting again from `a` drops the other changes, leaving metallic as the sole difference.
  b = a;
  b.set(P::METALLIC, 0.25 + 1e-3);
  EXPECT_TRUE(a.is_equal_to(b, 1e-2));
  // A tolerance of 1 spans the whole metallic range, so only the NaN can make these unequal.
  b.set(P::METALLIC, kNaN);
  EXPECT_FALSE(a.is_equal_to(b, 1.0));
}

TEST(OvGcPBRMaterial, ClassicViewIsDerivedAndColourSettersReachTheModel) {
  P m = metal(0.8, 0.0, 1.0);
  EXPECT_DOUBLE_EQ(red(m.get_diffuse_color()), 0.8);
  // ((1.5 - 1) / (1.5 + 1))² = 0.2² = 0.04, the reflectance of a non-metal whatever its base
  // colour.
  EXPECT_NEAR(red(m.get_specular_color()), 0.04, 1e-15);  // F0 of IOR 1.5
  EXPECT_EQ(m.get_shininess(), 0.0);                      // a fully rough surface

  // A full metal has no diffuse part; its base colour moves to the specular.
  m.set(P::METALLIC, 1.0);
  EXPECT_EQ(red(m.get_diffuse_color()), 0.0);
  EXPECT_DOUBLE_EQ(red(m.get_specular_color()), 0.8);
  m.set(P::ROUGHNESS, 0.5);
  EXPECT_DOUBLE_EQ(m.get_shininess(), 30.0);  // 2 / 0.5^4 - 2

  // Metallic is still 1, where the diffuse getter gives black, so the write is checked on the base
  // colour itself.
  m.set_diffuse_color(OvGcRGBAColor(0.25, 0.5, 0.75, 1.0, ""));
  EXPECT_EQ(m.get(P::BASE_COLOR + 0), 0.25);
  EXPECT_EQ(m.get(P::BASE_COLOR + 2), 0.75);
  m.set_emissive_color(OvGcRGBColor(1.0, 0.0, 0.0, ""));
  EXPECT_EQ(m.get(P::EMISSIVE), 1.0);
  EXPECT_TRUE(m.is_emitting_light());
  m.set_ambient_color(OvGcRGBAColor(1.0, 1.0, 1.0, 1.0, ""));  // no ambient in the model
  EXPECT_EQ(red(m.get_ambient_color()), 0.0);

  OvGcTextureRef t;
  t.uri = "albedo.png";
  m.set_texture(P::BASE_COLOR_TEXTURE, t);
  EXPECT_TRUE(m.is_texture_enabled());
  EXPECT_EQ(m.get_texture_filename(), "albedo.png");
  m.set_texture(P::BASE_COLOR_TEXTURE, OvGcTextureRef());  // removed
  EXPECT_TRUE(m.texture(P::BASE_COLOR_TEXTURE).empty());
  EXPECT_FALSE(m.is_texture_enabled());
}

TEST(OvGcPBRRule, NamedRulesFollowTheirPublishedFormulas) {
  // A null name selects the default rule, while an unknown one gives null; look-ups by name must
  // allow for that before dereferencing.
  ASSERT_EQ(OvGc_pbr_rule(nullptr), OvGc_pbr_rule("default"));
  EXPECT_EQ(OvGc_pbr_rule("no such rule"), nullptr);
  int count = 0;
  // The array of rules ends with a null pointer.
  for (const OvGcPBRRule* const* r = OvGc_pbr_rules(); *r; ++r) ++count;
  EXPECT_EQ(count, 3);

  const OvGcPBRRule& blender = *OvGc_pbr_rule("blender");
  for (int step = 0; step <= 16; ++step) {
    // Covers 0 to 1000 in 17 steps. At step 4, ns is 250 and the roughness 1 - √0.25 = 0.5. The
    // shininess is rescaled because the material's own range ends at `SHININESS_MAX_`.
    const double ns = 62.5 * step;
    OvGcRGBAMaterial classic;
    classic.set_shininess(ns * OvGcMaterial::SHININESS_MAX_ / 1000.0);
    classic.set_ambient_color(OvGcRGBAColor(0.2, 0.4, 0.6, 1.0, ""));
    classic.set_fresnel_reflection_state(true);  // illum 5 or 7: a reflecting surface
    P pbr;
    blender.to_pbr(classic, pbr);
    EXPECT_NEAR(pbr.get(P::ROUGHNESS), 1.0 - std::sqrt(ns / 1000.0), 1e-12) << ns;
    // 0.4 is the mean of the ambient 0.2, 0.4 and 0.6.
    EXPECT_NEAR(pbr.get(P::METALLIC), 0.4, 1e-12);
  }
  // The way back: roughness 0.5 gives 1000 · 0.5² = 250, the value that gave 0.5 above.
  for (int step = 0; step <= 8; ++step) {
    const double r = 0.125 * step;
    OvGcRGBAMaterial classic;
    blender.to_classic(metal(0.5, 0.75, r), classic);
    EXPECT_NEAR(classic.get_shininess() * 1000.0 / OvGcMaterial::SHININESS_MAX_,
                1000.0 * (1 - r) * (1 - r), 1e-9)
        << r;
    EXPECT_NEAR(red(classic.get_ambient_color()), 0.75, 1e-15);  // Ka = metallic
  }
  OvGcRGBAMaterial phong;
  P three;
  OvGc_pbr_rule("three")->to_pbr(phong, three);
  EXPECT_EQ(three.get(P::METALLIC), 0.5);
  EXPECT_EQ(three.get(P::ROUGHNESS), 0.5);
}

TEST(OvGcPBRRule, RoundTripsAreExactWhereTheRuleIsInvertible) {
  // The default rule inverts for roughness from (2/130)^(1/4), where the exponent reaches
  // its top; Blender's everywhere. Both keep base colour, metallic, alpha and emission.
  struct Case {
    const char* rule;
    double min_roughness;
  };
  // The top exponent of 128 solves 2 / r⁴ - 2 = 128 at r ≈ 0.352, so 0.36 starts just above it.
  // Rougher surfaces have a distinct exponent each; smoother ones would share the top one and
  // could not be told apart.
  for (const Case c : {Case{"default", 0.36}, Case{"blender", 0.0}}) {
    const OvGcPBRRule& rule = *OvGc_pbr_rule(c.rule);
    for (double base : {0.0, 0.3, 1.0})
      for (double metallic : {0.0, 0.4, 1.0})
        for (int step = 0; step <= 6; ++step) {
          // Both ends are included: for the default rule, step 0 gives 0.36, step 3 gives 0.68 and
          // step 6 gives 1.
          const double roughness = c.min_roughness + (1.0 - c.min_roughness) * step / 6;
          P pbr = metal(base, metallic, roughness);
          pbr.set(P::EMISSIVE + 1, 0.5);
          pbr.set(P::BASE_COLOR + 3, 0.75);
          pbr.set_alpha_mode(P::BLEND);
          OvGcTextureRef t;
          t.uri = "albedo.png";
          pbr.set_texture(P::BASE_COLOR_TEXTURE, t);
          OvGcRGBAMaterial classic;
          rule.to_classic(pbr, classic);
          // A fresh target holds the defaults, so a field the rule fails to carry shows up as a
          // difference.
          P back;
          rule.to_pbr(classic, back);
          EXPECT_TRUE(back.is_equal_to(pbr, 1e-9))
              << c.rule << " base " << base << " metallic " << metallic << " roughness "
              << roughness << ": " << ::testing::PrintToString(differences(back, pbr, 1e-9));
        }
  }
}

TEST(OvGcAnyMaterial, HoldsEitherModelAndConvertsByRule) {
  // Braces are needed: with parentheses this line would declare a function.
  OvGcAnyMaterial classic{OvGcRGBAMaterial()};
  ASSERT_NE(classic.classic(), nullptr);
  EXPECT_EQ(classic.pbr(), nullptr);
  EXPECT_EQ(classic.get().class_name(), "OvGcRGBAMaterial");
  EXPECT_EQ(classic.as_pbr().get(P::METALLIC), 0.0);

  OvGcAnyMaterial pbr{metal(0.5, 1.0, 0.5)};
  ASSERT_NE(pbr.pbr(), nullptr);
  const OvGcRGBAMaterial view = pbr.as_classic();
  // Without a rule named, the conversion agrees with the classic view the material itself derives.
  EXPECT_TRUE(view.is_equal_to(pbr.get(), OVGC_DEFAULT_TOLERANCE));
  // Blender's rule gives (1 - 0.5)² = 0.25 of the range, where the default rule's exponent for
  // this roughness is 30.
  EXPECT_EQ(pbr.as_classic(OvGc_pbr_rule("blender")).get_shininess(),
            0.25 * OvGcMaterial::SHININESS_MAX_);
}

TEST(OvGcMaterialColor, AMaterialsHexIsTheEncodingOfItsLinearColour) {
  const OvGcColorValue linear = OvGc_material_color(OvGcRGBAColor(0.5, 0.5, 0.5, 1.0, ""));
  EXPECT_EQ(linear.space, OvGcSpace::SRGB_LINEAR);
  // Linear 0.5 encodes to about 0.735, and 0.735 · 255 rounds to 188, hex bc. Formatting the
  // linear number without the conversion would give 80.
  EXPECT_EQ(OvGc_format_value(OvGc_to_space(linear, OvGcSpace::SRGB), OvGcNotation::HEX),
            "#bcbcbc");
}
