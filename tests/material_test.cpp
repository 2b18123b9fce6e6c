// The material base: its fields, clamping, assignment, comparison and dump. The base is
// abstract; the RGBA material stands in for it, and a material holding HLS colours shows
// what the base does through the virtual colour operations.

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <ovgchlscolor_i.h>
#include <ovgcmaterialdiff.h>
#include <ovgcrgbamaterial_i.h>

#include "ovgcfieldsweep.h"
#include "ovgctest.h"
#include "ovgctestmaterial.h"

namespace {

using Setter = void (OvGcMaterial::*)(double);
using Getter = double (OvGcMaterial::*)() const;

// The numeric coefficients with their inclusive ranges. Setters and getters are held as member
// pointers, so one loop can drive them all on a derived material. The ranges differ at both ends:
// bump intensity reaches below zero, and refraction starts at 1, so a zero is out of range there.
const struct {
  const char* name;
  Setter set;
  Getter get;
  double min, max;
} kCoefficients[] = {
    {"shininess", &OvGcMaterial::set_shininess, &OvGcMaterial::get_shininess, 0, 128},
    {"transparency", &OvGcMaterial::set_transparency, &OvGcMaterial::get_transparency, 0, 1},
    {"bump intensity", &OvGcMaterial::set_bump_intensity, &OvGcMaterial::get_bump_intensity, -1, 1},
    {"bump softness", &OvGcMaterial::set_bump_softness, &OvGcMaterial::get_bump_softness, 0, 1},
    {"reflection", &OvGcMaterial::set_reflection, &OvGcMaterial::get_reflection, 0, 1},
    {"refraction", &OvGcMaterial::set_refraction, &OvGcMaterial::get_refraction, 1, 3.5},
};

// Compared byte for byte, so a change to a label, its padding or the order of the fields in the
// dump has to be made here too. The text fits level 2 at indent 2: the class name stands at the
// indent and the fields two columns deeper.
const char kDefaultDump[] =
    "  OvGcMaterial\n"
    "    material Name           : OvGcMaterial_default\n"
    "    is emitting light       : 0\n"
    "    shininess               : 20\n"
    "    transparency            : 0\n"
    "    is texture enabled      : 0\n"
    "    texture filename        : \n"
    "    texture mode            : 0\n"
    "    is bumpmap enabled      : 0\n"
    "    bumpmap filename        : \n"
    "    bump intensity          : 0\n"
    "    bump softness           : 0.1\n"
    "    reflection              : 0\n"
    "    is reflectionmap enabled: 0\n"
    "    reflectionmap filename  : \n"
    "    is fresnel refl. enabled: 0\n"
    "    refraction              : 1\n"
    "    backface                : 1\n"
    "    is casting shadows      : 1\n"
    "    is receiving shadows    : 1\n"
    "    special material prop.  : 1\n";

// The qualified call bypasses virtual dispatch. Only the base's own part is written, and the
// colours that a derived material holds stay out of the text.
std::string base_dump(const OvGcMaterial& m, int level, int indent) {
  std::ostringstream out;
  OvJournal journal(out);
  m.OvGcMaterial::debug(journal, static_cast<OvDebug>(level), false, indent);
  return out.str();
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the cases that need the fixture run
// under this name and the plain ones under OvGcMaterial.
class Material : public HookTest {};

}  // namespace

TEST(OvGcMaterial, Defaults) {
  const OvGcRGBAMaterial m;
  EXPECT_STREQ(m.get_name().c_str(), "OvGcMaterial_default");
  EXPECT_EQ(m.get_shininess(), 20.0);
  EXPECT_EQ(m.get_transparency(), 0.0);
  EXPECT_EQ(m.get_bump_intensity(), 0.0);
  // Exact comparison works because the literal 0.1 gives the same double on both sides, with no
  // arithmetic in between.
  EXPECT_EQ(m.get_bump_softness(), 0.1);
  EXPECT_EQ(m.get_reflection(), 0.0);
  EXPECT_EQ(m.get_refraction(), 1.0);
  EXPECT_EQ(m.get_backface(), 1u);
  EXPECT_EQ(m.get_special_material_id(), 1u);
  EXPECT_EQ(m.get_texture_mode(), OvGcMaterial::MODULATE);
  EXPECT_EQ(m.get_texture_filename(), OvString());
  EXPECT_EQ(m.get_bumpmap_filename(), OvString());
  EXPECT_EQ(m.get_reflectionmap_filename(), OvString());
  // The flags are joined, so a failure tells only that at least one of them is on; the dump
  // compared below shows which.
  EXPECT_FALSE(m.is_emitting_light() || m.is_texture_enabled() || m.is_bumpmap_enabled() ||
               m.is_reflectionmap_enabled() || m.is_fresnel_reflection_enabled());
  EXPECT_TRUE(m.is_casting_shadows() && m.is_receiving_shadows());
  EXPECT_EQ(base_dump(m, 2, 2), kDefaultDump);
}

// Runs each coefficient through values at, beyond and between its bounds. For refraction, with the
// range 1 to 3.5, an input of 4.5 reads back as 3.5, an input of 0 as 1, and the midpoint 2.25 as
// itself. NaN is neither below nor above a bound and has to come back as NaN.
TEST(OvGcMaterial, CoefficientsClampAndKeepNaN) {
  for (const auto& c : kCoefficients) {
    SCOPED_TRACE(c.name);
    // Built anew for each coefficient from its own bounds. The two nextafter rows test the upper
    // bound to the last bit: the double just above it becomes the bound, while the double just
    // below it is kept unchanged.
    const struct {
      double in, want;
    } rows[] = {{c.min, c.min},
                {c.max, c.max},
                {c.max + 1, c.max},
                {c.min - 1, c.min},
                {kInf, c.max},
                {-kInf, c.min},
                {std::nextafter(c.max, kInf), c.max},
                {std::nextafter(c.max, 0.0), std::nextafter(c.max, 0.0)},
                {(c.min + c.max) / 2, (c.min + c.max) / 2}};
    // One material takes all the rows in turn. The row below the minimum arrives while the field
    // still holds the maximum, so a setter that ignored values out of range, instead of clamping
    // them, would fail there.
    OvGcRGBAMaterial m;
    for (const auto& r : rows) {
      SCOPED_TRACE(r.in);
      (m.*c.set)(r.in);
      EXPECT_EQ((m.*c.get)(), r.want);
    }
    (m.*c.set)(kNaN);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan((m.*c.get)()));
  }
  OvGcRGBAMaterial m;
  // The bounds stand here as plain numbers, independent of kCoefficients; a mistaken edit of that
  // table cannot move both the input and the expected value. The last row shows that a negative
  // bump intensity within the range is kept.
  const struct {
    Setter set;
    double in;
    Getter get;
    double want;
  } named[] = {{&OvGcMaterial::set_shininess, 200, &OvGcMaterial::get_shininess, 128},
               {&OvGcMaterial::set_shininess, -3, &OvGcMaterial::get_shininess, 0},
               {&OvGcMaterial::set_refraction, 0.5, &OvGcMaterial::get_refraction, 1},
               {&OvGcMaterial::set_refraction, 4, &OvGcMaterial::get_refraction, 3.5},
               {&OvGcMaterial::set_bump_intensity, -2, &OvGcMaterial::get_bump_intensity, -1},
               {&OvGcMaterial::set_bump_intensity, -0.5, &OvGcMaterial::get_bump_intensity, -0.5}};
  for (const auto& r : named) {
    (m.*r.set)(r.in);
    EXPECT_EQ((m.*r.get)(), r.want);
  }
}

