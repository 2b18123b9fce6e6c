#ifndef OVGCPBRMATERIAL_H
#define OVGCPBRMATERIAL_H

// The physically based material of glTF 2.0 (metallic-roughness, with the material
// extensions), its conversions to and from the classic material, and a holder of a
// material of either model by value.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ovgcdefs.h"
#include "ovgcmaterial_i.h"
#include "ovgcrgbacolor_i.h"
#include "ovgcrgbamaterial_i.h"
#include "ovgcspace.h"

/// One texture that a physically based material uses, as glTF refers to it: the image,
/// the texture coordinate set, the sampler and KHR_texture_transform. An empty `uri` is no
/// texture.
struct OvGcTextureRef {
  /// The image as its file names it: a URI relative to the file, or "FILE#N" for the N-th
  /// image that the file holds itself (from 0).
  std::string uri;
  /// The image's media type where the file gives one ("image/png"), else empty.
  std::string mime_type;
  int tex_coord = 0;  ///< the texture coordinate set
  /// The normal textures' scale, the occlusion texture's strength; 1 for the others.
  double scale = 1.0;
  ///@{
  /// The sampler, as glTF's codes: 0 where the file sets none (the viewer chooses).
  int mag_filter = 0;
  int min_filter = 0;
  int wrap_s = 10497;  ///< REPEAT
  int wrap_t = 10497;
  ///@}
  bool has_transform = false;              ///< whether KHR_texture_transform is given
  double offset[2] = {0.0, 0.0};           ///< the transform's offset, in texture coordinates
  double rotation = 0.0;                   ///< radians, counter-clockwise
  double transform_scale[2] = {1.0, 1.0};  ///< the transform's scale
  int transform_tex_coord = -1;            ///< the transform's own set, or -1 for none

  /// No texture: no image named.
  bool empty() const { return uri.empty(); }
  ///@{
  /// Equal in every field, numbers exactly (a NaN is never equal).
  bool operator==(const OvGcTextureRef& o) const {
    return uri == o.uri && mime_type == o.mime_type && tex_coord == o.tex_coord &&
           scale == o.scale && mag_filter == o.mag_filter && min_filter == o.min_filter &&
           wrap_s == o.wrap_s && wrap_t == o.wrap_t && has_transform == o.has_transform &&
           offset[0] == o.offset[0] && offset[1] == o.offset[1] && rotation == o.rotation &&
           transform_scale[0] == o.transform_scale[0] &&
           transform_scale[1] == o.transform_scale[1] &&
           transform_tex_coord == o.transform_tex_coord;
  }
  bool operator!=(const OvGcTextureRef& o) const { return !(*this == o); }
  ///@}
};

/// A physically based material: glTF 2.0's metallic-roughness model and its Khronos
/// material extensions. Its numbers and textures are held in two tables, indexed by
/// OvGcPBRMaterial::Factor and OvGcPBRMaterial::Texture and described, with their glTF
/// names, defaults and ranges, by factor_info() and texture_info(): every reader and writer
/// of the library walks those tables. Colour factors are linear, as glTF defines them.
///
/// The fields of OvGcMaterial and the four lighting colours are the classic view of the
/// material, derived from the physically based fields by the default rule
/// (OvGc_pbr_rule(nullptr)) each time one of those changes; a setter of OvGcMaterial
/// changes only the view, until the next change derives it again. The virtual colour
/// setters change the physically based fields: the diffuse colour sets the base colour
/// (its alpha included), the emissive colour the emissive factor, the specular colour
/// KHR_materials_specular's colour; the model has no ambient colour, so the ambient setter
/// changes nothing.
class OVGC_API OvGcPBRMaterial : public OvGcMaterial {
  OV_DECLARE_TYPE(OvGcPBRMaterial)

 public:
  /// What glTF's alphaMode says.
  enum alpha_mode_type : std::int32_t { OPAQUE = 0, MASK, BLEND };

