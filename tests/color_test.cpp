// What every colour gets from OvGcColor: its name, its model and its base dump.

#include <ovgchlscolor_i.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbcolor_i.h>

#include "ovgctest.h"

TEST(OvGcColor, NullNameIsEmpty) {
  const char* none = nullptr;
  EXPECT_STREQ(OvGcRGBColor(0, 0, 0, none).get_name().c_str(), "");
  // The cast chooses the constructor that takes an array of values, so both the array and the name
  // are null here.
  EXPECT_STREQ(OvGcHLSColor(static_cast<const double*>(nullptr), none).get_name().c_str(), "");
  OvGcRGBAColor c(0, 0, 0, 0, "named");
  c.set_name(none);
  EXPECT_STREQ(c.get_name().c_str(), "");
}

TEST(OvGcColor, SetNameCopiesTheString) {
  OvString name("first");
  OvGcRGBColor c;
  c.set_name(name);
  name = "second";
  EXPECT_STREQ(c.get_name().c_str(), "first");
}

TEST(OvGcColor, NameChangedInPlaceIsSeenEverywhere) {
  OvGcRGBColor a(0.5, 0.5, 0.5, "x");
  const OvGcRGBColor b(0.5, 0.5, 0.5, "y");
  EXPECT_FALSE(a == b);
  // The name is handed out by reference and changed without set_name(), so nothing may rely on
  // that call to notice a new name. Equality counts the name, which is why a and b become equal.
  a.get_name() = "y";
  EXPECT_STREQ(static_cast<const OvGcRGBColor&>(a).get_name().c_str(), "y");
  EXPECT_TRUE(a == b);
  EXPECT_NE(dump(a, 3).find("Color Name              : y\n"), std::string::npos);
}

TEST(OvGcColor, ModelSupersetTest) {
  const OvGcRGBColor rgb;
  const OvGcHLSColor hls;
  const OvGcRGBAColor rgba;
  const OvGcRGBAColor from_rgb(rgb);
  // The relation is strict: a model is not a superset of itself, and RGB and HLS do not contain
  // each other. A colour converted from RGB to RGBA counts as RGBA.
  const struct {
    const OvGcColor& a;
    const OvGcColor& b;
    bool want;
  } rows[] = {{rgba, rgb, true},  {rgba, hls, true},       {from_rgb, hls, true},
              {rgb, rgba, false}, {hls, rgba, false},      {rgb, hls, false},
              {hls, rgb, false},  {rgba, from_rgb, false}, {rgb, rgb, false}};
  for (const auto& r : rows) {
    // The row's number, since the colours carry no text to tell rows apart.
    SCOPED_TRACE(&r - rows);
    EXPECT_EQ(r.a.is_color_model_superset_of(r.b), r.want);
  }
}

TEST(OvGcColor, CopyKeepsModel) {
  const OvGcRGBAColor rgba(0.1, 0.2, 0.3, 0.4, "n");
  const OvGcRGBAColor copy(rgba);
  EXPECT_TRUE(copy.is_color_model_superset_of(OvGcHLSColor()));
}

TEST(OvGcColor, OwnDumpWritesNameAndModelOnly) {
  const OvGcRGBAColor c(0.1, 0.2, 0.3, 0.4, "rust");
  std::ostringstream out;
  OvJournal journal(out);
  // Naming the class bypasses the override in OvGcRGBAColor. The brief level writes nothing, so
  // the stream is still empty for the second dump.
  c.OvGcColor::debug(journal, OV_DEBUG_BRIEF, true, 0);
  EXPECT_EQ(out.str(), "");
  c.OvGcColor::debug(journal, OV_DEBUG_FIELDS, true, 2);
  EXPECT_EQ(out.str(),
            "  OvGcColor\n"
            "    Color Name              : rust\n"
            "    Color Model No.         : 1\n");
}