// Zero is raised to 1 and there is no upper limit: the largest unsigned value is kept. A negative
// number converted to unsigned would therefore arrive as a huge value and be stored as such.
TEST(OvGcMaterial, UnsignedValuesHaveALowerBoundOnly) {
  const unsigned int largest = std::numeric_limits<unsigned int>::max();
  const struct { unsigned int in, want; } rows[] = {{0, 1}, {1, 1}, {7, 7}, {largest, largest}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.in);
    OvGcRGBAMaterial m;
    m.set_backface(r.in);
    m.set_special_material_id(r.in);
    EXPECT_EQ(m.get_backface(), r.want);
    EXPECT_EQ(m.get_special_material_id(), r.want);
  }
}

// The constructor has to apply the same limits as the setters. Shininess 300 becomes 128,
// transparency 2 becomes 1, bump intensity -7 becomes -1, and the zeros for refraction and back
// face both become 1. The NaN given as bump softness passes through.
TEST(OvGcMaterial, FullConstructorClampsAndLeavesMapsOff) {
  const OvGcRGBAColor c(0.1, 0.2, 0.3, 0.4, "c");
  const OvGcRGBAMaterial m("full", c, c, c, c, 300, 2, "tex.png", OvGcMaterial::BLEND, "bump.png",
                           -7, kNaN, 0.5, "refl.png", 0, 0, 9);
  EXPECT_STREQ(m.get_name().c_str(), "full");
  EXPECT_EQ(m.get_shininess(), 128.0);
  EXPECT_EQ(m.get_transparency(), 1.0);
  EXPECT_EQ(m.get_bump_intensity(), -1.0);
  EXPECT_TRUE(std::isnan(m.get_bump_softness()));
  EXPECT_EQ(m.get_reflection(), 0.5);
  EXPECT_EQ(m.get_refraction(), 1.0);
  EXPECT_EQ(m.get_backface(), 1u);
  EXPECT_EQ(m.get_special_material_id(), 9u);
  EXPECT_EQ(m.get_texture_mode(), OvGcMaterial::BLEND);
  EXPECT_STREQ(m.get_texture_filename().c_str(), "tex.png");
  EXPECT_STREQ(m.get_bumpmap_filename().c_str(), "bump.png");
  EXPECT_STREQ(m.get_reflectionmap_filename().c_str(), "refl.png");
  // The constructor takes three file names but no flags, so a caller who wants the maps has to
  // switch them on afterwards.
  EXPECT_FALSE(m.is_emitting_light() || m.is_texture_enabled() || m.is_bumpmap_enabled() ||
               m.is_reflectionmap_enabled() || m.is_fresnel_reflection_enabled());
  EXPECT_TRUE(m.is_casting_shadows() && m.is_receiving_shadows());
  EXPECT_EQ(m.get_diffuse_color_rgba(), c);
}