  /// The material extensions, each a bit of get_extensions(): an extension is written
  /// where its bit is on, with its fields as they stand, defaults included.
  enum Extension : std::uint32_t {
    EMISSIVE_STRENGTH,  ///< KHR_materials_emissive_strength
    IOR,                ///< KHR_materials_ior
    SPECULAR,           ///< KHR_materials_specular
    CLEARCOAT,          ///< KHR_materials_clearcoat
    SHEEN,              ///< KHR_materials_sheen
    TRANSMISSION,       ///< KHR_materials_transmission
    VOLUME,             ///< KHR_materials_volume
    IRIDESCENCE,        ///< KHR_materials_iridescence
    ANISOTROPY,         ///< KHR_materials_anisotropy
    DISPERSION,         ///< KHR_materials_dispersion
    UNLIT,              ///< KHR_materials_unlit
    EXTENSION_COUNT
  };

  /// The numbers: one a scalar, or the first of a colour's components (the components
  /// follow it, so BASE_COLOR + 3 is the base colour's alpha).
  enum Factor : std::uint32_t {
    BASE_COLOR = 0,             ///< baseColorFactor, RGBA
    METALLIC = 4,               ///< metallicFactor
    ROUGHNESS,                  ///< roughnessFactor
    EMISSIVE,                   ///< emissiveFactor, RGB
    ALPHA_CUTOFF = 9,           ///< alphaCutoff
    EMISSIVE_STRENGTH_FACTOR,   ///< emissiveStrength
    IOR_FACTOR,                 ///< ior
    SPECULAR_FACTOR,            ///< specularFactor
    SPECULAR_COLOR,             ///< specularColorFactor, RGB
    CLEARCOAT_FACTOR = 16,      ///< clearcoatFactor
    CLEARCOAT_ROUGHNESS,        ///< clearcoatRoughnessFactor
    SHEEN_COLOR,                ///< sheenColorFactor, RGB
    SHEEN_ROUGHNESS = 21,       ///< sheenRoughnessFactor
    TRANSMISSION_FACTOR,        ///< transmissionFactor
    THICKNESS,                  ///< thicknessFactor
    ATTENUATION_DISTANCE,       ///< attenuationDistance; infinite where not given
    ATTENUATION_COLOR,          ///< attenuationColor, RGB
    IRIDESCENCE_FACTOR = 28,    ///< iridescenceFactor
    IRIDESCENCE_IOR,            ///< iridescenceIor
    IRIDESCENCE_THICKNESS_MIN,  ///< iridescenceThicknessMinimum
    IRIDESCENCE_THICKNESS_MAX,  ///< iridescenceThicknessMaximum
    ANISOTROPY_STRENGTH,        ///< anisotropyStrength
    ANISOTROPY_ROTATION,        ///< anisotropyRotation, radians
    DISPERSION_FACTOR,          ///< dispersion
    FACTOR_COUNT                ///< the number of numbers, components counted
  };

  /// The textures. METALLIC_TEXTURE and ROUGHNESS_TEXTURE are the separate maps of a
  /// material file (map_Pm, map_Pr), which glTF has only as METALLIC_ROUGHNESS_TEXTURE.
  enum Texture : std::uint32_t {
    BASE_COLOR_TEXTURE,
    METALLIC_ROUGHNESS_TEXTURE,
    NORMAL_TEXTURE,
    OCCLUSION_TEXTURE,
    EMISSIVE_TEXTURE,
    SPECULAR_TEXTURE,
    SPECULAR_COLOR_TEXTURE,
    CLEARCOAT_TEXTURE,
    CLEARCOAT_ROUGHNESS_TEXTURE,
    CLEARCOAT_NORMAL_TEXTURE,
    SHEEN_COLOR_TEXTURE,
    SHEEN_ROUGHNESS_TEXTURE,
    TRANSMISSION_TEXTURE,
    THICKNESS_TEXTURE,
    IRIDESCENCE_TEXTURE,
    IRIDESCENCE_THICKNESS_TEXTURE,
    ANISOTROPY_TEXTURE,
    METALLIC_TEXTURE,
    ROUGHNESS_TEXTURE,
    TEXTURE_COUNT
  };

