/*
 * Implements a material that holds its four colours by value as RGBA colours and passes its other
 * properties to the OvGcMaterial base. The colour setters accept any OvGcColor and rely on
 * assignment to the RGBA member, so a member keeps its type whatever model comes in. The getters
 * return references to those members, which last only as long as the material and show later
 * changes to it.
 */
#include "ovgcrgbamaterial_i.h"

#include <type_traits>

#include "ovgcmaterialfields.h"
#include "ovgcutil.h"

OV_DEFINE_TYPE(OvGcRGBAMaterial, OvGcMaterial)

namespace {

// These are references to constants defined in another source file; since those are initialized
// from literals, a static material can be built before that file's dynamic initialization runs.
const double& kNone = OvGcRGBAColor::RGBA_PARAMETER_MIN_;
const double& kFull = OvGcRGBAColor::RGBA_PARAMETER_MAX_;

}  // namespace

// The arguments run r, g, b, a, so a default material is opaque green in diffuse, white in
// specular, and black in ambient and emissive.
OvGcRGBAMaterial::OvGcRGBAMaterial()
    : diffuse_color_(kNone, kFull, kNone, kFull, ""),
      specular_color_(kFull, kFull, kFull, kFull, ""),
      ambient_color_(kNone, kNone, kNone, kFull, ""),
      emissive_color_(kNone, kNone, kNone, kFull, "") {}

OvGcRGBAMaterial::OvGcRGBAMaterial(const OvGcRGBAMaterial& other) = default;

OvGcRGBAMaterial::OvGcRGBAMaterial(const OvString& name, const OvGcRGBAColor& diffuse,
                                   const OvGcRGBAColor& specular, const OvGcRGBAColor& ambient,
                                   const OvGcRGBAColor& emissive, double shininess,
                                   double transparency, const OvString& texture_filename,
                                   texture_mode_type texture_mode, const OvString& bumpmap_filename,
                                   double bump_intensity, double bump_softness, double reflection,
                                   const OvString& reflectionmap_filename, double refraction,
                                   unsigned int backface, unsigned int special_material_id)
    : OvGcMaterial(name, shininess, transparency, texture_filename, texture_mode, bumpmap_filename,
                   bump_intensity, bump_softness, reflection, reflectionmap_filename, refraction,
                   backface, special_material_id),
      diffuse_color_(diffuse),
      specular_color_(specular),
      ambient_color_(ambient),
      emissive_color_(emissive) {}

OvGcRGBAMaterial::~OvGcRGBAMaterial() = default;

OvGcRGBAMaterial& OvGcRGBAMaterial::operator=(const OvGcRGBAMaterial& other) {
  OvGcMaterial::operator=(other);
  return *this;
}

// The defaulted copy constructor copies the base and the four colour members, so changing a colour
// of the clone leaves this material's own colour alone.
OvDynObj* OvGcRGBAMaterial::clone() const { return ovgc::make<OvGcRGBAMaterial>(*this); }

void OvGcRGBAMaterial::debug(OvJournal& journal, OvDebug level, bool flag, int indent) const {
  const int inner = Ov_DebugIndentNext(indent);
  const int member_indent = Ov_DebugIndentNext(inner);
  if (level > 1) {
    Ov_DebugLine(journal, indent, class_name_);
    // The field table sets the order of the dump. The index arrives as an object whose call yields
    // a compile-time constant, which the label template needs as its argument. The constexpr test
    // drops the body for other kinds of field, which therefore need no get_rgba member.
    ovgc::material::for_each([&](const auto& field, auto index) {
      using ovgc::material::kColorLabelWidth;
      if constexpr (std::is_same_v<std::decay_t<decltype(field)>, ovgc::material::ColorField>) {
        Ov_DebugLine(journal, inner, ovgc::material::kDumpLabel<index(), kColorLabelWidth>.text);
        (this->*field.get_rgba)().debug(journal, level, flag, member_indent);
      }
    });
  }
  // Level 2 prints the colours alone; higher levels add the base class's part, one step further
  // in.
  if (level > 2) OvGcMaterial::debug(journal, level, flag, inner);
}

const OvGcColor& OvGcRGBAMaterial::get_diffuse_color() const { return diffuse_color_; }
const OvGcColor& OvGcRGBAMaterial::get_specular_color() const { return specular_color_; }
const OvGcColor& OvGcRGBAMaterial::get_ambient_color() const { return ambient_color_; }
const OvGcColor& OvGcRGBAMaterial::get_emissive_color() const { return emissive_color_; }

void OvGcRGBAMaterial::set_diffuse_color(const OvGcColor& color) { diffuse_color_ = color; }
void OvGcRGBAMaterial::set_specular_color(const OvGcColor& color) { specular_color_ = color; }
void OvGcRGBAMaterial::set_ambient_color(const OvGcColor& color) { ambient_color_ = color; }
void OvGcRGBAMaterial::set_emissive_color(const OvGcColor& color) { emissive_color_ = color; }
