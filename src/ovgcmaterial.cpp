/*
 * Holds the surface properties of a material, such as shininess, transparency, texture, bump and
 * reflection maps, and shadow flags, with numeric limits enforced by the setters. Dumping,
 * comparing and assigning do not name the fields; they walk a compile-time table that gives each
 * field's getter, setter and label. Equality and the listing of differences share one such walk
 * and differ in the visitor, which decides after each field whether to go on. Two PBR materials
 * are listed by a walk of their own.
 */
#include "ovgcmaterial_i.h"

#include <functional>
#include <limits>
#include <type_traits>

#include "ovgccolorops.h"
#include "ovgcmaterialdiff.h"
#include "ovgcmaterialfields.h"
#include "ovgcpbrfields.h"
#include "ovgcrgbamaterial_i.h"
#include "ovgcutil.h"

OV_DEFINE_TYPE(OvGcMaterial, OvObject)

const double OvGcMaterial::SHININESS_MIN_ = 0.0;
const double OvGcMaterial::SHININESS_MAX_ = 128.0;
const double OvGcMaterial::TRANSPARENCY_MIN_ = 0.0;
const double OvGcMaterial::TRANSPARENCY_MAX_ = 1.0;
// Unlike the other ranges this one spans zero, so a negative intensity is kept.
const double OvGcMaterial::BUMP_INTENSITY_MIN_ = -1.0;
const double OvGcMaterial::BUMP_INTENSITY_MAX_ = 1.0;
const double OvGcMaterial::BUMP_SOFTNESS_MIN_ = 0.0;
const double OvGcMaterial::BUMP_SOFTNESS_MAX_ = 1.0;
const double OvGcMaterial::REFLECTION_MIN_ = 0.0;
const double OvGcMaterial::REFLECTION_MAX_ = 1.0;
const double OvGcMaterial::REFRACTION_MIN_ = 1.0;
const double OvGcMaterial::REFRACTION_MAX_ = 3.5;
// This limit and the next have no upper partner, because at_least bounds from below only.
const unsigned int OvGcMaterial::MATERIAL_ID_MIN_ = 1;
const unsigned int OvGcMaterial::BACKFACE_MIN_ = 1;

namespace {

// The upper bound is the type's own maximum, so only small values change: with a minimum of 1, 0
// becomes 1 and 7 stays 7.
unsigned int at_least(unsigned int value, unsigned int min) {
  return ovgc::clamp(value, min, std::numeric_limits<unsigned int>::max());
}

}  // namespace

OvGcMaterial::OvGcMaterial() : name_("OvGcMaterial_default") {}

// Copies the members directly rather than through the setters as operator= does; the source's
// values have already been clamped.
OvGcMaterial::OvGcMaterial(const OvGcMaterial& other) = default;

OvGcMaterial::OvGcMaterial(const OvString& name, double shininess, double transparency,
                           const OvString& texture_filename, texture_mode_type texture_mode,
                           const OvString& bumpmap_filename, double bump_intensity,
                           double bump_softness, double reflection,
                           const OvString& reflectionmap_filename, double refraction,
                           unsigned int backface, unsigned int special_material_id)
    : name_(name),
      texture_filename_(texture_filename),
      texture_mode_(texture_mode),
      bumpmap_filename_(bumpmap_filename),
      reflectionmap_filename_(reflectionmap_filename) {
  // The numbers go through the setters so that the limits hold from the start: a shininess of 200
  // is stored as 128. The on/off states are not parameters, so giving a texture filename here does
  // not switch the texture on.
  set_shininess(shininess);
  set_transparency(transparency);
  set_bump_intensity(bump_intensity);
  set_bump_softness(bump_softness);
  set_reflection(reflection);
  set_refraction(refraction);
  set_backface(backface);
  set_special_material_id(special_material_id);
}

OvGcMaterial::~OvGcMaterial() = default;