  /// What a number is: its names, where glTF puts it, its default and its range.
  struct FactorInfo {
    const char* name;    ///< the C++ and Python name, "metallic_factor"
    const char* gltf;    ///< its key in glTF, "metallicFactor"
    int extension;       ///< its Extension, or -1 for the core material
    bool in_pbr;         ///< in the core material's "pbrMetallicRoughness" object
    int components;      ///< 1, 3 or 4
    double fallback[4];  ///< glTF's default
    double min;          ///< the range the setter clamps into
    double max;          ///< (the same range's top)
  };
  /// What a texture is: its names, where glTF puts it and how its texels are encoded.
  struct TextureInfo {
    const char* name;   ///< "base_color_texture"
    const char* gltf;   ///< "baseColorTexture"; null for the material file's own maps
    int extension;      ///< its Extension, or -1 for the core material
    bool in_pbr;        ///< in the core material's "pbrMetallicRoughness" object
    bool srgb;          ///< colour texels, sRGB encoded; data (linear) otherwise
    const char* scale;  ///< the key of its scale ("scale", "strength"), or null
  };

  /// The factor that `f` starts or is a component of; FACTOR_COUNT and beyond give the last.
  static const FactorInfo& factor_info(std::uint32_t f);
  /// The texture `t`; TEXTURE_COUNT and beyond give the last.
  static const TextureInfo& texture_info(std::uint32_t t);
  /// The extension's name in glTF, "KHR_materials_clearcoat".
  static const char* extension_name(Extension e);
  /// The factor named `name` (its C++ or its glTF name), or FACTOR_COUNT.
  static Factor find_factor(const char* name);
  /// The first factor of each number in order, ending with FACTOR_COUNT.
  static const Factor* factors();

  /// Named "OvGcPBRMaterial_default", every field at glTF's default, no extension.
  OvGcPBRMaterial();
  /// Copies every field; the count starts at 0.
  OvGcPBRMaterial(const OvGcPBRMaterial& other);
  ~OvGcPBRMaterial() override;
  /// Takes every field, the physically based ones and the classic view.
  OvGcPBRMaterial& operator=(const OvGcPBRMaterial& other);

  OvDynObj* clone() const override;
  /// Above level 1: the class name, then each field that differs from its default (and
  /// every extension that is on) one step in; above level 2 also the OvGcMaterial part,
  /// one step in.
  void debug(OvJournal& journal, OvDebug level, bool flag, int indent) const override;

  const OvGcColor& get_diffuse_color() const override;
  const OvGcColor& get_specular_color() const override;
  const OvGcColor& get_ambient_color() const override;
  const OvGcColor& get_emissive_color() const override;
  void set_diffuse_color(const OvGcColor& color) override;
  void set_specular_color(const OvGcColor& color) override;
  void set_ambient_color(const OvGcColor& color) override;
  void set_emissive_color(const OvGcColor& color) override;
  /// With another physically based material: the name, the alpha mode, double-sidedness,
  /// the extensions and the textures equal, and each number within the tolerance as
  /// OvGcMaterial compares its coefficients. With a classic material: OvGcMaterial's
  /// comparison of the classic views.
  bool is_equal_to(const OvGcMaterial& other, double tolerance) const override;

  ///@{
  /// A number; a colour's component k is `get(BASE_COLOR + k)`. The setter clamps into
  /// the factor's range (a NaN is stored as given) and does not switch its extension on.
  double get(std::uint32_t f) const { return f < FACTOR_COUNT ? factors_[f] : 0.0; }
  void set(std::uint32_t f, double value);
  ///@}
  ///@{
  /// A texture; an empty reference where the material has none. The material keeps only
  /// the textures it has, so setting an empty one removes it.
  const OvGcTextureRef& texture(Texture t) const;
  void set_texture(Texture t, const OvGcTextureRef& texture);
  ///@}
  ///@{
  /// The extensions that are on, a bit each.
  std::uint32_t get_extensions() const { return extensions_; }
  bool has_extension(Extension e) const { return (extensions_ >> e) & 1u; }
  void set_extension(Extension e, bool on);
  ///@}
  ///@{
  /// glTF's alphaMode: with alphaCutoff and the base colour's alpha, it decides the classic
  /// view's transparency.
  alpha_mode_type get_alpha_mode() const { return alpha_mode_; }
  void set_alpha_mode(alpha_mode_type mode);
  ///@}
  ///@{
  /// glTF's doubleSided.
  bool is_double_sided() const { return double_sided_; }
  void set_double_sided(bool on);
  ///@}

