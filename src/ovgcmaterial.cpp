#include "ovgcmaterial_i.h"

#include <functional>
#include <limits>

#include "ovgccolorops.h"
#include "ovgcmaterialdiff.h"
#include "ovgcrgbamaterial_i.h"
#include "ovgcutil.h"

OV_DEFINE_TYPE(OvGcMaterial, OvObject)

const double OvGcMaterial::SHININESS_MIN_ = 0.0;
const double OvGcMaterial::SHININESS_MAX_ = 128.0;
const double OvGcMaterial::TRANSPARENCY_MIN_ = 0.0;
const double OvGcMaterial::TRANSPARENCY_MAX_ = 1.0;
const double OvGcMaterial::BUMP_INTENSITY_MIN_ = -1.0;
const double OvGcMaterial::BUMP_INTENSITY_MAX_ = 1.0;
const double OvGcMaterial::BUMP_SOFTNESS_MIN_ = 0.0;
const double OvGcMaterial::BUMP_SOFTNESS_MAX_ = 1.0;
const double OvGcMaterial::REFLECTION_MIN_ = 0.0;
const double OvGcMaterial::REFLECTION_MAX_ = 1.0;
const double OvGcMaterial::REFRACTION_MIN_ = 1.0;
const double OvGcMaterial::REFRACTION_MAX_ = 3.5;
const unsigned int OvGcMaterial::MATERIAL_ID_MIN_ = 1;
const unsigned int OvGcMaterial::BACKFACE_MIN_ = 1;

namespace {

// The four lighting colours, in the order in which they are assigned and compared.
const struct {
  const OvGcColor& (OvGcMaterial::*get)() const;
  void (OvGcMaterial::*set)(const OvGcColor&);
  const char* label;
} kColors[] = {
    {&OvGcMaterial::get_diffuse_color, &OvGcMaterial::set_diffuse_color, "diffuse color"},
    {&OvGcMaterial::get_specular_color, &OvGcMaterial::set_specular_color, "specular color"},
    {&OvGcMaterial::get_ambient_color, &OvGcMaterial::set_ambient_color, "ambient color"},
    {&OvGcMaterial::get_emissive_color, &OvGcMaterial::set_emissive_color, "emissive color"},
};

unsigned int at_least(unsigned int value, unsigned int min) {
  return ovgc::clamp(value, min, std::numeric_limits<unsigned int>::max());
}

}  // namespace

OvGcMaterial::OvGcMaterial() : name_("OvGcMaterial_default") {}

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

void OvGcMaterial::debug(OvJournal& journal, OvDebug level, bool flag, int indent) const {
  const int inner = Ov_DebugIndentNext(indent);
  if (level > 1) {
    Ov_DebugLine(journal, indent, class_name_);
    Ov_DebugLine(journal, inner, "material Name           : ", name_);
    Ov_DebugLine(journal, inner, "is emitting light       : ", int{emitting_light_});
    Ov_DebugLine(journal, inner, "shininess               : ", shininess_);
    Ov_DebugLine(journal, inner, "transparency            : ", transparency_);
    Ov_DebugLine(journal, inner, "is texture enabled      : ", int{texture_enabled_});
    Ov_DebugLine(journal, inner, "texture filename        : ", texture_filename_);
    Ov_DebugLine(journal, inner, "texture mode            : ", int{texture_mode_});
    Ov_DebugLine(journal, inner, "is bumpmap enabled      : ", int{bumpmap_enabled_});
    Ov_DebugLine(journal, inner, "bumpmap filename        : ", bumpmap_filename_);
    Ov_DebugLine(journal, inner, "bump intensity          : ", bump_intensity_);
    Ov_DebugLine(journal, inner, "bump softness           : ", bump_softness_);
    Ov_DebugLine(journal, inner, "reflection              : ", reflection_);
    Ov_DebugLine(journal, inner, "is reflectionmap enabled: ", int{reflectionmap_enabled_});
    Ov_DebugLine(journal, inner, "reflectionmap filename  : ", reflectionmap_filename_);
    Ov_DebugLine(journal, inner, "is fresnel refl. enabled: ", int{fresnel_reflection_enabled_});
    Ov_DebugLine(journal, inner, "refraction              : ", refraction_);
    Ov_DebugLine(journal, inner, "backface                : ", backface_);
    Ov_DebugLine(journal, inner, "is casting shadows      : ", int{casting_shadows_});
    Ov_DebugLine(journal, inner, "is receiving shadows    : ", int{receiving_shadows_});
    Ov_DebugLine(journal, inner, "special material prop.  : ", special_material_id_);
  }
  if (level > 2) OvObject::debug(journal, level, flag, inner);
}