namespace {

using namespace ovgc::material;

// How a field stands in the dump.
int dumped(bool on) { return on; }
// Returned as int, so the dump shows the mode's number.
int dumped(OvGcMaterial::texture_mode_type mode) { return mode; }
// Takes the fields that the two overloads above do not match exactly, and passes them on without a
// copy. If a getter returns by value, the reference is good only until the end of the full
// expression that calls this, so do not store it.
template <class T>
const T& dumped(const T& value) {
  return value;
}

// Whether one field of two materials is equal, by the rule of its kind.
template <class T>
bool same(const T& a, const T& b, double) {
  return a == b;
}
// Chosen over the template for doubles, so only they use the tolerance. An unsigned field still
// matches the template better and is compared exactly.
bool same(double a, double b, double tolerance) { return ovgc::within(a, b, tolerance); }

// K is a position in the order of comparison, which kCompared turns into an index into kFields, so
// the two orders can differ. The result is the visitor's answer, not whether the fields were
// equal.
template <std::size_t K, class Visit>
bool compare(const OvGcMaterial& a, const OvGcMaterial& b, double tolerance, Visit& visit) {
  const auto& field = std::get<kCompared[K]>(kFields);
  return visit(field.label, same((a.*field.get)(), (b.*field.get)(), tolerance));
}

/// The lighting colours, each by its own is_equal_to.
template <class Visit, std::size_t... K>
bool colors_equal(const OvGcMaterial& a, const OvGcMaterial& b, double tolerance, Visit& visit,
                  std::index_sequence<K...>) {
  // Two materials of exactly the RGBA class hold their colours as RGBA members: those are
  // compared directly, without two virtual getters and a type test per colour. The C++
  // type decides, so a subclass (with or without a type of its own) keeps its getters.
  // As the colour's own comparison does, one and the same colour is equal to itself.
  if (ovgc::is_exactly<OvGcRGBAMaterial>(a) && ovgc::is_exactly<OvGcRGBAMaterial>(b)) {
    // The exact type test above is what makes these static casts valid.
    const auto& x = static_cast<const OvGcRGBAMaterial&>(a);
    const auto& y = static_cast<const OvGcRGBAMaterial&>(b);
    // For a material compared with itself the colour comparison is skipped, but the visitor still
    // sees each label.
    const bool one = &x == &y;  // then each colour is one object
    const auto rgba = [&](const ColorField& field) {
      return visit(field.label, one || ovgc::rgba_equal((x.*field.get_rgba)(),
                                                        (y.*field.get_rgba)(), tolerance));
    };
    // The fold runs left to right and stops at the first label for which the visitor returns
    // false.
    return (rgba(std::get<kCompared[K]>(kFields)) && ...);
  }
  const auto any = [&](const ColorField& field) {
    return visit(field.label, (a.*field.get)().is_equal_to((b.*field.get)(), tolerance));
  };
  // Same order and same early stop as the RGBA branch, so a visitor gets the same sequence of
  // labels either way.
  return (any(std::get<kCompared[K]>(kFields)) && ...);
}

// Shifts an index sequence by From: with From = 3, the sequence 0, 1 becomes 3, 4. Only the return
// type matters; the caller uses it to reach the colours, which take the last kColors places in
// kCompared.
template <std::size_t From, std::size_t... K>
constexpr std::index_sequence<(From + K)...> from(std::index_sequence<K...>) {
  return {};
}

/// Every field that equality compares, in the order of the comparison, each with its
/// label: `visit(label, same)` returns false to stop. True when all were visited.
template <class Visit, std::size_t... K>
bool compare_fields(const OvGcMaterial& a, const OvGcMaterial& b, double tolerance, Visit& visit,
                    std::index_sequence<K...>) {
  // The plain fields fill the first kCount - kColors places and come first. If the visitor stops
  // among them, no colour is fetched or compared.
  return (compare<K>(a, b, tolerance, visit) && ...) &&
         colors_equal(a, b, tolerance, visit,
                      from<kCount - kColors>(std::make_index_sequence<kColors>()));
}

// Takes a temporary lambda by forwarding reference and passes it on by name, as the overload above
// needs an lvalue. The index sequence argument tells the two overloads apart.
template <class Visit>
bool compare_fields(const OvGcMaterial& a, const OvGcMaterial& b, double tolerance, Visit&& visit) {
  return compare_fields(a, b, tolerance, visit, std::make_index_sequence<kCount - kColors>());
}

}  // namespace

void OvGcMaterial::debug(OvJournal& journal, OvDebug level, bool flag, int indent) const {
  const int inner = Ov_DebugIndentNext(indent);
  if (level > 1) {
    Ov_DebugLine(journal, indent, class_name_);
    ovgc::material::for_each([&](const auto& field, auto index) {
      // Colours are left out of this dump at compile time. The index arrives as an object whose
      // type carries the value, so index() can serve as a template argument for the label.
      if constexpr (!std::is_same_v<typename std::decay_t<decltype(field)>::Value, OvGcColor>)
        Ov_DebugLine(journal, inner, kDumpLabel<index(), kLabelWidth>.text,
                     dumped((this->*field.get)()));
    });
  }
  if (level > 2) OvObject::debug(journal, level, flag, inner);
}

