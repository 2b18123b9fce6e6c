/*
 * Holds a physically based material as a flat array of factors, a sorted list of texture slots and
 * a bit mask of extensions, and derives the classic material's fields from them. Constant tables
 * give the names, defaults and ranges, and an index built by the compiler maps between factors and
 * table rows; the constructor, set, debug and differences rely on it. Setters whose data the
 * classic view may depend on store it and then call derive_classic, which rewrites the base class
 * fields and the four colours kept here. The classic colour setters work the other way, turning a
 * colour into factors through set.
 */
#include "ovgcpbrmaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ovgcmaterialfields.h"
#include "ovgcpbrfields.h"
#include "ovgcutil.h"

OV_DEFINE_TYPE(OvGcPBRMaterial, OvGcMaterial)

using P = OvGcPBRMaterial;

namespace {

// Stands for a missing limit in the range columns, and is itself the default of
// attenuation_distance.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Marks a row that belongs to no extension; extensions count from 0, so -1 matches none of them.
constexpr int kCore = -1;

// clang-format off
/// Every number, in the order of the factors: one row a scalar or a colour.
constexpr P::FactorInfo kFactorRows[] = {
  {"base_color_factor", "baseColorFactor", kCore, true, 4, {1, 1, 1, 1}, 0, 1},
  {"metallic_factor", "metallicFactor", kCore, true, 1, {1}, 0, 1},
  {"roughness_factor", "roughnessFactor", kCore, true, 1, {1}, 0, 1},
  {"emissive_factor", "emissiveFactor", kCore, false, 3, {0, 0, 0}, 0, 1},
  {"alpha_cutoff", "alphaCutoff", kCore, false, 1, {0.5}, 0, kInf},
  {"emissive_strength", "emissiveStrength", P::EMISSIVE_STRENGTH, false, 1, {1}, 0, kInf},
  {"ior", "ior", P::IOR, false, 1, {1.5}, 0, kInf},
  {"specular_factor", "specularFactor", P::SPECULAR, false, 1, {1}, 0, 1},
  {"specular_color_factor", "specularColorFactor", P::SPECULAR, false, 3, {1, 1, 1}, 0, kInf},
  {"clearcoat_factor", "clearcoatFactor", P::CLEARCOAT, false, 1, {0}, 0, 1},
  {"clearcoat_roughness_factor", "clearcoatRoughnessFactor", P::CLEARCOAT, false, 1, {0}, 0, 1},
  {"sheen_color_factor", "sheenColorFactor", P::SHEEN, false, 3, {0, 0, 0}, 0, 1},
  {"sheen_roughness_factor", "sheenRoughnessFactor", P::SHEEN, false, 1, {0}, 0, 1},
  {"transmission_factor", "transmissionFactor", P::TRANSMISSION, false, 1, {0}, 0, 1},
  {"thickness_factor", "thicknessFactor", P::VOLUME, false, 1, {0}, 0, kInf},
  {"attenuation_distance", "attenuationDistance", P::VOLUME, false, 1, {kInf}, 0, kInf},
  {"attenuation_color", "attenuationColor", P::VOLUME, false, 3, {1, 1, 1}, 0, 1},
  {"iridescence_factor", "iridescenceFactor", P::IRIDESCENCE, false, 1, {0}, 0, 1},
  {"iridescence_ior", "iridescenceIor", P::IRIDESCENCE, false, 1, {1.3}, 1, kInf},
  {"iridescence_thickness_minimum", "iridescenceThicknessMinimum", P::IRIDESCENCE, false, 1, {100}, 0, kInf},
  {"iridescence_thickness_maximum", "iridescenceThicknessMaximum", P::IRIDESCENCE, false, 1, {400}, 0, kInf},
  {"anisotropy_strength", "anisotropyStrength", P::ANISOTROPY, false, 1, {0}, 0, 1},
  {"anisotropy_rotation", "anisotropyRotation", P::ANISOTROPY, false, 1, {0}, -kInf, kInf},
  {"dispersion", "dispersion", P::DISPERSION, false, 1, {0}, 0, kInf},
};

/// Every texture, in the order of the textures.
constexpr P::TextureInfo kTextureRows[] = {
  {"base_color_texture", "baseColorTexture", kCore, true, true, nullptr},
  {"metallic_roughness_texture", "metallicRoughnessTexture", kCore, true, false, nullptr},
  {"normal_texture", "normalTexture", kCore, false, false, "scale"},
  {"occlusion_texture", "occlusionTexture", kCore, false, false, "strength"},
  {"emissive_texture", "emissiveTexture", kCore, false, true, nullptr},
  {"specular_texture", "specularTexture", P::SPECULAR, false, false, nullptr},
  {"specular_color_texture", "specularColorTexture", P::SPECULAR, false, true, nullptr},
  {"clearcoat_texture", "clearcoatTexture", P::CLEARCOAT, false, false, nullptr},
  {"clearcoat_roughness_texture", "clearcoatRoughnessTexture", P::CLEARCOAT, false, false, nullptr},
  {"clearcoat_normal_texture", "clearcoatNormalTexture", P::CLEARCOAT, false, false, "scale"},
  {"sheen_color_texture", "sheenColorTexture", P::SHEEN, false, true, nullptr},
  {"sheen_roughness_texture", "sheenRoughnessTexture", P::SHEEN, false, false, nullptr},
  {"transmission_texture", "transmissionTexture", P::TRANSMISSION, false, false, nullptr},
  {"thickness_texture", "thicknessTexture", P::VOLUME, false, false, nullptr},
  {"iridescence_texture", "iridescenceTexture", P::IRIDESCENCE, false, false, nullptr},
  {"iridescence_thickness_texture", "iridescenceThicknessTexture", P::IRIDESCENCE, false, false, nullptr},
  {"anisotropy_texture", "anisotropyTexture", P::ANISOTROPY, false, false, nullptr},
  {"metallic_texture", nullptr, kCore, false, false, nullptr},
  {"roughness_texture", nullptr, kCore, false, false, nullptr},
};

// Indexed by the Extension enumerators, so a new name goes at the position of its enumerator; the
// assertion below checks the count, not the order.
constexpr const char* kExtensionNames[] = {
  "KHR_materials_emissive_strength", "KHR_materials_ior", "KHR_materials_specular",
  "KHR_materials_clearcoat", "KHR_materials_sheen", "KHR_materials_transmission",
  "KHR_materials_volume", "KHR_materials_iridescence", "KHR_materials_anisotropy",
  "KHR_materials_dispersion", "KHR_materials_unlit",
};
// clang-format on

constexpr std::size_t kRows = sizeof(kFactorRows) / sizeof(kFactorRows[0]);

// texture_info and debug index the rows directly by enumerator, so a texture added to the
// enumeration needs its row at the same position.
static_assert(sizeof(kTextureRows) / sizeof(kTextureRows[0]) == P::TEXTURE_COUNT,
              "a row for each texture");
static_assert(sizeof(kExtensionNames) / sizeof(kExtensionNames[0]) == P::EXTENSION_COUNT,
              "a name for each extension");

/// The first factor of each row, and the row of each factor, made once by the compiler.
struct FactorIndex {
  // One entry more than there are rows: the last is FACTOR_COUNT, so row r covers the factors from
  // first[r] up to, not including, first[r + 1].
  P::Factor first[kRows + 1];
  unsigned char row[P::FACTOR_COUNT];
};

// Numbers the components of all rows in one run. base_color_factor takes factors 0 to 3,
// metallic_factor 4, roughness_factor 5 and emissive_factor 6 to 8, so alpha_cutoff starts at 9.
constexpr FactorIndex make_index() {
  FactorIndex index{};
  std::uint32_t f = 0;
  for (std::size_t r = 0; r < kRows; ++r) {
    index.first[r] = static_cast<P::Factor>(f);
    for (int k = 0; k < kFactorRows[r].components; ++k)
      index.row[f++] = static_cast<unsigned char>(r);
  }
  index.first[kRows] = P::FACTOR_COUNT;
  return index;
}

// Being constexpr, this does not compile if the rows have more components than FACTOR_COUNT, as
// the write past the end of `row` is no constant expression. Too few are caught by rows_fit.
constexpr FactorIndex kIndex = make_index();

// Ties the running numbers to the enumerators: the components must add up to FACTOR_COUNT, and
// each factor named here must be the first of its row. Widening a row without new enumerators
// shifts all later starts and fails the build. Neighbouring rows of equal width must be kept in
// enumerator order by hand.
constexpr bool rows_fit() {
  std::uint32_t f = 0;
  for (std::size_t r = 0; r < kRows; ++r)
    f += static_cast<std::uint32_t>(kFactorRows[r].components);
  return f == P::FACTOR_COUNT &&
         kIndex.first[kIndex.row[P::DISPERSION_FACTOR]] == P::DISPERSION_FACTOR &&
         kIndex.first[kIndex.row[P::ANISOTROPY_ROTATION]] == P::ANISOTROPY_ROTATION &&
         kIndex.first[kIndex.row[P::ATTENUATION_COLOR]] == P::ATTENUATION_COLOR &&
         kIndex.first[kIndex.row[P::SHEEN_ROUGHNESS]] == P::SHEEN_ROUGHNESS &&
         kIndex.first[kIndex.row[P::CLEARCOAT_FACTOR]] == P::CLEARCOAT_FACTOR &&
         kIndex.first[kIndex.row[P::ALPHA_CUTOFF]] == P::ALPHA_CUTOFF;
}
static_assert(rows_fit(), "the rows of the factors start where the enumerators say");

// The exact comparison comes first for infinite values: infinity minus infinity is NaN, which no
// tolerance accepts, and attenuation_distance is infinite by default.
bool same_number(double a, double b, double tolerance) {
  return a == b || ovgc::within(a, b, tolerance);
}

}  // namespace

