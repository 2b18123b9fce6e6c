#ifndef OVGCPBRFIELDS_H
#define OVGCPBRFIELDS_H

// What the physically based material and its conversion rules share. Private to the
// library.

#include <functional>
#include <string>

#include "ovgcpbrmaterial.h"

namespace ovgc::pbr {

/// A classic material as a rule derives it: straight linear colours, the coefficients,
/// and the maps (null for none).
struct ClassicView {
  double diffuse[3] = {0.0, 0.0, 0.0};
  double specular[3] = {0.0, 0.0, 0.0};
  double ambient[3] = {0.0, 0.0, 0.0};
  double emissive[3] = {0.0, 0.0, 0.0};
  double shininess = 0.0;
  double transparency = 0.0;
  double reflection = 0.0;
  double refraction = 1.0;
  double bump_intensity = 0.0;
  bool fresnel = false;
  const std::string* texture = nullptr;
  const std::string* bump = nullptr;
};

/// A material colour's straight, linear components and alpha, by OvGc_material_color.
inline void components(const OvGcColor& color, double rgb[3], double& alpha) {
  const OvGcColorValue v = OvGc_material_color(color);
  for (int k = 0; k < 3; ++k) rgb[k] = v.c[k];
  alpha = v.alpha;
}

/// The default rule's classic view of `pbr`.
void default_view(const OvGcPBRMaterial& pbr, ClassicView& view);

/// Sets the fields of OvGcMaterial from `view`, the colours aside.
void apply_fields(const ClassicView& view, OvGcMaterial& classic);

/// Compares the physically based fields of `a` and `b` in a fixed order (name, alpha
/// mode, double-sidedness, extensions, numbers, textures) and calls `differs` with the
/// label of each that is not equal, stopping where it returns false. True when none
/// differs.
bool differences(const OvGcPBRMaterial& a, const OvGcPBRMaterial& b, double tolerance,
                 const std::function<bool(const char* label)>& differs);

}  // namespace ovgc::pbr

#endif