namespace {

/// Every field that equality compares, in its order (flags, identifiers and texture mode;
/// coefficients within the tolerance; texts; colours by their own is_equal_to), each with
/// its dump label: `visit(label, same)` returns false to stop. True when all were visited.
template <class Visit>
bool colors_equal(const OvGcMaterial& a, const OvGcMaterial& b, double tolerance, Visit& visit) {
  // Two materials of exactly the RGBA class hold their colours as RGBA members: those are
  // compared directly, without two virtual getters and a type test per colour. The C++
  // type decides, so a subclass (with or without a type of its own) keeps its getters.
  // As the colour's own comparison does, one and the same colour is equal to itself.
  if (ovgc::is_exactly<OvGcRGBAMaterial>(a) && ovgc::is_exactly<OvGcRGBAMaterial>(b)) {
    const auto& x = static_cast<const OvGcRGBAMaterial&>(a);
    const auto& y = static_cast<const OvGcRGBAMaterial&>(b);
    const bool one = &x == &y;  // then each colour is one object
    const auto same = [&](std::size_t i, const OvGcRGBAColor& p, const OvGcRGBAColor& q) {
      return visit(kColors[i].label, one || ovgc::rgba_equal(p, q, tolerance));
    };
    return same(0, x.get_diffuse_color_rgba(), y.get_diffuse_color_rgba()) &&
           same(1, x.get_specular_color_rgba(), y.get_specular_color_rgba()) &&
           same(2, x.get_ambient_color_rgba(), y.get_ambient_color_rgba()) &&
           same(3, x.get_emissive_color_rgba(), y.get_emissive_color_rgba());
  }
  for (const auto& color : kColors)
    if (!visit(color.label, (a.*color.get)().is_equal_to((b.*color.get)(), tolerance)))
      return false;
  return true;
}

template <class Visit>
bool compare_fields(const OvGcMaterial& a, const OvGcMaterial& b, double tolerance, Visit&& visit) {
  const auto near = [tolerance](double x, double y) { return ovgc::within(x, y, tolerance); };
  return visit("is emitting light", a.is_emitting_light() == b.is_emitting_light()) &&
         visit("is texture enabled", a.is_texture_enabled() == b.is_texture_enabled()) &&
         visit("is bumpmap enabled", a.is_bumpmap_enabled() == b.is_bumpmap_enabled()) &&
         visit("is reflectionmap enabled",
               a.is_reflectionmap_enabled() == b.is_reflectionmap_enabled()) &&
         visit("is fresnel refl. enabled",
               a.is_fresnel_reflection_enabled() == b.is_fresnel_reflection_enabled()) &&
         visit("is casting shadows", a.is_casting_shadows() == b.is_casting_shadows()) &&
         visit("is receiving shadows", a.is_receiving_shadows() == b.is_receiving_shadows()) &&
         visit("special material prop.",
               a.get_special_material_id() == b.get_special_material_id()) &&
         visit("backface", a.get_backface() == b.get_backface()) &&
         visit("texture mode", a.get_texture_mode() == b.get_texture_mode()) &&
         visit("shininess", near(a.get_shininess(), b.get_shininess())) &&
         visit("transparency", near(a.get_transparency(), b.get_transparency())) &&
         visit("bump intensity", near(a.get_bump_intensity(), b.get_bump_intensity())) &&
         visit("bump softness", near(a.get_bump_softness(), b.get_bump_softness())) &&
         visit("reflection", near(a.get_reflection(), b.get_reflection())) &&
         visit("refraction", near(a.get_refraction(), b.get_refraction())) &&
         visit("material Name", a.get_name() == b.get_name()) &&
         visit("texture filename", a.get_texture_filename() == b.get_texture_filename()) &&
         visit("bumpmap filename", a.get_bumpmap_filename() == b.get_bumpmap_filename()) &&
         visit("reflectionmap filename",
               a.get_reflectionmap_filename() == b.get_reflectionmap_filename()) &&
         colors_equal(a, b, tolerance, visit);
}

}  // namespace

OVGC_FLATTEN bool OvGcMaterial::is_equal_to(const OvGcMaterial& other, double tolerance) const {
  return compare_fields(*this, other, tolerance, [](const char*, bool same) { return same; });
}

bool OvGc_material_differences(const OvGcMaterial& a, const OvGcMaterial& b, double tolerance,
                               const std::function<void(const char* label)>& differs) {
  bool equal = true;
  compare_fields(a, b, tolerance, [&](const char* label, bool same) {
    if (!same) {
      equal = false;
      if (differs) differs(label);
    }
    return true;
  });
  return equal;
}

OvGcMaterial& OvGcMaterial::operator=(const OvGcMaterial& other) {
  if (&other == this) return *this;
  for (const auto& color : kColors) (this->*color.set)((other.*color.get)());
  ovgc::assign_text(name_, other.name_);
  emitting_light_ = other.emitting_light_;
  shininess_ = other.shininess_;
  transparency_ = other.transparency_;
  texture_enabled_ = other.texture_enabled_;
  ovgc::assign_text(texture_filename_, other.texture_filename_);
  texture_mode_ = other.texture_mode_;
  bumpmap_enabled_ = other.bumpmap_enabled_;
  ovgc::assign_text(bumpmap_filename_, other.bumpmap_filename_);
  bump_intensity_ = other.bump_intensity_;
  bump_softness_ = other.bump_softness_;
  reflection_ = other.reflection_;
  reflectionmap_enabled_ = other.reflectionmap_enabled_;
  ovgc::assign_text(reflectionmap_filename_, other.reflectionmap_filename_);
  fresnel_reflection_enabled_ = other.fresnel_reflection_enabled_;
  refraction_ = other.refraction_;
  backface_ = other.backface_;
  casting_shadows_ = other.casting_shadows_;
  receiving_shadows_ = other.receiving_shadows_;
  special_material_id_ = other.special_material_id_;
  return *this;
}

