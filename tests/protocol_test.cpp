// The object protocol that every concrete colour shares.

#include <ovgchlscolor_i.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbamaterial_i.h>
#include <ovgcrgbcolor_i.h>

#include <memory>
#include <string>
#include <vector>

#include "ovgctest.h"

namespace {

// Declared without a body: a class added to Colors without its own specialization fails to build
// instead of being tested with some default value.
template <class T>
T sample();
template <>
OvGcRGBColor sample() {
  return OvGcRGBColor(0.2, 0.4, 0.6, "sample");
}
template <>
OvGcRGBAColor sample() {
  return OvGcRGBAColor(0.2, 0.4, 0.6, 0.8, "sample");
}
template <>
OvGcHLSColor sample() {
  return OvGcHLSColor(210.0, 0.4, 0.6, "sample");
}

// The sample with one component NaN.
template <class T>
T nan_sample();
template <>
OvGcRGBColor nan_sample() {
  return OvGcRGBColor(0.2, kNaN, 0.6, "sample");
}
template <>
OvGcRGBAColor nan_sample() {
  return OvGcRGBAColor(0.2, 0.4, 0.6, kNaN, "sample");
}
template <>
OvGcHLSColor nan_sample() {
  return OvGcHLSColor(210.0, 0.4, kNaN, "sample");
}

// What OvGcColor's own dump writes for `c`.
std::string base_dump(const OvGcColor& c, int level, int indent) {
  // The qualified call bypasses virtual dispatch, so the stream gets OvGcColor's part alone even
  // though `c` is a derived object. The tests use it to predict the tail of a full dump.
  std::ostringstream out;
  OvJournal journal(out);
  c.OvGcColor::debug(journal, static_cast<OvDebug>(level), false, indent);
  return out.str();
}

template <class T>
class ColorProtocol : public ::testing::Test {};

using Colors = ::testing::Types<OvGcRGBColor, OvGcRGBAColor, OvGcHLSColor>;
TYPED_TEST_SUITE(ColorProtocol, Colors);

}  // namespace

TYPED_TEST(ColorProtocol, TypeIdentifiersAgree) {
  const TypeParam c = sample<TypeParam>();
  EXPECT_EQ(c.type(), TypeParam::type_id());
  // Type identifiers are pointers to strings, so this compares addresses: class_name() must return
  // the very object that type_id() points to, not an equal string.
  EXPECT_EQ(&c.class_name(), TypeParam::type_id());
  EXPECT_NE(TypeParam::type_id(), OvGcColor::type_id());
}

TYPED_TEST(ColorProtocol, CloneIsAnEqualObjectOfTheSameClass) {
  const TypeParam c = sample<TypeParam>();
  const std::unique_ptr<OvDynObj> copy(c.clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), &c);
  EXPECT_EQ(copy->type(), TypeParam::type_id());
  // clone() returns a base pointer, so the copy has to go through cast() before the class's own
  // comparison can be used.
  EXPECT_TRUE(*TypeParam::cast(copy.get()) == c);
  EXPECT_EQ(TypeParam::cast(copy.get())->n_refs(), 0);
}

TYPED_TEST(ColorProtocol, CopyKeepsValueAndStartsCountAfresh) {
  TypeParam c = sample<TypeParam>();
  // Raises the source's count to 1, so that a constructor copying the count would show 1 below
  // instead of 0.
  c.add_ref();
  const TypeParam copy(c);
  EXPECT_TRUE(copy == c);
  EXPECT_EQ(copy.n_refs(), 0);
}

TYPED_TEST(ColorProtocol, AssignmentLeavesCountAlone) {
  TypeParam target;
  // The target has a count of 1 and the temporary assigned to it has 0. Copying the count would
  // therefore show as 0.
  target.add_ref();
  target = sample<TypeParam>();
  EXPECT_EQ(target.n_refs(), 1);
  EXPECT_TRUE(target == sample<TypeParam>());
}

TYPED_TEST(ColorProtocol, CastOfNullIsNull) {
  // A bare nullptr would fit the const and the non-const overload equally well. The static_casts
  // choose one each.
  EXPECT_EQ(TypeParam::cast(static_cast<OvDynObj*>(nullptr)), nullptr);
  EXPECT_EQ(TypeParam::cast(static_cast<const OvDynObj*>(nullptr)), nullptr);
}

TYPED_TEST(ColorProtocol, DumpAtLevelOneOrBelowWritesNothing) {
  const TypeParam c = sample<TypeParam>();
  for (int level : {1, 0, -1, -1000}) EXPECT_EQ(dump(c, level), "") << level;
}

TYPED_TEST(ColorProtocol, DumpDeepensByOneStepPerBase) {
  const TypeParam c = sample<TypeParam>();
  // Level 2 stops after the class's own lines, and level 3 goes on into the bases.
  const std::string own = dump(c, 2, 3);
  const std::string all = dump(c, 3, 3);
  // Must be an ASSERT: if `all` were shorter than `own`, the substr() below would throw.
  ASSERT_EQ(all.compare(0, own.size(), own), 0);
  // Each base is indented two columns further: own lines start at 3, OvGcColor at 5 and OvObject
  // at 7, with its count line at 9.
  EXPECT_EQ(all.substr(own.size()), base_dump(c, 3, 5));
  EXPECT_EQ(base_dump(c, 3, 5), base_dump(c, 2, 5) +
                                    "       OvObject\n"
                                    "         reference count         : 0\n");
  // Level 3 already reaches the root, so a higher level adds nothing.
  EXPECT_EQ(dump(c, 1000, 3), all);
}