// A map's flag and its file name are stored apart: setting a name does not switch the map on, and
// switching it on does not require a name.
TEST(OvGcMaterial, FlagsAndFileNamesAreIndependent) {
  OvGcRGBAMaterial m;
  m.set_texture_filename("wood.png");
  EXPECT_FALSE(m.is_texture_enabled());
  m.set_bumpmap_state(true);
  EXPECT_TRUE(m.is_bumpmap_enabled());
  EXPECT_EQ(m.get_bumpmap_filename(), OvString());
  // The getter of a non-const material returns a reference to the stored string, so this
  // assignment changes the material itself. The cast below selects the const overload and shows
  // that both see the same field.
  m.get_texture_filename() = "oak.png";
  EXPECT_STREQ(static_cast<const OvGcMaterial&>(m).get_texture_filename().c_str(), "oak.png");
  // A null C string is accepted by the setters, and a null name reads back as an empty one.
  const char* none = nullptr;
  m.set_reflectionmap_filename(none);
  m.set_name(none);
  EXPECT_STREQ(m.get_name().c_str(), "");
  // The material keeps its own copy, so changing the caller's string later has no effect on it.
  OvString name("kept apart");
  m.set_name(name);
  name = "changed";
  EXPECT_STREQ(m.get_name().c_str(), "kept apart");
}