// All components of a colour share one row. A number out of range gets the last row, dispersion,
// so the reference is valid for every argument.
const P::FactorInfo& P::factor_info(std::uint32_t f) {
  return kFactorRows[f < FACTOR_COUNT ? kIndex.row[f] : kRows - 1];
}

const P::TextureInfo& P::texture_info(std::uint32_t t) {
  return kTextureRows[t < TEXTURE_COUNT ? t : TEXTURE_COUNT - 1];
}

const char* P::extension_name(Extension e) { return e < EXTENSION_COUNT ? kExtensionNames[e] : ""; }

// Accepts either spelling, so "base_color_factor" and "baseColorFactor" both give factor 0, the
// first component of the colour. FACTOR_COUNT means a null or unknown name, and has to be ruled
// out before it is used as an index.
P::Factor P::find_factor(const char* name) {
  if (!name) return FACTOR_COUNT;
  for (std::size_t r = 0; r < kRows; ++r)
    if (std::strcmp(name, kFactorRows[r].name) == 0 || std::strcmp(name, kFactorRows[r].gltf) == 0)
      return kIndex.first[r];
  return FACTOR_COUNT;
}

const P::Factor* P::factors() { return kIndex.first; }

OvGcPBRMaterial::OvGcPBRMaterial() {
  set_name("OvGcPBRMaterial_default");
  // Writes the defaults straight into the array: set would derive the classic view after each one,
  // from factors not yet filled in. One derivation at the end is enough.
  for (std::size_t r = 0; r < kRows; ++r)
    for (int k = 0; k < kFactorRows[r].components; ++k)
      factors_[kIndex.first[r] + static_cast<std::uint32_t>(k)] = kFactorRows[r].fallback[k];
  derive_classic();
}

