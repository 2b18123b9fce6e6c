// The conversions between the classic and the physically based material. docs/assets.md
// gives each rule's formulas and where they come from.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ovgcmaterialfields.h"
#include "ovgcpbrfields.h"
#include "ovgcpbrmaterial.h"
#include "ovgcutil.h"

using P = OvGcPBRMaterial;
using ovgc::pbr::ClassicView;

namespace {

double average(const double c[3]) { return (c[0] + c[1] + c[2]) / 3.0; }

/// The classic material's fields that every rule reads the same way.
struct Classic {
  double diffuse[3], specular[3], ambient[3], emissive[3];
  double shininess, transparency, reflection, refraction, bump_intensity;
  bool reflective;  ///< Fresnel reflection, a reflection coefficient or a reflection map
  const OvString* texture;
  const OvString* bump;
};

Classic read(const OvGcMaterial& m) {
  Classic c{};
  double alpha = 1.0;
  ovgc::pbr::components(m.get_diffuse_color(), c.diffuse, alpha);
  ovgc::pbr::components(m.get_specular_color(), c.specular, alpha);
  ovgc::pbr::components(m.get_ambient_color(), c.ambient, alpha);
  ovgc::pbr::components(m.get_emissive_color(), c.emissive, alpha);
  c.shininess = m.get_shininess();
  c.transparency = m.get_transparency();
  c.reflection = m.get_reflection();
  c.refraction = m.get_refraction();
  c.bump_intensity = m.get_bump_intensity();
  c.reflective =
      m.is_fresnel_reflection_enabled() || m.get_reflection() > 0 || m.is_reflectionmap_enabled();
  c.texture = m.is_texture_enabled() && m.get_texture_filename().length() > 0
                  ? &m.get_texture_filename()
                  : nullptr;
  c.bump = m.is_bumpmap_enabled() && m.get_bumpmap_filename().length() > 0
               ? &m.get_bumpmap_filename()
               : nullptr;
  return c;
}

/// What every rule writes alike into the physically based material: the name, the base
/// colour with the alpha that the transparency leaves, the emissive colour, the IOR where
/// the classic material has one other than glTF's default, and the maps (the bump map as
/// the normal texture, with the bump intensity as its scale where one is set).
void write_common(const OvGcMaterial& m, const Classic& c, P& pbr, bool normal_map) {
  pbr = P();
  pbr.set_name(m.get_name());
  for (std::uint32_t k = 0; k < 3; ++k) {
    pbr.set(P::BASE_COLOR + k, c.diffuse[k]);
    pbr.set(P::EMISSIVE + k, c.emissive[k]);
  }
  pbr.set(P::BASE_COLOR + 3, 1.0 - c.transparency);
  if (c.transparency > 0) pbr.set_alpha_mode(P::BLEND);
  if (c.texture) {
    OvGcTextureRef t;
    t.uri = std::string(c.texture->view());
    pbr.set_texture(P::BASE_COLOR_TEXTURE, t);
  }
  if (normal_map && c.bump) {
    OvGcTextureRef t;
    t.uri = std::string(c.bump->view());
    t.scale = c.bump_intensity != 0 ? c.bump_intensity : 1.0;
    pbr.set_texture(P::NORMAL_TEXTURE, t);
  }
}

void set_ior(P& pbr, double refraction) {
  if (refraction > 1.0 && refraction != pbr.get(P::IOR_FACTOR)) {
    pbr.set(P::IOR_FACTOR, refraction);
    pbr.set_extension(P::IOR, true);
  }
}

/// The reflectance of a dielectric at normal incidence, from its IOR.
double dielectric_f0(double ior) {
  const double r = (ior - 1.0) / (ior + 1.0);
  return r * r;
}

double ior_of(const P& pbr) { return pbr.has_extension(P::IOR) ? pbr.get(P::IOR_FACTOR) : 1.5; }

double emissive_scale(const P& pbr) {
  return pbr.has_extension(P::EMISSIVE_STRENGTH) ? pbr.get(P::EMISSIVE_STRENGTH_FACTOR) : 1.0;
}

/// The fields of a view that every rule derives alike: the emissive colour, the maps and
/// the IOR.
void view_common(const P& pbr, ClassicView& view) {
  const double strength = emissive_scale(pbr);
  for (std::uint32_t k = 0; k < 3; ++k) view.emissive[k] = pbr.get(P::EMISSIVE + k) * strength;
  view.refraction = ior_of(pbr);
  const OvGcTextureRef& base = pbr.texture(P::BASE_COLOR_TEXTURE);
  const OvGcTextureRef& normal = pbr.texture(P::NORMAL_TEXTURE);
  view.texture = base.empty() ? nullptr : &base.uri;
  view.bump = normal.empty() ? nullptr : &normal.uri;
  view.bump_intensity = normal.empty() ? 0.0 : normal.scale;
}

/// The share of light the surface stops, by its alpha mode: a masked surface is there or
/// not, by the cutoff.
double alpha_of(const P& pbr) {
  const double alpha = pbr.get(P::BASE_COLOR + 3);
  switch (pbr.get_alpha_mode()) {
    case P::BLEND:
      return alpha;
    case P::MASK:
      return alpha < pbr.get(P::ALPHA_CUTOFF) ? 0.0 : 1.0;
    default:
      return 1.0;
  }
}

// The default rule. Diffuse and specular split the base colour by metallic as the glTF BRDF
// does: the diffuse colour is what the dielectric part scatters, the specular colour the
// reflectance at normal incidence (a dielectric's from its IOR and KHR_materials_specular,
// a metal's its base colour). The exponent of Blinn-Phong that matches GGX's width is
// 2/alpha^2 - 2 with alpha = roughness^2. Metallic is kept as the reflection coefficient,
// so the rule can be inverted.

void default_to_view(const P& pbr, ClassicView& view) {
  const double m = pbr.get(P::METALLIC);
  const double f0 = dielectric_f0(ior_of(pbr));
  const bool specular = pbr.has_extension(P::SPECULAR);
  for (std::uint32_t k = 0; k < 3; ++k) {
    const double base = pbr.get(P::BASE_COLOR + k);
    const double dielectric =
        specular ? std::min(f0 * pbr.get(P::SPECULAR_COLOR + k), 1.0) * pbr.get(P::SPECULAR_FACTOR)
                 : f0;
    view.diffuse[k] = base * (1.0 - m);
    view.specular[k] = dielectric * (1.0 - m) + base * m;
  }
  const double r4 = std::pow(pbr.get(P::ROUGHNESS), 4);
  view.shininess = r4 != 0 ? 2.0 / r4 - 2.0 : OvGcMaterial::SHININESS_MAX_;
  const double transmission =
      pbr.has_extension(P::TRANSMISSION) ? pbr.get(P::TRANSMISSION_FACTOR) : 0.0;
  view.transparency = std::max(1.0 - alpha_of(pbr), transmission);
  view.reflection = m;
  view_common(pbr, view);
}

void default_to_pbr(const OvGcMaterial& m, P& pbr) {
  Classic c = read(m);
  const double metallic = c.reflection;
  double dielectric[3];
  for (int k = 0; k < 3; ++k) {
    dielectric[k] = c.specular[k];
    if (metallic < 1) {
      dielectric[k] =
          (c.specular[k] - c.diffuse[k] / (1.0 - metallic) * metallic) / (1.0 - metallic);
      c.diffuse[k] = std::min(c.diffuse[k] / (1.0 - metallic), 1.0);
    } else {
      c.diffuse[k] = c.specular[k];
    }
  }
  write_common(m, c, pbr, true);
  pbr.set(P::METALLIC, metallic);
  pbr.set(P::ROUGHNESS, std::pow(2.0 / (c.shininess + 2.0), 0.25));
  set_ior(pbr, c.refraction);
  // A dielectric's specular colour below its F0 (a dull surface, black for none) is
  // KHR_materials_specular's colour; above it, the F0 of the IOR stands: Phong's specular
  // colour is a highlight's strength, which no dielectric's reflectance reaches.
  if (metallic < 1) {
    const double f0 = dielectric_f0(ior_of(pbr));
    bool plain = true;
    double color[3];
    for (int k = 0; k < 3; ++k) {
      color[k] = f0 > 0 ? std::min(dielectric[k] / f0, 1.0) : 1.0;
      plain = plain && color[k] >= 1.0 - 1e-12;
    }
    if (!plain) {
      for (std::uint32_t k = 0; k < 3; ++k) pbr.set(P::SPECULAR_COLOR + k, color[k]);
      pbr.set_extension(P::SPECULAR, true);
    }
  }
}

// Blender's OBJ importer and exporter. The importer: base colour Kd, roughness
// 1 - sqrt(Ns/1000), metallic the average of Ka where the material reflects (illum 3 to 8)
// and 0 otherwise, IOR Ni, alpha d, emission Ke, specular level the average of Ks. The
// exporter, its inverse: Ns = 1000 (1 - roughness)^2, Ka = metallic in each channel (white
// for 0), Ks = specular level, Kd, Ke, Ni and d as they are. The specular level is 0.5 for
// glTF's default dielectric and half of KHR_materials_specular's factor otherwise.

void blender_to_view(const P& pbr, ClassicView& view) {
  const double m = pbr.get(P::METALLIC);
  const double level = pbr.has_extension(P::SPECULAR) ? pbr.get(P::SPECULAR_FACTOR) / 2.0 : 0.5;
  for (std::uint32_t k = 0; k < 3; ++k) {
    view.diffuse[k] = pbr.get(P::BASE_COLOR + k);
    view.specular[k] = level;
    view.ambient[k] = m != 0 ? m : 1.0;
  }
  const double smooth = 1.0 - pbr.get(P::ROUGHNESS);
  view.shininess = ovgc::material::kNs.to_material(1000.0 * smooth * smooth);
  view.transparency = 1.0 - pbr.get(P::BASE_COLOR + 3);
  // The exporter marks a metal with illum 3 or 6, which the classic material holds as a
  // reflection coefficient.
  view.reflection = m;
  view_common(pbr, view);
}

void blender_to_pbr(const OvGcMaterial& m, P& pbr) {
  const Classic c = read(m);
  write_common(m, c, pbr, true);
  const double ns = ovgc::clamp(ovgc::material::kNs.to_file(c.shininess), 0.0, 1000.0);
  pbr.set(P::ROUGHNESS, 1.0 - std::sqrt(ns / 1000.0));
  pbr.set(P::METALLIC, c.reflective ? average(c.ambient) : 0.0);
  set_ior(pbr, c.refraction);
  const double level = average(c.specular);
  if (level != 0.5) {
    pbr.set(P::SPECULAR_FACTOR, 2.0 * level);
    pbr.set_extension(P::SPECULAR, true);
  }
}

// three.js: its MTL loader makes a Phong material (Kd the colour, d the opacity, Ke the
// emissive colour, map_Kd the map; a bump map stays a bump map), which its glTF exporter
// writes with metallic and roughness 0.5. three.js has no conversion the other way: its
// classic view is the default rule's.

void three_to_pbr(const OvGcMaterial& m, P& pbr) {
  const Classic c = read(m);
  write_common(m, c, pbr, false);
  pbr.set(P::METALLIC, 0.5);
  pbr.set(P::ROUGHNESS, 0.5);
}

template <void (*View)(const P&, ClassicView&)>
void to_classic(const P& pbr, OvGcMaterial& classic) {
  ClassicView view;
  View(pbr, view);
  classic.set_name(pbr.get_name());
  ovgc::pbr::apply_fields(view, classic);
  classic.set_diffuse_color(
      OvGcRGBAColor(view.diffuse[0], view.diffuse[1], view.diffuse[2], 1.0, ""));
  classic.set_specular_color(
      OvGcRGBAColor(view.specular[0], view.specular[1], view.specular[2], 1.0, ""));
  classic.set_ambient_color(
      OvGcRGBAColor(view.ambient[0], view.ambient[1], view.ambient[2], 1.0, ""));
  classic.set_emissive_color(
      OvGcRGBAColor(view.emissive[0], view.emissive[1], view.emissive[2], 1.0, ""));
}

const OvGcPBRRule kDefault{"default",
                           "the glTF BRDF's split by metallic, GGX width as a Phong exponent",
                           to_classic<default_to_view>, default_to_pbr};
const OvGcPBRRule kBlender{"blender", "Blender's OBJ importer and exporter",
                           to_classic<blender_to_view>, blender_to_pbr};
const OvGcPBRRule kThree{"three", "three.js's MTL loader and glTF exporter",
                         to_classic<default_to_view>, three_to_pbr};
const OvGcPBRRule* const kRules[] = {&kDefault, &kBlender, &kThree, nullptr};

}  // namespace