OVGC_FLATTEN bool OvGcMaterial::is_equal_to(const OvGcMaterial& other, double tolerance) const {
  // The visitor returns the comparison itself, so the walk ends at the first difference and yields
  // true only if every field agreed.
  return compare_fields(*this, other, tolerance, [](const char*, bool same) { return same; });
}

// Reports every differing field instead of stopping at the first, and returns true if there was
// none. The PBR walk needs both materials to be PBR; a mixed pair is compared on the fields of
// this class alone.
bool OvGc_material_differences(const OvGcMaterial& a, const OvGcMaterial& b, double tolerance,
                               const std::function<void(const char* label)>& differs) {
  const OvGcPBRMaterial* x = OvGcPBRMaterial::cast(&a);
  const OvGcPBRMaterial* y = OvGcPBRMaterial::cast(&b);
  if (x && y)
    return ovgc::pbr::differences(*x, *y, tolerance, [&](const char* label) {
      // The callback may be empty, when the caller wants only the result; calling an empty
      // std::function would throw.
      if (differs) differs(label);
      return true;
    });
  bool equal = true;
  // This visitor never stops the walk, so compare_fields returns true whatever it finds. The
  // answer is therefore gathered in equal.
  compare_fields(a, b, tolerance, [&](const char* label, bool same) {
    if (!same) {
      equal = false;
      if (differs) differs(label);
    }
    return true;
  });
  return equal;
}

OVGC_FLATTEN OvGcMaterial& OvGcMaterial::operator=(const OvGcMaterial& other) {
  // Self-assignment ends here, before any setter is handed a value read from the object it is
  // changing.
  if (&other == this) return *this;
  // The colours first, through the colour operations, then the other fields in order.
  ovgc::material::for_each([&](const auto& field) {
    if constexpr (std::is_same_v<typename std::decay_t<decltype(field)>::Value, OvGcColor>)
      (this->*field.set)((other.*field.get)());
  });
  ovgc::material::for_each([&](const auto& field) {
    // The test is the negation of the one in the first pass, so each field in the table is set
    // exactly once.
    if constexpr (!std::is_same_v<typename std::decay_t<decltype(field)>::Value, OvGcColor>)
      (this->*field.set)((other.*field.get)());
  });
  return *this;
}

void OvGcMaterial::set_name(const char* const name) {
  ovgc::assign_text(name_, name, OVGC_TEXT_RULE(set_name));
}
void OvGcMaterial::set_name(const OvString& name) {
  ovgc::assign_text(name_, name, OVGC_TEXT_RULE(set_name));
}
void OvGcMaterial::set_emitting_light_state(bool on) { emitting_light_ = on; }

void OvGcMaterial::set_shininess(double shininess) {
  shininess_ = ovgc::clamp(shininess, SHININESS_MIN_, SHININESS_MAX_);
}

void OvGcMaterial::set_transparency(double transparency) {
  transparency_ = ovgc::clamp(transparency, TRANSPARENCY_MIN_, TRANSPARENCY_MAX_);
}

void OvGcMaterial::set_texture_state(bool on) { texture_enabled_ = on; }

void OvGcMaterial::set_texture_filename(const char* const filename) {
  ovgc::assign_text(texture_filename_, filename, OVGC_TEXT_RULE(set_texture_filename));
}

void OvGcMaterial::set_texture_filename(const OvString& filename) {
  ovgc::assign_text(texture_filename_, filename, OVGC_TEXT_RULE(set_texture_filename));
}

void OvGcMaterial::set_texture_mode(texture_mode_type mode) { texture_mode_ = mode; }
void OvGcMaterial::set_bumpmap_state(bool on) { bumpmap_enabled_ = on; }

void OvGcMaterial::set_bumpmap_filename(const char* const filename) {
  ovgc::assign_text(bumpmap_filename_, filename, OVGC_TEXT_RULE(set_bumpmap_filename));
}

void OvGcMaterial::set_bumpmap_filename(const OvString& filename) {
  ovgc::assign_text(bumpmap_filename_, filename, OVGC_TEXT_RULE(set_bumpmap_filename));
}

void OvGcMaterial::set_bump_intensity(double intensity) {
  // The sign survives: -0.4 is stored as it is, while -3 becomes -1.
  bump_intensity_ = ovgc::clamp(intensity, BUMP_INTENSITY_MIN_, BUMP_INTENSITY_MAX_);
}