 private:
  void derive_classic();

  /// A texture the material has.
  struct Slot {
    Texture texture;
    OvGcTextureRef ref;
  };

  double factors_[FACTOR_COUNT];
  std::vector<Slot> textures_;  ///< in the order of Texture
  std::uint32_t extensions_ = 0;
  alpha_mode_type alpha_mode_ = OPAQUE;
  bool double_sided_ = false;
  OvGcRGBAColor diffuse_color_;
  OvGcRGBAColor specular_color_;
  OvGcRGBAColor ambient_color_;
  OvGcRGBAColor emissive_color_;
};

/// A conversion between the classic and the physically based model, both ways, as an
/// established importer or exporter makes it. docs/assets.md gives each rule's formulas
/// and source.
struct OvGcPBRRule {
  const char* name;         ///< what `--rule` takes: "default", "blender", "three"
  const char* description;  ///< one line
  /// The classic view of `pbr`, written into `classic` (its name included).
  void (*to_classic)(const OvGcPBRMaterial& pbr, OvGcMaterial& classic);
  /// The physically based material that `classic` stands for, written into `pbr` (its
  /// name included; every other field first set to its default).
  void (*to_pbr)(const OvGcMaterial& classic, OvGcPBRMaterial& pbr);
};

/// The rule named `name`, the default rule for null or ""; null for an unknown name.
OVGC_API const OvGcPBRRule* OvGc_pbr_rule(const char* name);
/// Every rule, the default first, then null.
OVGC_API const OvGcPBRRule* const* OvGc_pbr_rules();

/// A material's colour as a colour value. The library's one rule for colour encodings:
/// a material's colours and factors are linear light on sRGB's primaries (SRGB_LINEAR),
/// as glTF defines its factors; hex and CSS text, and colour textures, are sRGB encoded.
/// So a material's hex is OvGc_to_space(OvGc_material_color(c), OvGcSpace::SRGB) written
/// out, and matches its picture.
OVGC_API OvGcColorValue OvGc_material_color(const OvGcColor& color);

/// A material of either model, held by value.
class OVGC_API OvGcAnyMaterial {
 public:
  /// A classic material of the defaults.
  OvGcAnyMaterial() = default;
  ///@{
  /// Holds a copy of `m`.
  OvGcAnyMaterial(const OvGcRGBAMaterial& m) : value_(m) {}
  OvGcAnyMaterial(const OvGcPBRMaterial& m) : value_(m) {}
  OvGcAnyMaterial(OvGcRGBAMaterial&& m) : value_(std::move(m)) {}
  OvGcAnyMaterial(OvGcPBRMaterial&& m) : value_(std::move(m)) {}
  ///@}

  ///@{
  /// The material, of whichever model.
  const OvGcMaterial& get() const;
  OvGcMaterial& get();
  ///@}
  ///@{
  /// The physically based material, or null for a classic one.
  const OvGcPBRMaterial* pbr() const { return std::get_if<OvGcPBRMaterial>(&value_); }
  OvGcPBRMaterial* pbr() { return std::get_if<OvGcPBRMaterial>(&value_); }
  ///@}
  ///@{
  /// The classic material, or null for a physically based one.
  const OvGcRGBAMaterial* classic() const { return std::get_if<OvGcRGBAMaterial>(&value_); }
  OvGcRGBAMaterial* classic() { return std::get_if<OvGcRGBAMaterial>(&value_); }
  ///@}
  /// The material as the physically based model has it: itself, or the classic material
  /// through `rule` (the default rule where null).
  OvGcPBRMaterial as_pbr(const OvGcPBRRule* rule = nullptr) const;
  /// The classic view as an RGBA material: itself, or the physically based material
  /// through `rule` (the default rule where null).
  OvGcRGBAMaterial as_classic(const OvGcPBRRule* rule = nullptr) const;

 private:
  std::variant<OvGcRGBAMaterial, OvGcPBRMaterial> value_;
};

#endif
