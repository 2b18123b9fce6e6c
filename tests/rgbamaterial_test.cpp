/*
 * Checks the material that stores its four colours as RGBA: defaults, setters, copying, comparison
 * and dump. Most tests loop over kColors, which reaches each colour through member pointers, so
 * one body covers diffuse, specular, ambient and emissive alike. The generic accessors of the base
 * class and the RGBA accessors must lead to the same stored object, and colours of other models
 * are converted when set. The last tests derive a class to show that equality asks the getters and
 * not the members.
 */
#include <memory>

#include <ovgchlscolor_i.h>
#include <ovgcrgbamaterial_i.h>
#include <ovgcrgbcolor_i.h>

#include "ovgctest.h"

namespace {

using RGBA = OvGcRGBAColor;

// One row per colour, binding its generic and RGBA accessors to its default. The generic getters
// are virtual, so calling them through an OvGcMaterial member pointer still reaches the derived
// class's version.
const struct {
  const char* name;
  const OvGcColor& (OvGcMaterial::*get)() const;
  void (OvGcMaterial::*set)(const OvGcColor&);
  // The RGBA getter has a const and a non-const overload. This declared type picks the non-const
  // one, which lets tests modify the stored colour in place.
  RGBA& (OvGcRGBAMaterial::*rgba)();
  void (OvGcRGBAMaterial::*set_rgba)(const RGBA&);
  RGBA default_color;
} kColors[] = {
    {"diffuse", &OvGcMaterial::get_diffuse_color, &OvGcMaterial::set_diffuse_color,
     &OvGcRGBAMaterial::get_diffuse_color_rgba, &OvGcRGBAMaterial::set_diffuse_color_rgba,
     RGBA(0, 1, 0, 1, "")},
    {"specular", &OvGcMaterial::get_specular_color, &OvGcMaterial::set_specular_color,
     &OvGcRGBAMaterial::get_specular_color_rgba, &OvGcRGBAMaterial::set_specular_color_rgba,
     RGBA(1, 1, 1, 1, "")},
    {"ambient", &OvGcMaterial::get_ambient_color, &OvGcMaterial::set_ambient_color,
     &OvGcRGBAMaterial::get_ambient_color_rgba, &OvGcRGBAMaterial::set_ambient_color_rgba,
     RGBA(0, 0, 0, 1, "")},
    {"emissive", &OvGcMaterial::get_emissive_color, &OvGcMaterial::set_emissive_color,
     &OvGcRGBAMaterial::get_emissive_color_rgba, &OvGcRGBAMaterial::set_emissive_color_rgba,
     RGBA(0, 0, 0, 1, "")},
};

class RGBAMaterial : public HookTest {};

}  // namespace

TEST_F(RGBAMaterial, DefaultColoursAreUnnamedAndInTheAlphaModel) {
  OvGcRGBAMaterial m;
  for (const auto& c : kColors) {
    SCOPED_TRACE(c.name);
    const RGBA& stored = (m.*c.rgba)();
    EXPECT_EQ(stored, c.default_color);
    EXPECT_EQ(stored.a(), c.default_color.a());
    EXPECT_TRUE(stored.is_color_model_superset_of(OvGcRGBColor()));
    EXPECT_EQ(&(m.*c.get)(), &stored);  // one stored object behind every getter
  }
  EXPECT_EQ(m.get_diffuse_color_rgba().g(), 1.0);  // green, not white
}

TEST_F(RGBAMaterial, ChangesThroughTheRGBAReferenceAreSeenEverywhere) {
  OvGcRGBAMaterial m;
  m.get_diffuse_color_rgba().set_r(0.5);
  // The generic getter returns an OvGcColor, so a cast is needed to read a component.
  EXPECT_EQ(OvGcRGBAColor::cast(&m.get_diffuse_color())->r(), 0.5);
  // A const reference forces the const overload of the getter.
  const OvGcRGBAMaterial& read_only = m;
  EXPECT_EQ(read_only.get_diffuse_color_rgba().r(), 0.5);
}