void ovgc::pbr::default_view(const OvGcPBRMaterial& pbr, ClassicView& view) {
  default_to_view(pbr, view);
}

void ovgc::pbr::apply_fields(const ClassicView& view, OvGcMaterial& classic) {
  classic.set_shininess(view.shininess);
  classic.set_transparency(view.transparency);
  classic.set_reflection(view.reflection);
  classic.set_refraction(view.refraction);
  classic.set_fresnel_reflection_state(view.fresnel);
  classic.set_emitting_light_state(view.emissive[0] > 0 || view.emissive[1] > 0 ||
                                   view.emissive[2] > 0);
  classic.set_texture_state(view.texture != nullptr);
  classic.set_texture_filename(view.texture ? OvString(*view.texture) : OvString());
  classic.set_bumpmap_state(view.bump != nullptr);
  classic.set_bumpmap_filename(view.bump ? OvString(*view.bump) : OvString());
  classic.set_bump_intensity(view.bump_intensity);
}

const OvGcPBRRule* OvGc_pbr_rule(const char* name) {
  if (!name || !*name) return &kDefault;
  for (const OvGcPBRRule* const* rule = kRules; *rule; ++rule)
    if (std::strcmp((*rule)->name, name) == 0) return *rule;
  return nullptr;
}

const OvGcPBRRule* const* OvGc_pbr_rules() { return kRules; }

OvGcColorValue OvGc_material_color(const OvGcColor& color) {
  OvGcColorValue v = OvGc_to_space(OvGc_color_value(color), OvGcSpace::SRGB);
  v.space = OvGcSpace::SRGB_LINEAR;
  return v;
}

const OvGcMaterial& OvGcAnyMaterial::get() const {
  return std::visit([](const auto& m) -> const OvGcMaterial& { return m; }, value_);
}

OvGcMaterial& OvGcAnyMaterial::get() {
  return std::visit([](auto& m) -> OvGcMaterial& { return m; }, value_);
}

OvGcPBRMaterial OvGcAnyMaterial::as_pbr(const OvGcPBRRule* rule) const {
  if (const OvGcPBRMaterial* m = pbr()) return *m;
  OvGcPBRMaterial out;
  (rule ? rule : &kDefault)->to_pbr(get(), out);
  return out;
}

OvGcRGBAMaterial OvGcAnyMaterial::as_classic(const OvGcPBRRule* rule) const {
  if (const OvGcRGBAMaterial* m = classic()) return *m;
  OvGcRGBAMaterial out;
  (rule ? rule : &kDefault)->to_classic(*pbr(), out);
  return out;
}