// The grouped setters clamp like the single ones: bump intensity 5 is read back as 1 and softness
// -5 as 0.
TEST(OvGcMaterial, GroupedAccessors) {
  OvGcRGBAMaterial m;
  m.set_texture_properties(true, "t.png", OvGcMaterial::DECAL);
  m.set_bumpmap_properties(true, "b.png", 5, -5);
  m.set_reflection_properties(0.25, true, "r.png", true);
  // The output variables start with values other than those expected, so a getter that left one
  // unwritten would be noticed.
  bool enabled = false, fresnel = false;
  OvString file;
  OvGcMaterial::texture_mode_type mode = OvGcMaterial::MODULATE;
  m.get_texture_properties(enabled, file, mode);
  EXPECT_TRUE(enabled);
  EXPECT_STREQ(file.c_str(), "t.png");
  EXPECT_EQ(mode, OvGcMaterial::DECAL);
  double intensity = 0, softness = 0, reflection = 0;
  m.get_bumpmap_properties(enabled, file, intensity, softness);
  EXPECT_STREQ(file.c_str(), "b.png");
  EXPECT_EQ(intensity, 1.0);
  EXPECT_EQ(softness, 0.0);
  // Still true from the calls above; without this reset, the check of the reflection map's flag
  // could pass on the old value.
  enabled = false;
  m.get_reflection_properties(reflection, enabled, file, fresnel);
  EXPECT_EQ(reflection, 0.25);  // the coefficient first, the map flag second
  EXPECT_TRUE(enabled);
  EXPECT_STREQ(file.c_str(), "r.png");
  EXPECT_TRUE(fresnel);
}

// The mode is neither checked nor clamped. A number outside the enumeration is kept and dumped as
// a signed integer, so code that switches on the mode has to expect unknown values.
TEST(OvGcMaterial, TextureModeIsStoredWhateverItsValue) {
  OvGcRGBAMaterial m;
  const auto odd = static_cast<OvGcMaterial::texture_mode_type>(-42);
  m.set_texture_mode(odd);
  EXPECT_EQ(m.get_texture_mode(), odd);
  EXPECT_NE(base_dump(m, 2, 0).find("texture mode            : -42\n"), std::string::npos);
}

TEST(OvGcMaterial, CopyReproducesEveryFieldIncludingNaN) {
  OvGcRGBAMaterial m;
  m.set_shininess(kNaN);
  m.set_texture_properties(true, "t.png", OvGcMaterial::REPLACE);
  m.set_cast_shadow_state(false);
  m.set_special_material_id(5);
  const OvGcRGBAMaterial copy(m);
  EXPECT_TRUE(std::isnan(copy.get_shininess()));
  // The dumps are compared instead of the materials, because the NaN shininess makes operator==
  // false even for a perfect copy.
  EXPECT_EQ(base_dump(copy, 2, 0), base_dump(m, 2, 0));
  // With an ordinary number in place of the NaN, a copy can compare equal again.
  m.set_shininess(1);
  EXPECT_TRUE(m == OvGcRGBAMaterial(m));
}

