#ifndef OVGCMATERIALFIELDS_H
#define OVGCMATERIALFIELDS_H

// The material's fields, named once: one row each drives the dump, the comparison and the
// difference list, assignment, the material file's statements and the importer's answer.
// Beside them, the rules that the readers of files share. Private to the project.

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ovgcmaterial_i.h"
#include "ovgcrgbamaterial_i.h"

namespace ovgc::material {

using M = OvGcMaterial;

/// The getter's and the setter's types for a field holding a T.
template <class T>
struct Access {
  using Get = T (M::*)() const;
  using Set = void (M::*)(T);
};
template <>
struct Access<OvString> {
  using Get = const OvString& (M::*)() const;
  using Set = void (M::*)(const OvString&);
};
template <>
struct Access<OvGcColor> {
  using Get = const OvGcColor& (M::*)() const;
  using Set = void (M::*)(const OvGcColor&);
};

/// One field. Its kind is the type it holds: bool, unsigned int, the texture mode, double,
/// OvString or, for the lighting colours, OvGcColor.
template <class T>
struct Field {
  using Value = T;
  const char* label;  ///< in the dump, and in the difference list
  typename Access<T>::Get get;
  typename Access<T>::Set set;
  const T* min;  ///< the range the setter clamps into, for numbers; null for none
  const T* max;  ///< null for none
  int compared;  ///< its place in the comparison: flags, identifiers, coefficients, texts, colours
  /// The material file's statement that holds it, or null; light emission follows the
  /// emissive colour's statement.
  const char* mtl;
  const char* what;  ///< how a message names it
};

/// A lighting colour, also as the RGBA material holds it.
struct ColorField : Field<OvGcColor> {
  const OvGcRGBAColor& (OvGcRGBAMaterial::*get_rgba)() const;
  void (OvGcRGBAMaterial::*set_rgba)(const OvGcRGBAColor&);
};

constexpr ColorField color(const char* label, Access<OvGcColor>::Get get,
                           Access<OvGcColor>::Set set,
                           const OvGcRGBAColor& (OvGcRGBAMaterial::*get_rgba)() const,
                           void (OvGcRGBAMaterial::*set_rgba)(const OvGcRGBAColor&), int compared,
                           const char* mtl, const char* what) {
  return {{label, get, set, nullptr, nullptr, compared, mtl, what}, get_rgba, set_rgba};
}

using Mode = M::texture_mode_type;
using R = OvGcRGBAMaterial;

// clang-format off
/// Every field, in the order of the members and the dump; the colours, which a concrete
/// material holds, last.
inline constexpr auto kFields = std::make_tuple(
  Field<OvString>{"material Name", &M::get_name, &M::set_name, nullptr, nullptr, 16, "newmtl", "name"},
  Field<bool>{"is emitting light", &M::is_emitting_light, &M::set_emitting_light_state, nullptr, nullptr, 0, "Ke", "light emission"},
  Field<double>{"shininess", &M::get_shininess, &M::set_shininess, &M::SHININESS_MIN_, &M::SHININESS_MAX_, 10, "Ns", "shininess"},
  Field<double>{"transparency", &M::get_transparency, &M::set_transparency, &M::TRANSPARENCY_MIN_, &M::TRANSPARENCY_MAX_, 11, "d", "transparency"},
  Field<bool>{"is texture enabled", &M::is_texture_enabled, &M::set_texture_state, nullptr, nullptr, 1, "map_Kd", "texture map"},
  Field<OvString>{"texture filename", &M::get_texture_filename, &M::set_texture_filename, nullptr, nullptr, 17, "map_Kd", "texture map"},
  Field<Mode>{"texture mode", &M::get_texture_mode, &M::set_texture_mode, nullptr, nullptr, 9, nullptr, "texture mode"},
  Field<bool>{"is bumpmap enabled", &M::is_bumpmap_enabled, &M::set_bumpmap_state, nullptr, nullptr, 2, "map_Bump", "bump map"},
  Field<OvString>{"bumpmap filename", &M::get_bumpmap_filename, &M::set_bumpmap_filename, nullptr, nullptr, 18, "map_Bump", "bump map"},
  Field<double>{"bump intensity", &M::get_bump_intensity, &M::set_bump_intensity, &M::BUMP_INTENSITY_MIN_, &M::BUMP_INTENSITY_MAX_, 12, "map_Bump", "bump intensity"},
  Field<double>{"bump softness", &M::get_bump_softness, &M::set_bump_softness, &M::BUMP_SOFTNESS_MIN_, &M::BUMP_SOFTNESS_MAX_, 13, nullptr, "bump softness"},
  Field<double>{"reflection", &M::get_reflection, &M::set_reflection, &M::REFLECTION_MIN_, &M::REFLECTION_MAX_, 14, nullptr, "reflection"},
  Field<bool>{"is reflectionmap enabled", &M::is_reflectionmap_enabled, &M::set_reflectionmap_state, nullptr, nullptr, 3, "refl", "reflection map"},
  Field<OvString>{"reflectionmap filename", &M::get_reflectionmap_filename, &M::set_reflectionmap_filename, nullptr, nullptr, 19, "refl", "reflection map"},
  Field<bool>{"is fresnel refl. enabled", &M::is_fresnel_reflection_enabled, &M::set_fresnel_reflection_state, nullptr, nullptr, 4, "illum", "Fresnel reflection"},
  Field<double>{"refraction", &M::get_refraction, &M::set_refraction, &M::REFRACTION_MIN_, &M::REFRACTION_MAX_, 15, "Ni", "refraction"},
  Field<unsigned>{"backface", &M::get_backface, &M::set_backface, &M::BACKFACE_MIN_, nullptr, 8, nullptr, "back-face value"},
  Field<bool>{"is casting shadows", &M::is_casting_shadows, &M::set_cast_shadow_state, nullptr, nullptr, 5, nullptr, "shadow casting"},
  Field<bool>{"is receiving shadows", &M::is_receiving_shadows, &M::set_receive_shadow_state, nullptr, nullptr, 6, nullptr, "shadow receiving"},
  Field<unsigned>{"special material prop.", &M::get_special_material_id, &M::set_special_material_id, &M::MATERIAL_ID_MIN_, nullptr, 7, nullptr, "special material id"},
  color("diffuse color", &M::get_diffuse_color, &M::set_diffuse_color, &R::get_diffuse_color_rgba, &R::set_diffuse_color_rgba, 20, "Kd", "diffuse"),
  color("specular color", &M::get_specular_color, &M::set_specular_color, &R::get_specular_color_rgba, &R::set_specular_color_rgba, 21, "Ks", "specular"),
  color("ambient color", &M::get_ambient_color, &M::set_ambient_color, &R::get_ambient_color_rgba, &R::set_ambient_color_rgba, 22, "Ka", "ambient"),
  color("emissive color", &M::get_emissive_color, &M::set_emissive_color, &R::get_emissive_color_rgba, &R::set_emissive_color_rgba, 23, "Ke", "emissive"));
// clang-format on

inline constexpr std::size_t kCount = std::tuple_size_v<decltype(kFields)>;

namespace detail {

template <class F, std::size_t... I>
void for_each(F& f, std::index_sequence<I...>) {
  if constexpr (std::is_invocable_v<F&, decltype(std::get<0>(kFields)),
                                    std::integral_constant<std::size_t, 0>>)
    (f(std::get<I>(kFields), std::integral_constant<std::size_t, I>()), ...);
  else
    (f(std::get<I>(kFields)), ...);
}

}  // namespace detail

/// Calls `f(field)`, or `f(field, index)` with the index as a std::integral_constant, with
/// each field in the table's order.
template <class F>
void for_each(F&& f) {
  detail::for_each(f, std::make_index_sequence<kCount>());
}

/// The widths to which the dump pads its labels before ": ": the material's fields, and
/// the RGBA material's colours, one column narrower.
inline constexpr std::size_t kLabelWidth = 24;
inline constexpr std::size_t kColorLabelWidth = 23;

/// A label as the dump writes it: padded to its width, then ": ".
struct DumpLabel {
  char text[kLabelWidth + 3];
};

constexpr DumpLabel pad(const char* label, std::size_t width) {
  DumpLabel out{};
  std::size_t n = 0;
  for (; label[n] && n < width; ++n) out.text[n] = label[n];
  for (; n < width; ++n) out.text[n] = ' ';
  out.text[n] = ':';
  out.text[n + 1] = ' ';
  return out;
}

/// The dump label of field K at `Width`, made once by the compiler.
template <std::size_t K, std::size_t Width>
inline constexpr DumpLabel kDumpLabel = pad(std::get<K>(kFields).label, Width);

namespace detail {

template <std::size_t... I>
constexpr std::array<std::size_t, sizeof...(I)> comparison_order(std::index_sequence<I...>) {
  constexpr int place[] = {std::get<I>(kFields).compared...};
  std::array<std::size_t, sizeof...(I)> order{};
  for (std::size_t i = 0; i < sizeof...(I); ++i) order[static_cast<std::size_t>(place[i])] = i;
  return order;
}

template <std::size_t... I>
constexpr bool compared_once(std::index_sequence<I...>) {
  constexpr int place[] = {std::get<I>(kFields).compared...};
  for (std::size_t i = 0; i < sizeof...(I); ++i)
    for (std::size_t j = 0; j < sizeof...(I); ++j)
      if (place[i] < 0 || place[i] >= static_cast<int>(sizeof...(I)) ||
          (i != j && place[i] == place[j]))
        return false;
  return true;
}

}  // namespace detail

static_assert(detail::compared_once(std::make_index_sequence<kCount>()),
              "each field has one place in the comparison");

/// The fields in the order of the comparison: the K-th compared is field kCompared[K].
inline constexpr std::array<std::size_t, kCount> kCompared =
    detail::comparison_order(std::make_index_sequence<kCount>());

/// The number of lighting colours, the last fields and the last compared.
inline constexpr std::size_t kColors = 4;

namespace detail {

/// The comparison's groups: flags, identifiers and the mode, coefficients, texts, colours.
template <class T>
constexpr int group() {
  if constexpr (std::is_same_v<T, bool>) return 0;
  if constexpr (std::is_same_v<T, unsigned> || std::is_same_v<T, Mode>) return 1;
  if constexpr (std::is_same_v<T, double>) return 2;
  if constexpr (std::is_same_v<T, OvString>) return 3;
  return 4;
}

template <std::size_t... I>
constexpr bool compared_by_group(std::index_sequence<I...>) {
  constexpr int of[] = {group<typename std::tuple_element_t<I, decltype(kFields)>::Value>()...};
  for (std::size_t k = 0; k < sizeof...(I); ++k) {
    if ((of[k] == 4) != (k >= sizeof...(I) - kColors)) return false;
    if (k > 0 && of[kCompared[k]] < of[kCompared[k - 1]]) return false;
  }
  return true;
}

}  // namespace detail

static_assert(detail::compared_by_group(std::make_index_sequence<kCount>()),
              "flags, identifiers, coefficients, texts and then the colours, which come last");

// The rules that the readers of files share.

/// A file's light emission follows its emissive colour: on unless it is black.
inline bool emission_of(const OvGcRGBAMaterial& m) {
  const OvGcRGBAColor& e = m.get_emissive_color_rgba();
  return e.r() > 0 || e.g() > 0 || e.b() > 0;
}

/// A format's shininess scale: `top` in the format is SHININESS_MAX_ in the material.
struct ShininessScale {
  double top;
  double to_material(double value) const { return value * M::SHININESS_MAX_ / top; }
  double to_file(double shininess) const { return shininess * top / M::SHININESS_MAX_; }
};
/// A material file's and an OBJ file's Ns, from 0 to 1000.
inline constexpr ShininessScale kNs{1000.0};
/// A 3DS file's shininess percentage.
inline constexpr ShininessScale kPercent{100.0};
/// A Blender file's hardness, from 1 to 511.
inline constexpr ShininessScale kHardness{511.0};

}  // namespace ovgc::material

#endif