OvGcPBRMaterial::OvGcPBRMaterial(const OvGcPBRMaterial& other) = default;
OvGcPBRMaterial::~OvGcPBRMaterial() = default;

OvGcPBRMaterial& OvGcPBRMaterial::operator=(const OvGcPBRMaterial& other) {
  if (&other == this) return *this;
  // The classic view first, through the base class, then the fields it derives from.
  OvGcMaterial::operator=(other);
  // These copies follow the base assignment so that they have the last word on the fields of this
  // class. The derived colours are copied too, so nothing needs deriving again.
  std::copy(std::begin(other.factors_), std::end(other.factors_), std::begin(factors_));
  textures_ = other.textures_;
  extensions_ = other.extensions_;
  alpha_mode_ = other.alpha_mode_;
  double_sided_ = other.double_sided_;
  diffuse_color_ = other.diffuse_color_;
  specular_color_ = other.specular_color_;
  ambient_color_ = other.ambient_color_;
  emissive_color_ = other.emissive_color_;
  return *this;
}

OvDynObj* OvGcPBRMaterial::clone() const { return ovgc::make<OvGcPBRMaterial>(*this); }

void OvGcPBRMaterial::debug(OvJournal& journal, OvDebug level, bool flag, int indent) const {
  const int inner = Ov_DebugIndentNext(indent);
  if (level > 1) {
    Ov_DebugLine(journal, indent, class_name_);
    Ov_DebugLine(journal, inner, "alpha mode: ", static_cast<int>(alpha_mode_));
    Ov_DebugLine(journal, inner, "double sided: ", static_cast<int>(double_sided_));
    for (std::uint32_t e = 0; e < EXTENSION_COUNT; ++e)
      if (has_extension(static_cast<Extension>(e)))
        Ov_DebugLine(journal, inner, "extension: ", kExtensionNames[e]);
    for (std::size_t r = 0; r < kRows; ++r) {
      const FactorInfo& row = kFactorRows[r];
      const double* v = &factors_[kIndex.first[r]];
      bool fallback = true;
      // A row is printed only when at least one component differs from its default; a colour is
      // then printed whole.
      for (int k = 0; k < row.components; ++k) fallback = fallback && v[k] == row.fallback[k];
      if (fallback) continue;
      Ov_DebugIndentation(journal, inner);
      journal << row.name << ":";
      for (int k = 0; k < row.components; ++k) journal << " " << v[k];
      journal << ovEndExpr;
    }
    for (const Slot& slot : textures_)
      Ov_DebugLine(journal, inner, kTextureRows[slot.texture].name, ": ", slot.ref.uri.c_str());
  }
  if (level > 2) OvGcMaterial::debug(journal, level, flag, inner);
}