TEST_F(RGBAMaterial, SettersTakeAnyModel) {
  const RGBA named(0.1, 0.2, 0.3, 0.4, "glaze");
  // Converts to the same components as `rgb` below: lightness and saturation of 0.5 give a chroma
  // of 0.5 over a base of 0.25, and hue 210 lies halfway through the cyan to blue sector, so red
  // is 0.25, green 0.5 and blue 0.75.
  const OvGcHLSColor hls(210, 0.5, 0.5, "sea");
  const OvGcRGBColor rgb(0.25, 0.5, 0.75, "sea");
  for (const auto& c : kColors) {
    SCOPED_TRACE(c.name);
    OvGcRGBAMaterial m;
    (m.*c.set)(named);
    EXPECT_EQ((m.*c.rgba)(), named);
    OvGcRGBAMaterial by_rgba;
    (by_rgba.*c.set_rgba)(named);
    // Setting through either interface must leave the material in an equal state.
    EXPECT_TRUE(by_rgba == m);
    (m.*c.set)(hls);
    // Alpha becomes 1 because the source has none. The 0.4 left by `named` must not survive, while
    // the new colour's name is taken over.
    EXPECT_EQ((m.*c.rgba)(), RGBA(0.25, 0.5, 0.75, 1, "sea"));
    // A setter changes the stored object's value, never its class.
    EXPECT_EQ((m.*c.get)().type(), RGBA::type_id());
    (m.*c.set)(rgb);
    EXPECT_EQ((m.*c.rgba)(), RGBA(0.25, 0.5, 0.75, 1, "sea"));
    EXPECT_TRUE((m.*c.rgba)().is_color_model_superset_of(rgb));
  }
  EXPECT_EQ(calls, 0);
}

TEST_F(RGBAMaterial, CloneIsIndependent) {
  OvGcRGBAMaterial m;
  m.set_name("original");
  const std::unique_ptr<OvDynObj> copy(m.clone());
  // Only a typed view; `copy` still owns the object.
  OvGcRGBAMaterial* clone = OvGcRGBAMaterial::cast(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, &m);
  EXPECT_TRUE(*clone == m);
  // The default diffuse blue is 0, so a colour shared between the two would show up in `m` as 1.
  clone->get_diffuse_color_rgba().set_b(1);
  EXPECT_EQ(m.get_diffuse_color_rgba().b(), 0.0);
  EXPECT_TRUE(*clone != m);
}

TEST_F(RGBAMaterial, AssignmentTakesColoursAndFieldsButNotTheCount) {
  OvGcRGBAMaterial source;
  source.set_name("source");
  source.set_ambient_color_rgba(RGBA(0.1, 0.1, 0.1, 0.5, "dim"));
  source.set_refraction(1.5);
  OvGcRGBAMaterial target;
  // Gives the target a count that differs from the source's 0, so that a copied count would be
  // noticed.
  target.add_ref();
  target = source;
  EXPECT_TRUE(target == source);
  EXPECT_STREQ(target.get_ambient_color_rgba().get_name().c_str(), "dim");
  EXPECT_EQ(target.n_refs(), 1);
  // Self-assignment must leave colours and fields as they were.
  target = target;
  EXPECT_TRUE(target == source);
}

TEST_F(RGBAMaterial, FullConstructorKeepsColoursUnchanged) {
  OvGcRGBAColor odd(0.1, 0.2, 0.3, 0.4, "odd");
  // A NaN alpha shows that the constructor passes components on untouched.
  odd.set_a(kNaN);
  const RGBA plain(1, 0, 0, 1, "red");
  // `odd` is the second colour, the specular one, between others that are all `plain`, so a
  // mixed-up order would be caught.
  const OvGcRGBAMaterial m("m", plain, odd, plain, plain, 1, 2, "", OvGcMaterial::MODULATE, "", 0,
                           0, 0, "", 1, 1, 1);
  EXPECT_EQ(m.get_diffuse_color_rgba(), plain);
  // NaN is unequal even to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(m.get_specular_color_rgba().a()));
  EXPECT_STREQ(m.get_specular_color_rgba().get_name().c_str(), "odd");
  EXPECT_EQ(m.get_transparency(), 1.0);
}

TEST_F(RGBAMaterial, TypeProtocol) {
  OvGcRGBAMaterial m;
  EXPECT_TRUE(m.isA(OvGcMaterial::type_id()));
  EXPECT_EQ(OvGcMaterial::cast(static_cast<OvDynObj*>(&m)), &m);
  // A material shares only the root class with the colours, so this cast must give null.
  EXPECT_EQ(OvGcColor::cast(static_cast<OvDynObj*>(&m)), nullptr);
  EXPECT_STREQ(m.class_name().c_str(), "OvGcRGBAMaterial");
  EXPECT_EQ(m.type(), OvGcRGBAMaterial::type_id());
}