void OvGcMaterial::set_bump_softness(double softness) {
  bump_softness_ = ovgc::clamp(softness, BUMP_SOFTNESS_MIN_, BUMP_SOFTNESS_MAX_);
}

void OvGcMaterial::set_reflection(double reflection) {
  reflection_ = ovgc::clamp(reflection, REFLECTION_MIN_, REFLECTION_MAX_);
}

void OvGcMaterial::set_reflectionmap_state(bool on) { reflectionmap_enabled_ = on; }

void OvGcMaterial::set_reflectionmap_filename(const char* const filename) {
  ovgc::assign_text(reflectionmap_filename_, filename, OVGC_TEXT_RULE(set_reflectionmap_filename));
}

void OvGcMaterial::set_reflectionmap_filename(const OvString& filename) {
  ovgc::assign_text(reflectionmap_filename_, filename, OVGC_TEXT_RULE(set_reflectionmap_filename));
}

void OvGcMaterial::set_fresnel_reflection_state(bool on) { fresnel_reflection_enabled_ = on; }

void OvGcMaterial::set_refraction(double refraction) {
  // The lower limit is 1, not 0, so an unset value passed as 0 is stored as 1.
  refraction_ = ovgc::clamp(refraction, REFRACTION_MIN_, REFRACTION_MAX_);
}

void OvGcMaterial::set_backface(unsigned int backface) {
  // 0 is raised to 1; there is no upper limit.
  backface_ = at_least(backface, BACKFACE_MIN_);
}

void OvGcMaterial::set_cast_shadow_state(bool on) { casting_shadows_ = on; }
void OvGcMaterial::set_receive_shadow_state(bool on) { receiving_shadows_ = on; }

void OvGcMaterial::set_special_material_id(unsigned int id) {
  special_material_id_ = at_least(id, MATERIAL_ID_MIN_);
}

void OvGcMaterial::get_texture_properties(bool& enabled, OvString& filename,
                                          texture_mode_type& mode) const {
  // Gives the flag and the filename separately: a filename can be present while the texture is
  // off.
  enabled = texture_enabled_;
  ovgc::assign_text(filename, texture_filename_, OVGC_TEXT_RULE(get_texture_filename));
  mode = texture_mode_;
}

void OvGcMaterial::set_texture_properties(bool enabled, const OvString& filename,
                                          texture_mode_type mode) {
  // Uses the single setters, so their rules apply here too. The filename and mode are stored even
  // when enabled is false.
  set_texture_state(enabled);
  set_texture_filename(filename);
  set_texture_mode(mode);
}

void OvGcMaterial::get_bumpmap_properties(bool& enabled, OvString& filename, double& intensity,
                                          double& softness) const {
  enabled = bumpmap_enabled_;
  ovgc::assign_text(filename, bumpmap_filename_, OVGC_TEXT_RULE(get_bumpmap_filename));
  // These are the stored, clamped values, which may differ from those once passed to the setter.
  intensity = bump_intensity_;
  softness = bump_softness_;
}

void OvGcMaterial::set_bumpmap_properties(bool enabled, const OvString& filename, double intensity,
                                          double softness) {
  set_bumpmap_state(enabled);
  set_bumpmap_filename(filename);
  // Each value is clamped on its own: an intensity of 2 and a softness of -0.5 are stored as 1 and
  // 0.
  set_bump_intensity(intensity);
  set_bump_softness(softness);
}

void OvGcMaterial::get_reflection_properties(double& reflection, bool& map_enabled,
                                             OvString& map_filename, bool& fresnel_enabled) const {
  // The strength is reported whether or not the map is enabled, as the two are independent.
  reflection = reflection_;
  map_enabled = reflectionmap_enabled_;
  ovgc::assign_text(map_filename, reflectionmap_filename_,
                    OVGC_TEXT_RULE(get_reflectionmap_filename));
  fresnel_enabled = fresnel_reflection_enabled_;
}

void OvGcMaterial::set_reflection_properties(double reflection, bool map_enabled,
                                             const OvString& map_filename, bool fresnel_enabled) {
  // The strength is limited to 0 to 1, so 1.5 is stored as 1. The map and Fresnel flags do not
  // affect it or each other.
  set_reflection(reflection);
  set_reflectionmap_state(map_enabled);
  set_reflectionmap_filename(map_filename);
  set_fresnel_reflection_state(fresnel_enabled);
}