void OvGcMaterial::set_name(const char* const name) { ovgc::assign_text(name_, name); }
void OvGcMaterial::set_name(const OvString& name) { ovgc::assign_text(name_, name); }
void OvGcMaterial::set_emitting_light_state(bool on) { emitting_light_ = on; }

void OvGcMaterial::set_shininess(double shininess) {
  shininess_ = ovgc::clamp(shininess, SHININESS_MIN_, SHININESS_MAX_);
}

void OvGcMaterial::set_transparency(double transparency) {
  transparency_ = ovgc::clamp(transparency, TRANSPARENCY_MIN_, TRANSPARENCY_MAX_);
}

void OvGcMaterial::set_texture_state(bool on) { texture_enabled_ = on; }

void OvGcMaterial::set_texture_filename(const char* const filename) {
  ovgc::assign_text(texture_filename_, filename);
}

void OvGcMaterial::set_texture_filename(const OvString& filename) {
  ovgc::assign_text(texture_filename_, filename);
}

void OvGcMaterial::set_texture_mode(texture_mode_type mode) { texture_mode_ = mode; }
void OvGcMaterial::set_bumpmap_state(bool on) { bumpmap_enabled_ = on; }

void OvGcMaterial::set_bumpmap_filename(const char* const filename) {
  ovgc::assign_text(bumpmap_filename_, filename);
}

void OvGcMaterial::set_bumpmap_filename(const OvString& filename) {
  ovgc::assign_text(bumpmap_filename_, filename);
}

void OvGcMaterial::set_bump_intensity(double intensity) {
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
  ovgc::assign_text(reflectionmap_filename_, filename);
}

void OvGcMaterial::set_reflectionmap_filename(const OvString& filename) {
  ovgc::assign_text(reflectionmap_filename_, filename);
}

void OvGcMaterial::set_fresnel_reflection_state(bool on) { fresnel_reflection_enabled_ = on; }

void OvGcMaterial::set_refraction(double refraction) {
  refraction_ = ovgc::clamp(refraction, REFRACTION_MIN_, REFRACTION_MAX_);
}

void OvGcMaterial::set_backface(unsigned int backface) {
  backface_ = at_least(backface, BACKFACE_MIN_);
}

void OvGcMaterial::set_cast_shadow_state(bool on) { casting_shadows_ = on; }
void OvGcMaterial::set_receive_shadow_state(bool on) { receiving_shadows_ = on; }

void OvGcMaterial::set_special_material_id(unsigned int id) {
  special_material_id_ = at_least(id, MATERIAL_ID_MIN_);
}

void OvGcMaterial::get_texture_properties(bool& enabled, OvString& filename,
                                          texture_mode_type& mode) const {
  enabled = texture_enabled_;
  ovgc::assign_text(filename, texture_filename_);
  mode = texture_mode_;
}

void OvGcMaterial::set_texture_properties(bool enabled, const OvString& filename,
                                          texture_mode_type mode) {
  set_texture_state(enabled);
  set_texture_filename(filename);
  set_texture_mode(mode);
}

void OvGcMaterial::get_bumpmap_properties(bool& enabled, OvString& filename, double& intensity,
                                          double& softness) const {
  enabled = bumpmap_enabled_;
  ovgc::assign_text(filename, bumpmap_filename_);
  intensity = bump_intensity_;
  softness = bump_softness_;
}

void OvGcMaterial::set_bumpmap_properties(bool enabled, const OvString& filename, double intensity,
                                          double softness) {
  set_bumpmap_state(enabled);
  set_bumpmap_filename(filename);
  set_bump_intensity(intensity);
  set_bump_softness(softness);
}

void OvGcMaterial::get_reflection_properties(double& reflection, bool& map_enabled,
                                             OvString& map_filename, bool& fresnel_enabled) const {
  reflection = reflection_;
  map_enabled = reflectionmap_enabled_;
  ovgc::assign_text(map_filename, reflectionmap_filename_);
  fresnel_enabled = fresnel_reflection_enabled_;
}

void OvGcMaterial::set_reflection_properties(double reflection, bool map_enabled,
                                             const OvString& map_filename, bool fresnel_enabled) {
  set_reflection(reflection);
  set_reflectionmap_state(map_enabled);
  set_reflectionmap_filename(map_filename);
  set_fresnel_reflection_state(fresnel_enabled);
}