TEST_F(RGBAMaterial, DumpPutsColoursUnderTheirLabels) {
  OvGcRGBAMaterial m;
  m.set_diffuse_color(RGBA(0.5, 0.25, 0, 1, "clay"));
  const std::string colours =
      "OvGcRGBAMaterial\n"
      "  diffuse color          : \n"
      "    OvGcRGBAColor\n"
      "      color r                 : 0.5\n"
      "      color g                 : 0.25\n"
      "      color b                 : 0\n"
      "      color a                 : 1\n"
      "  specular color         : \n"
      "    OvGcRGBAColor\n"
      "      color r                 : 1\n"
      "      color g                 : 1\n"
      "      color b                 : 1\n"
      "      color a                 : 1\n"
      "  ambient color          : \n"
      "    OvGcRGBAColor\n"
      "      color r                 : 0\n"
      "      color g                 : 0\n"
      "      color b                 : 0\n"
      "      color a                 : 1\n"
      "  emissive color         : \n"
      "    OvGcRGBAColor\n"
      "      color r                 : 0\n"
      "      color g                 : 0\n"
      "      color b                 : 0\n"
      "      color a                 : 1\n";
  EXPECT_EQ(dump(m, 1), "");
  EXPECT_EQ(dump(m, 2), colours);
  const std::string deep = dump(m, 3);
  const std::string diffuse_base =
      "      OvGcColor\n"
      "        Color Name              : clay\n"
      "        Color Model No.         : 1\n"
      "        OvObject\n"
      "          reference count         : 0\n";
  // Anchored on both sides: the colour's base lines must follow the diffuse alpha line and end
  // right before the specular label, not merely occur somewhere.
  EXPECT_NE(deep.find("      color a                 : 1\n" + diffuse_base + "  specular color"),
            std::string::npos);
  std::ostringstream out;
  OvJournal journal(out);
  // The qualified call writes the base class's part alone, at the indent of 2 that it has inside
  // the full dump.
  m.OvGcMaterial::debug(journal, OV_DEBUG_ALL, false, 2);
  const std::string base = out.str();
  const std::string tail = "    OvObject\n      reference count         : 0\n";
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(base.rfind("  OvGcMaterial\n", 0), 0u);
  EXPECT_EQ(base.substr(base.size() - tail.size()), tail);
  // Guards the unsigned subtraction below, which would wrap around if `deep` were the shorter one.
  ASSERT_GT(deep.size(), base.size());
  EXPECT_EQ(deep.substr(deep.size() - base.size()), base);
}

namespace {

/// A material that shows another diffuse colour than the one it holds.
class Tinted : public OvGcRGBAMaterial {
 public:
  explicit Tinted(const RGBA& tint) : tint_(tint) {}
  // Overrides only the generic getter. The stored diffuse colour stays the default green, so
  // members and getters disagree on purpose.
  const OvGcColor& get_diffuse_color() const override { return tint_; }

 private:
  RGBA tint_;
};

}  // namespace

TEST_F(RGBAMaterial, EqualityOfSubclassesGoesThroughTheirGetters) {
  const Tinted red(RGBA(1, 0, 0, 1, "")), blue(RGBA(0, 0, 1, 1, ""));
  const OvGcRGBAMaterial plain;
  // The members are equal; what the getters show is not.
  EXPECT_FALSE(red == blue);
  EXPECT_TRUE(red == Tinted(RGBA(1, 0, 0, 1, "")));
  // Run in both orders, since the getters of the left and of the right operand must both be asked.
  EXPECT_FALSE(plain == red);
  EXPECT_FALSE(red == plain);
  EXPECT_TRUE(plain == OvGcRGBAMaterial());
  OvGcRGBAMaterial other;
  // The counterpart without a subclass: a difference in a stored colour must be seen as well.
  other.set_emissive_color_rgba(RGBA(0, 0, 0.5, 1, ""));
  EXPECT_FALSE(plain == other);
}

TEST_F(RGBAMaterial, SameColourObjectIsEqualEvenWithNaN) {
  // Each colour compares as the colour does: one and the same object is equal to itself.
  for (const auto& c : kColors) {
    SCOPED_TRACE(c.name);
    OvGcRGBAMaterial m;
    (m.*c.rgba)().set_g(kNaN);
    EXPECT_TRUE(m == m);
    EXPECT_FALSE(m != m);
    EXPECT_TRUE((m.*c.get)().is_equal_to((m.*c.get)(), 1e-12));
    // Holds the same NaN in a separate object, so the rule that an object equals itself no longer
    // applies to the colours.
    const OvGcRGBAMaterial copy(m);
    EXPECT_FALSE(m == copy);              // two objects: the NaN fails
    EXPECT_FALSE(m.is_equal_to(m, 0.0));  // the coefficients fail first
  }
}
