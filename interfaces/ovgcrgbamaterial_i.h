#ifndef OVGCRGBAMATERIAL_I_H
#define OVGCRGBAMATERIAL_I_H

#include "ovgcmaterial_i.h"
#include "ovgcrgbacolor_i.h"

/// A material that holds its four lighting colours by value as RGBA colours. A colour of
/// another model handed to a virtual colour setter is converted into RGBA and stored with
/// the converted colour's name and components; when that conversion yields nothing
/// (memory), the check fails and the stored colour stays as it was. Every getter of a
/// colour refers to the stored colour itself, valid as long as the material lives.
/// Comparison and the equality operators are those of OvGcMaterial.
class OVGC_API OvGcRGBAMaterial : public OvGcMaterial {
  OV_DECLARE_TYPE(OvGcRGBAMaterial)

 public:
  /// The defaults of OvGcMaterial with opaque green diffuse, opaque white specular and
  /// opaque black ambient and emissive colours, all unnamed.
  OvGcRGBAMaterial();
  /// Copies every field, colours included; the count starts at 0.
  OvGcRGBAMaterial(const OvGcRGBAMaterial& other);
  /// The colours are copied unchanged, names included; the other arguments are taken as by
  /// the full constructor of OvGcMaterial.
  OvGcRGBAMaterial(const OvString& name, const OvGcRGBAColor& diffuse,
                   const OvGcRGBAColor& specular, const OvGcRGBAColor& ambient,
                   const OvGcRGBAColor& emissive, double shininess, double transparency,
                   const OvString& texture_filename, texture_mode_type texture_mode,
                   const OvString& bumpmap_filename, double bump_intensity, double bump_softness,
                   double reflection, const OvString& reflectionmap_filename, double refraction,
                   unsigned int backface, unsigned int special_material_id);
  ~OvGcRGBAMaterial() override;

  /// The assignment of OvGcMaterial, which also takes a material of another class.
  OvGcRGBAMaterial& operator=(const OvGcRGBAMaterial& other);
  using OvGcMaterial::operator=;

  OvDynObj* clone() const override;
  /// Above level 1: the class name, then each colour's label one step in with the colour's
  /// own dump two steps in; above level 2 also the OvGcMaterial part, one step in.
  void debug(OvJournal& journal, OvDebug level, bool flag, int indent) const override;

  const OvGcColor& get_diffuse_color() const override;
  const OvGcColor& get_specular_color() const override;
  const OvGcColor& get_ambient_color() const override;
  const OvGcColor& get_emissive_color() const override;
  void set_diffuse_color(const OvGcColor& color) override;
  void set_specular_color(const OvGcColor& color) override;
  void set_ambient_color(const OvGcColor& color) override;
  void set_emissive_color(const OvGcColor& color) override;

  ///@{
  /// The stored colours themselves; a setter copies the colour unchanged, name and model
  /// included.
  OvGcRGBAColor& get_diffuse_color_rgba() { return diffuse_color_; }
  const OvGcRGBAColor& get_diffuse_color_rgba() const { return diffuse_color_; }
  void set_diffuse_color_rgba(const OvGcRGBAColor& color) { diffuse_color_ = color; }
  OvGcRGBAColor& get_specular_color_rgba() { return specular_color_; }
  const OvGcRGBAColor& get_specular_color_rgba() const { return specular_color_; }
  void set_specular_color_rgba(const OvGcRGBAColor& color) { specular_color_ = color; }
  OvGcRGBAColor& get_ambient_color_rgba() { return ambient_color_; }
  const OvGcRGBAColor& get_ambient_color_rgba() const { return ambient_color_; }
  void set_ambient_color_rgba(const OvGcRGBAColor& color) { ambient_color_ = color; }
  OvGcRGBAColor& get_emissive_color_rgba() { return emissive_color_; }
  const OvGcRGBAColor& get_emissive_color_rgba() const { return emissive_color_; }
  void set_emissive_color_rgba(const OvGcRGBAColor& color) { emissive_color_ = color; }
  ///@}

 private:
  OvGcRGBAColor diffuse_color_;
  OvGcRGBAColor specular_color_;
  OvGcRGBAColor ambient_color_;
  OvGcRGBAColor emissive_color_;
};

#endif