// The four getters return what derive_classic last computed, not what a setter was given, and the
// referenced colour changes with the next derivation.
const OvGcColor& OvGcPBRMaterial::get_diffuse_color() const { return diffuse_color_; }
const OvGcColor& OvGcPBRMaterial::get_specular_color() const { return specular_color_; }
const OvGcColor& OvGcPBRMaterial::get_ambient_color() const { return ambient_color_; }
const OvGcColor& OvGcPBRMaterial::get_emissive_color() const { return emissive_color_; }

void OvGcPBRMaterial::set_diffuse_color(const OvGcColor& color) {
  double c[4];
  // All components, with alpha in c[3], are read before the first set, because `color` may be this
  // material's own diffuse_color_, which set rewrites through derive_classic.
  ovgc::pbr::components(color, c, c[3]);
  for (std::uint32_t k = 0; k < 4; ++k) set(BASE_COLOR + k, c[k]);
}

void OvGcPBRMaterial::set_specular_color(const OvGcColor& color) {
  double c[4];
  ovgc::pbr::components(color, c, c[3]);
  for (std::uint32_t k = 0; k < 3; ++k) set(SPECULAR_COLOR + k, c[k]);
  // The specular colour factor belongs to this extension, so it is switched on with it. The alpha
  // of the colour is dropped.
  set_extension(SPECULAR, true);
}

// Does nothing, as there is no ambient factor to store; ambient_color_ comes from derive_classic
// alone.
void OvGcPBRMaterial::set_ambient_color(const OvGcColor&) {}

void OvGcPBRMaterial::set_emissive_color(const OvGcColor& color) {
  double c[4];
  ovgc::pbr::components(color, c, c[3]);
  // set clamps each component to 0..1 here; emissive_strength is left as it is.
  for (std::uint32_t k = 0; k < 3; ++k) set(EMISSIVE + k, c[k]);
}

// Against a material of another class only the classic view can be compared, which the base class
// does. Otherwise the callback returns false, so the comparison ends at the first difference.
bool OvGcPBRMaterial::is_equal_to(const OvGcMaterial& other, double tolerance) const {
  const OvGcPBRMaterial* pbr = cast(&other);
  if (!pbr) return OvGcMaterial::is_equal_to(other, tolerance);
  return ovgc::pbr::differences(*this, *pbr, tolerance, [](const char*) { return false; });
}

void OvGcPBRMaterial::set(std::uint32_t f, double value) {
  if (f >= FACTOR_COUNT) return;
  const FactorInfo& row = factor_info(f);
  // A value outside the row's range is clamped, not refused: 1.5 for metallic_factor is stored as
  // 1.
  factors_[f] = ovgc::clamp(value, row.min, row.max);
  derive_classic();
}