TEST_F(Material, ComparisonIsStrictPerField) {
  const struct {
    const char* name;
    std::function<void(OvGcMaterial&)> change;
    double tolerance;
    bool want;
  } rows[] = {
      {"transparency differs by exactly the tolerance",
       [](OvGcMaterial& m) { m.set_transparency(0.75); }, 0.5, false},
      {"transparency differs by less", [](OvGcMaterial& m) { m.set_transparency(0.7); }, 0.5, true},
      {"texture mode with texture off",
       [](OvGcMaterial& m) { m.set_texture_mode(OvGcMaterial::DECAL); }, 1e300, false},
      {"file name of a map that is off", [](OvGcMaterial& m) { m.set_bumpmap_filename("b.png"); },
       1e300, false},
      {"name", [](OvGcMaterial& m) { m.set_name("other"); }, 1e300, false},
      {"texture file name", [](OvGcMaterial& m) { m.set_texture_filename("t.png"); }, 1e300, false},
      {"reflection map file name", [](OvGcMaterial& m) { m.set_reflectionmap_filename("r.png"); },
       1e300, false},
      {"backface", [](OvGcMaterial& m) { m.set_backface(2); }, 1e300, false},
      {"special material", [](OvGcMaterial& m) { m.set_special_material_id(2); }, 1e300, false},
      {"light emission", [](OvGcMaterial& m) { m.set_emitting_light_state(true); }, 1e300, false},
      {"texture flag", [](OvGcMaterial& m) { m.set_texture_state(true); }, 1e300, false},
      {"bump map flag", [](OvGcMaterial& m) { m.set_bumpmap_state(true); }, 1e300, false},
      {"reflection map flag", [](OvGcMaterial& m) { m.set_reflectionmap_state(true); }, 1e300,
       false},
      {"Fresnel flag", [](OvGcMaterial& m) { m.set_fresnel_reflection_state(true); }, 1e300, false},
      {"casting shadows", [](OvGcMaterial& m) { m.set_cast_shadow_state(false); }, 1e300, false},
      {"receiving shadows", [](OvGcMaterial& m) { m.set_receive_shadow_state(false); }, 1e300,
       false},
      {"shininess", [](OvGcMaterial& m) { m.set_shininess(21); }, 1, false},
      {"bump intensity", [](OvGcMaterial& m) { m.set_bump_intensity(0.5); }, 0.5, false},
      {"bump softness", [](OvGcMaterial& m) { m.set_bump_softness(0.6); }, 0.5, false},
      {"reflection", [](OvGcMaterial& m) { m.set_reflection(0.5); }, 0.5, false},
      {"refraction", [](OvGcMaterial& m) { m.set_refraction(1.5); }, 0.5, false},
      {"refraction within", [](OvGcMaterial& m) { m.set_refraction(1.4); }, 0.5, true},
      {"diffuse colour beyond the tolerance",
       [](OvGcMaterial& m) { m.set_diffuse_color(OvGcRGBAColor(0, 0.5, 0, 1, "")); }, 0.4, false},
      {"diffuse colour within the tolerance",
       [](OvGcMaterial& m) { m.set_diffuse_color(OvGcRGBAColor(0, 0.7, 0, 1, "")); }, 0.4, true},
      {"diffuse colour name",
       [](OvGcMaterial& m) { m.set_diffuse_color(OvGcRGBAColor(0, 1, 0, 1, "named")); }, 1e300,
       false},
      {"emissive alpha by 2e-12",
       [](OvGcMaterial& m) { m.set_emissive_color(OvGcRGBAColor(0, 0, 0, 1 - 2e-12, "")); },
       OVGC_DEFAULT_TOLERANCE, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    OvGcRGBAMaterial a, b;
    // 0.25 and the 0.75 of the first row are exact in binary, so their difference is exactly 0.5
    // and tests the strict comparison without rounding.
    a.set_transparency(0.25);
    b.set_transparency(0.25);
    r.change(b);
    EXPECT_EQ(a.is_equal_to(b, r.tolerance), r.want);
    // Asked in both directions, since the result must not depend on which material is the
    // argument.
    EXPECT_EQ(b.is_equal_to(a, r.tolerance), r.want);
    // The difference is found by the same list of fields, and named as the dump names it.
    std::vector<std::string> labels;
    EXPECT_EQ(OvGc_material_differences(a, b, r.tolerance,
                                        [&](const char* label) { labels.emplace_back(label); }),
              r.want);
    // One changed field gives one label. This has to be an ASSERT, because labels[0] is read next.
    ASSERT_EQ(labels.size(), r.want ? 0u : 1u);
    if (!r.want) {
      EXPECT_NE(dump(b, 3).find("  " + labels[0]), std::string::npos) << labels[0];
    }
  }
  EXPECT_EQ(calls, 0);
}

// The labels come in the order of the comparison, not of the setter calls: here the flag precedes
// the numbers, then come the file names, and the colours are last. The texture mode was set to its
// default and is not reported.
TEST_F(Material, DifferencesNameEveryDifferingField) {
  OvGcRGBAMaterial a, b;
  b.set_shininess(64);
  b.set_texture_properties(true, "t.png", OvGcMaterial::MODULATE);
  b.set_emissive_color(OvGcRGBAColor(1, 1, 1, 1, ""));
  std::vector<std::string> labels;
  EXPECT_FALSE(OvGc_material_differences(a, b, OVGC_DEFAULT_TOLERANCE,
                                         [&](const char* label) { labels.emplace_back(label); }));
  EXPECT_EQ(labels, (std::vector<std::string>{"is texture enabled", "shininess", "texture filename",
                                              "emissive color"}));
  // An empty callback is accepted when only the result is wanted.
  EXPECT_TRUE(OvGc_material_differences(a, a, OVGC_DEFAULT_TOLERANCE, {}));
}

// A material compared with itself still goes through the fields. At tolerance 0 the difference of
// 0 is not less than 0, so the result is false, and a NaN field makes a material unequal to
// itself.
TEST_F(Material, NoShortcutForTheSameObject) {
  OvGcRGBAMaterial m;
  EXPECT_FALSE(m.is_equal_to(m, 0.0));
  EXPECT_FALSE(m.is_equal_to(m, -1.0));
  EXPECT_TRUE(m == m);
  m.set_shininess(kNaN);
  EXPECT_FALSE(m == m);
  EXPECT_TRUE(m != m);
}

// The plain fields are compared first and the colours only if all of those match. That keeps the
// virtual colour reads, which may convert between colour models, from running when the answer is
// already known.
TEST_F(Material, ColoursAreComparedLastThroughTheirOwnComparison) {
  HLSMaterial hls;
  const OvGcRGBAMaterial rgba;
  EXPECT_TRUE(rgba == hls);  // the HLS colours, converted into RGBA, equal the defaults
  // One read for each of the four colours: ambient, diffuse, specular and emissive.
  EXPECT_EQ(hls.reads, 4);
  hls.set_shininess(21);
  // Cleared so that the count below belongs to the second comparison alone.
  hls.reads = 0;
  EXPECT_FALSE(rgba == hls);
  EXPECT_EQ(hls.reads, 0);
}

// Assigning through the base copies the plain fields directly and hands the colours over by
// virtual calls, so the target stores them in its own colour model.
TEST_F(Material, AssignmentGoesThroughTheColourOperations) {
  OvGcRGBAMaterial source;
  source.set_name("source");
  source.set_diffuse_color(OvGcRGBAColor(0.25, 0.5, 0.75, 1, "sea"));
  source.set_bump_softness(0.75);
  HLSMaterial target;
  target.add_ref();
  static_cast<OvGcMaterial&>(target) = source;
  // For RGB 0.25, 0.5, 0.75 the lightness is (0.75 + 0.25) / 2 = 0.5 and the saturation 0.5 / 1 =
  // 0.5. Blue is the largest, so the hue is 240 + 60 * (0.25 - 0.5) / 0.5 = 210. The colour's name
  // comes along.
  EXPECT_EQ(target.colors[0], OvGcHLSColor(210, 0.5, 0.5, "sea"));
  EXPECT_STREQ(target.get_name().c_str(), "source");
  EXPECT_EQ(target.get_bump_softness(), 0.75);
  // The reference count belongs to the object and not to its value: the target keeps its own 1
  // although the source has none.
  EXPECT_EQ(target.n_refs(), 1);
  EXPECT_EQ(calls, 0);
}

TEST_F(Material, SelfAssignmentChangesNothing) {
  OvGcRGBAMaterial m;
  m.set_name("self");
  m.set_shininess(kNaN);
  const std::string before = dump(m, 3);
  OvGcMaterial& same = m;
  m = static_cast<const OvGcRGBAMaterial&>(same);
  // The dump can show that nothing changed where operator== cannot, since the shininess is NaN.
  EXPECT_EQ(dump(m, 3), before);
}

// Level 1 writes nothing, level 2 the fields of the material, and level 3 adds the part of
// OvObject below them, two columns deeper than the class name.
TEST(OvGcMaterial, DumpLevels) {
  const OvGcRGBAMaterial m;
  EXPECT_EQ(base_dump(m, 1, 0), "");
  EXPECT_EQ(base_dump(m, 3, 2),
            kDefaultDump + std::string("    OvObject\n      reference count         : 0\n"));
  OvGcRGBAMaterial textured;
  textured.set_texture_state(true);
  // The leading line break and two blanks pin the label's depth as well as its text.
  EXPECT_NE(base_dump(textured, 2, 0).find("\n  is texture enabled      : 1\n"), std::string::npos);
}

// Checks each entry of the field table against the class: setter, getter, comparison and dump have
// to agree on the same field and label. An entry that pairs the wrong functions shows up as a
// wrong or additional label.
TEST(OvGcMaterial, EveryFieldOfTheTableReachesItsGetterDumpAndDifference) {
  const OvGcRGBAMaterial defaults;
  std::ostringstream dumped;
  OvJournal journal(dumped);
  // The virtual call at level 3 includes the colours, which base_dump leaves out.
  defaults.debug(journal, static_cast<OvDebug>(3), false, 0);
  const std::string before = dumped.str();
  int fields = 0;
  sweep::each([&](const auto& field, int index) {
    SCOPED_TRACE(field.label);
    ++fields;
    OvGcRGBAMaterial m;
    sweep::set_distinct(m, field, index);
    // The getter gives what the setter took, and no other field changed.
    std::vector<std::string> differ;
    EXPECT_FALSE(OvGc_material_differences(m, defaults, OVGC_DEFAULT_TOLERANCE,
                                           [&](const char* label) { differ.push_back(label); }));
    EXPECT_EQ(differ, std::vector<std::string>{field.label});
    // The dump shows the field under its label: the lines that change follow it.
    std::ostringstream out;
    OvJournal after(out);
    m.debug(after, static_cast<OvDebug>(3), false, 0);
    const std::string text = out.str();
    // Walks to the first character where the dump departs from that of a default material; it lies
    // in the line of the changed field, or inside the block of a changed colour.
    std::size_t at = 0;
    while (at < text.size() && at < before.size() && text[at] == before[at]) ++at;
    // If there is no line break before the difference, rfind gives npos, and adding 1 wraps it to
    // 0, the start of the text.
    const std::size_t line = text.rfind('\n', at) + 1;
    std::size_t start = text.find_first_not_of(' ', line);
    using Value = typename std::decay_t<decltype(field)>::Value;
    // A colour's dump stands below its label, deeper in: the label is the nearest line
    // above it at the depth of the colours' labels.
    if constexpr (std::is_same_v<Value, OvGcColor>) {
      std::size_t above = line;
      // Climbs one line at a time. The character at above - 1 is the break that ends the previous
      // line, so the search starts at above - 2 to find the break before that. It stops at a line
      // indented by exactly two blanks, or at the start of the text.
      do above = text.rfind('\n', above - 2) + 1;
      while (above > 0 && text.find_first_not_of(' ', above) - above != 2);
      start = above + 2;
    }
    EXPECT_EQ(text.compare(start, std::strlen(field.label), field.label), 0) << text.substr(line);
    // A number is clamped into the range of the table.
    if constexpr (std::is_same_v<Value, double> || std::is_same_v<Value, unsigned>) {
      (m.*field.set)(*field.min - 1);
      // Each number in the table needs a lower bound, since it is dereferenced here. For an
      // unsigned field with the minimum 1, the input is 0 and does not wrap.
      EXPECT_EQ((m.*field.get)(), *field.min);
    }
    // Only the double fields are tested at an upper bound; the unsigned ones have none.
    if constexpr (std::is_same_v<Value, double>) {
      (m.*field.set)(*field.max + 1);
      EXPECT_EQ((m.*field.get)(), *field.max);
    }
  });
  // Guards against an empty or shortened sweep, which would pass without checking anything. Adding
  // a field to the table means raising this number.
  EXPECT_EQ(fields, 24);
}
