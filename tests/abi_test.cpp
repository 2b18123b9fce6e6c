// The virtual tables are part of the library's interface: binaries built against it call
// by slot. Under the Itanium C++ ABI a pointer to a virtual member function holds one
// plus the byte offset of its slot, and the this-adjustment of the table it lives in.

#include <cstddef>
#include <cstring>

#include <ovgchlscolor_i.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbamaterial_i.h>
#include <ovgcrgbcolor_i.h>

#include "ovgctest.h"

#if defined(__GXX_ABI_VERSION) && defined(__x86_64__)

namespace {

struct Slot {
  std::ptrdiff_t index, adjustment;
  bool operator==(const Slot& other) const {
    return index == other.index && adjustment == other.adjustment;
  }
};

template <class MemberFunction>
Slot slot_of(MemberFunction function) {
  struct {
    std::ptrdiff_t pointer, adjustment;
  } representation;
  static_assert(sizeof representation == sizeof function);
  std::memcpy(&representation, &function, sizeof representation);
  EXPECT_EQ(representation.pointer & 1, 1) << "not virtual";
  return {(representation.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)),
          representation.adjustment};
}

// Slots 0 and 1 hold the two destructor entries; the common part ends at slot 9.
template <class T>
void expect_object_table() {
  const struct {
    Slot got;
    std::ptrdiff_t want;
  } rows[] = {{slot_of(&T::class_name), 2},    {slot_of(&T::type), 3},     {slot_of(&T::clone), 4},
              {slot_of(&T::isA), 5},           {slot_of(&T::identity), 6}, {slot_of(&T::debug), 7},
              {slot_of(&T::get_interface), 8}, {slot_of(&T::notify), 9}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.want);
    EXPECT_EQ(r.got, (Slot{r.want, 0}));
  }
  // The reference count lives in the secondary table, after the OvDynObj part's pointer.
  using Count = void (T::*)() const;
  const std::ptrdiff_t secondary = sizeof(void*);
  EXPECT_EQ(slot_of(static_cast<Count>(&T::add_ref)), (Slot{2, secondary}));
  EXPECT_EQ(slot_of(static_cast<Count>(&T::remove_ref)), (Slot{3, secondary}));
  EXPECT_EQ(slot_of(static_cast<int (T::*)() const>(&T::n_refs)), (Slot{4, secondary}));
}

template <class T>
void expect_color_table() {
  expect_object_table<T>();
  using Convert = void (T::*)(OvGcColor*&) const;
  using Compare = bool (T::*)(const OvGcColor&, double) const;
  using Assign = OvGcColor& (T::*)(const OvGcColor&);
  EXPECT_EQ(slot_of(static_cast<Convert>(&T::as_hls)), (Slot{10, 0}));
  EXPECT_EQ(slot_of(static_cast<Convert>(&T::as_rgb)), (Slot{11, 0}));
  EXPECT_EQ(slot_of(static_cast<Convert>(&T::as_rgba)), (Slot{12, 0}));
  EXPECT_EQ(slot_of(static_cast<Assign>(&T::operator=)), (Slot{13, 0}));
  EXPECT_EQ(slot_of(static_cast<Compare>(&T::is_equal_to)), (Slot{14, 0}));
}

template <class T>
void expect_material_table() {
  expect_object_table<T>();
  using Get = const OvGcColor& (T::*)() const;
  using Set = void (T::*)(const OvGcColor&);
  const struct {
    Slot got;
    std::ptrdiff_t want;
  } rows[] = {
      {slot_of(static_cast<Get>(&T::get_diffuse_color)), 10},
      {slot_of(static_cast<Get>(&T::get_specular_color)), 11},
      {slot_of(static_cast<Get>(&T::get_ambient_color)), 12},
      {slot_of(static_cast<Get>(&T::get_emissive_color)), 13},
      {slot_of(static_cast<Set>(&T::set_diffuse_color)), 14},
      {slot_of(static_cast<Set>(&T::set_specular_color)), 15},
      {slot_of(static_cast<Set>(&T::set_ambient_color)), 16},
      {slot_of(static_cast<Set>(&T::set_emissive_color)), 17},
      {slot_of(static_cast<bool (T::*)(const OvGcMaterial&, double) const>(&T::is_equal_to)), 18}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.want);
    EXPECT_EQ(r.got, (Slot{r.want, 0}));
  }
}

}  // namespace

TEST(VirtualTables, ColorsKeepThePublishedSlotOrder) {
  expect_color_table<OvGcColor>();
  expect_color_table<OvGcRGBColor>();
  expect_color_table<OvGcRGBAColor>();
  expect_color_table<OvGcHLSColor>();
}

TEST(VirtualTables, MaterialsKeepThePublishedSlotOrder) {
  expect_material_table<OvGcMaterial>();
  expect_material_table<OvGcRGBAMaterial>();
}

#endif