TYPED_TEST(ColorProtocol, NotEqualIsExactlyTheNegationOfEqual) {
  TypeParam renamed = sample<TypeParam>();
  renamed.set_name("renamed");
  // The NaN colour matters because it can be unequal to another object with the same contents. The
  // pairs include each element with itself, so both operators must also agree on identity.
  const std::vector<TypeParam> colors = {sample<TypeParam>(), TypeParam(), renamed,
                                         nan_sample<TypeParam>()};
  for (const TypeParam& a : colors)
    for (const TypeParam& b : colors) {
      EXPECT_EQ(a != b, !(a == b));
      // Through a base reference the left operand selects OvGcColor's operators, which must obey
      // the same rule as the derived ones.
      const OvGcColor& base_a = a;
      EXPECT_EQ(base_a != b, !(base_a == b));
    }
}

// Every object against every type identifier, through isA and the casts.
TEST(ObjectProtocol, TypeTestAndCastMatrix) {
  const OvGcRGBColor rgb;
  const OvGcRGBAColor rgba;
  const OvGcHLSColor hls;
  const OvGcRGBAMaterial material;
  // Has the same characters as OvGcColor's identifier but another address. Its column is false in
  // every row, which shows that isA() goes by address and not by text.
  const OvString lookalike("OvGcColor");
  const OvDynObj* objects[] = {&rgb, &rgba, &hls, &material};
  const OvString* ids[] = {OvObject::type_id(),         OvGcColor::type_id(),
                           OvGcRGBColor::type_id(),     OvGcRGBAColor::type_id(),
                           OvGcHLSColor::type_id(),     OvGcMaterial::type_id(),
                           OvGcRGBAMaterial::type_id(), &lookalike};
  // A row per object, a column per identifier.
  const bool want[4][8] = {{true, true, true, false, false, false, false, false},
                           {true, true, false, true, false, false, false, false},
                           {true, true, false, false, true, false, false, false},
                           {true, false, false, false, false, true, true, false}};
  for (int o = 0; o < 4; ++o) {
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(std::to_string(o) + "," + std::to_string(i));
      EXPECT_EQ(objects[o]->isA(ids[i]), want[o][i]);
    }
    // Results are compared as plain addresses, so a successful cast must return the object's own
    // address, with no offset between base and derived parts.
    const void* same = objects[o];
    // Serves only to reach the non-const cast overloads. The objects are declared const, so
    // nothing may be written through this pointer.
    OvDynObj* mutable_object = const_cast<OvDynObj*>(objects[o]);
    const struct {
      const void* got;
      bool want;
    } casts[] = {{OvGcColor::cast(objects[o]), want[o][1]},
                 {OvGcColor::cast(mutable_object), want[o][1]},
                 {OvGcRGBColor::cast(objects[o]), want[o][2]},
                 {OvGcRGBAColor::cast(mutable_object), want[o][3]},
                 {OvGcHLSColor::cast(objects[o]), want[o][4]},
                 {OvGcMaterial::cast(mutable_object), want[o][5]},
                 {OvGcRGBAMaterial::cast(objects[o]), want[o][6]}};
    for (const auto& c : casts) {
      // The pointer difference gives the index in `casts`: "2 cast 4" is the HLS object cast to
      // OvGcHLSColor, which must succeed.
      SCOPED_TRACE(std::to_string(o) + " cast " + std::to_string(&c - casts));
      EXPECT_EQ(c.got, c.want ? same : nullptr);
    }
  }
  // The typed suite covers null for the colours only, so the two material classes are checked
  // here.
  EXPECT_EQ(OvGcMaterial::cast(static_cast<OvDynObj*>(nullptr)), nullptr);
  EXPECT_EQ(OvGcRGBAMaterial::cast(static_cast<const OvDynObj*>(nullptr)), nullptr);
}

TEST(ObjectProtocol, ClassNamesAndIdentifiers) {
  const struct {
    const OvString* id;
    const char* name;
  } rows[] = {{OvGcColor::type_id(), "OvGcColor"},
              {OvGcRGBColor::type_id(), "OvGcRGBColor"},
              {OvGcRGBAColor::type_id(), "OvGcRGBAColor"},
              {OvGcHLSColor::type_id(), "OvGcHLSColor"},
              {OvGcMaterial::type_id(), "OvGcMaterial"},
              {OvGcRGBAMaterial::type_id(), "OvGcRGBAMaterial"},
              {OvObject::type_id(), "OvObject"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(r.id->c_str(), r.name);
    for (const auto& other : rows)
      if (&other != &r) {
        // Compares addresses again: no two classes may share an identifier object, or isA() would
        // confuse them.
        EXPECT_NE(r.id, other.id);
      }
  }
}