// An absent texture gives a shared empty reference, so callers need no null test. A reference to a
// present one points into its slot and does not outlive the slot's removal by set_texture.
const OvGcTextureRef& OvGcPBRMaterial::texture(Texture t) const {
  static const OvGcTextureRef none;
  for (const Slot& slot : textures_)
    if (slot.texture == t) return slot.ref;
  return none;
}

void OvGcPBRMaterial::set_texture(Texture t, const OvGcTextureRef& texture) {
  if (t >= TEXTURE_COUNT) return;
  // Slots are kept in ascending order, at most one for each texture and none empty. The first slot
  // not below t is therefore either its own or the place to insert: with slots 0 and 4, texture 2
  // stops at 4 and goes in before it.
  auto at = std::find_if(textures_.begin(), textures_.end(),
                         [&](const Slot& slot) { return slot.texture >= t; });
  if (at != textures_.end() && at->texture == t) {
    if (texture.empty())
      textures_.erase(at);
    else
      at->ref = texture;
  } else if (!texture.empty()) {
    textures_.insert(at, Slot{t, texture});
  }
  derive_classic();
}

void OvGcPBRMaterial::set_extension(Extension e, bool on) {
  if (e >= EXTENSION_COUNT) return;
  // Extension e is bit e of the mask. Switching it off leaves its factors and textures stored, so
  // they are there again when it is switched back on.
  extensions_ = on ? extensions_ | (1u << e) : extensions_ & ~(1u << e);
  derive_classic();
}

void OvGcPBRMaterial::set_alpha_mode(alpha_mode_type mode) {
  alpha_mode_ = mode;
  derive_classic();
}

// ClassicView has no field for sidedness, so nothing is derived here.
void OvGcPBRMaterial::set_double_sided(bool on) { double_sided_ = on; }

void OvGcPBRMaterial::derive_classic() {
  ovgc::pbr::ClassicView view;
  ovgc::pbr::default_view(*this, view);
  ovgc::pbr::apply_fields(view, *this);
  // The colours are written to the members directly: set_diffuse_color and its like would change
  // the factors and call derive_classic again without end. Alpha stays 1, since the view carries
  // transparency as a number of its own.
  diffuse_color_.set_rgba(view.diffuse[0], view.diffuse[1], view.diffuse[2], 1.0);
  specular_color_.set_rgba(view.specular[0], view.specular[1], view.specular[2], 1.0);
  ambient_color_.set_rgba(view.ambient[0], view.ambient[1], view.ambient[2], 1.0);
  emissive_color_.set_rgba(view.emissive[0], view.emissive[1], view.emissive[2], 1.0);
}

bool ovgc::pbr::differences(const OvGcPBRMaterial& a, const OvGcPBRMaterial& b, double tolerance,
                            const std::function<bool(const char* label)>& differs) {
  bool equal = true;
  // Returns whether to go on, not whether the values match: after a difference `equal` stays false
  // even if the callback asks for more.
  const auto check = [&](bool same, const char* label) {
    if (same) return true;
    equal = false;
    return differs(label);
  };
  if (!check(a.get_name() == b.get_name(), "name")) return false;
  if (!check(a.get_alpha_mode() == b.get_alpha_mode(), "alpha_mode")) return false;
  if (!check(a.is_double_sided() == b.is_double_sided(), "double_sided")) return false;
  for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e) {
    const auto x = static_cast<P::Extension>(e);
    if (!check(a.has_extension(x) == b.has_extension(x), kExtensionNames[e])) return false;
  }
  for (std::size_t r = 0; r < kRows; ++r) {
    // A colour counts as one field, so it is reported once however many of its components differ.
    bool same = true;
    for (int k = 0; k < kFactorRows[r].components; ++k) {
      const std::uint32_t f = kIndex.first[r] + static_cast<std::uint32_t>(k);
      same = same && same_number(a.get(f), b.get(f), tolerance);
    }
    if (!check(same, kFactorRows[r].name)) return false;
  }
  for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t) {
    const auto x = static_cast<P::Texture>(t);
    // A texture absent from both materials compares the shared empty reference with itself.
    if (!check(a.texture(x) == b.texture(x), kTextureRows[t].name)) return false;
  }
  return equal;
}
