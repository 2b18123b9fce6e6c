#ifndef OVGCFIELDSWEEP_H
#define OVGCFIELDSWEEP_H

// A value for each field of the material's table that differs from the default and from
// every other field's, and survives a material file.

#include <string>
#include <type_traits>

#include <ovgcrgbamaterial_i.h>

#include "ovgcmaterialfields.h"

namespace sweep {

using ovgc::material::Field;

/// Sets field `index` of `m` to its distinct value through the field's setter.
template <class T>
void set_distinct(OvGcRGBAMaterial& m, const Field<T>& field, int index) {
  const T& now = (m.*field.get)();
  if constexpr (std::is_same_v<T, bool>) {
    (m.*field.set)(!now);
  } else if constexpr (std::is_same_v<T, unsigned>) {
    (m.*field.set)(now + 1 + index);
  } else if constexpr (std::is_same_v<T, OvGcMaterial::texture_mode_type>) {
    (m.*field.set)(OvGcMaterial::DECAL);
  } else if constexpr (std::is_same_v<T, double>) {
    // A multiple of 1/32 of the range: exact in decimal and on the file's shininess scale.
    (m.*field.set)(*field.min + (*field.max - *field.min) * (index + 1) / 32);
  } else if constexpr (std::is_same_v<T, OvString>) {
    (m.*field.set)(OvString(("field " + std::to_string(index)).c_str()));
  } else {
    const double v = (index + 1) / 32.0;
    (m.*field.set)(OvGcRGBAColor(v, v * 2, v * 3, 1.0, ""));
  }
}

/// Calls `f(field, index)` with each field of the table.
template <class F>
void each(F&& f) {
  int index = 0;
  ovgc::material::for_each([&](const auto& field) { f(field, index++); });
}

}  // namespace sweep

#endif
