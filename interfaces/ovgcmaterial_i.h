#ifndef OVGCMATERIAL_I_H
#define OVGCMATERIAL_I_H

#include <cstdint>

#include <ovobject.h>

#include "ovgccolor_i.h"
#include "ovgcdefs.h"

/// A surface material: everything but its lighting colours, which a concrete material
/// holds and hands out through the virtual colour operations. Every setter, grouped
/// setter and the full constructor clamp each number into the range of the class
/// constants (a NaN passes unchanged; the back-face value and the special material
/// identifier have a lower bound only); copies and assignments take fields over
/// unchanged. Enable flags and file names are independent: neither checks the other.
/// Where a text (the name, a file name) is copied into an existing material or string and
/// memory for it runs out, the check fails and that text stays as it was.
class OVGC_API OvGcMaterial : public OvObject {
  OV_DECLARE_TYPE(OvGcMaterial)

 public:
  /// Stored, copied, compared and dumped, never interpreted.
  enum texture_mode_type : std::int32_t { MODULATE = 0, DECAL, BLEND, REPLACE };

  ///@{
  /// The ranges into which the setters clamp; the identifier and the back-face value have a
  /// lower bound only.
  static const double SHININESS_MIN_;
  static const double SHININESS_MAX_;
  static const double TRANSPARENCY_MIN_;
  static const double TRANSPARENCY_MAX_;
  static const double BUMP_INTENSITY_MIN_;
  static const double BUMP_INTENSITY_MAX_;
  static const double BUMP_SOFTNESS_MIN_;
  static const double BUMP_SOFTNESS_MAX_;
  static const double REFLECTION_MIN_;
  static const double REFLECTION_MAX_;
  static const double REFRACTION_MIN_;
  static const double REFRACTION_MAX_;
  static const unsigned int MATERIAL_ID_MIN_;
  static const unsigned int BACKFACE_MIN_;
  ///@}

  /// Named "OvGcMaterial_default": shininess 20, bump softness 0.1, refraction 1,
  /// back-face value and special material identifier 1, casting and receiving shadows;
  /// every other number 0, flag off and file name empty.
  OvGcMaterial();
  /// Copies every field, colours included; the count starts at 0.
  OvGcMaterial(const OvGcMaterial& other);
  /// Maps, Fresnel reflection and light emission off, shadows on: a file name given here
  /// does not switch its map on.
  OvGcMaterial(const OvString& name, double shininess, double transparency,
               const OvString& texture_filename, texture_mode_type texture_mode,
               const OvString& bumpmap_filename, double bump_intensity, double bump_softness,
               double reflection, const OvString& reflectionmap_filename, double refraction,
               unsigned int backface, unsigned int special_material_id);
  ~OvGcMaterial() override;

  OvDynObj* clone() const override = 0;
  /// Above level 1: "OvGcMaterial", whatever the concrete class, then the twenty fields one
  /// step further in; above level 2 also the OvObject part, one step in.
  void debug(OvJournal& journal, OvDebug level, bool flag, int indent) const override;

  ///@{
  /// The lighting colours, as the concrete material holds them.
  virtual const OvGcColor& get_diffuse_color() const = 0;
  virtual const OvGcColor& get_specular_color() const = 0;
  virtual const OvGcColor& get_ambient_color() const = 0;
  virtual const OvGcColor& get_emissive_color() const = 0;
  ///@}
  ///@{
  /// Each takes a colour of any model; the concrete material decides how it is stored.
  virtual void set_diffuse_color(const OvGcColor& color) = 0;
  virtual void set_specular_color(const OvGcColor& color) = 0;
  virtual void set_ambient_color(const OvGcColor& color) = 0;
  virtual void set_emissive_color(const OvGcColor& color) = 0;
  ///@}
  /// True when, in this order: the flags, identifiers and texture mode are equal; each
  /// coefficient differs by strictly less than the tolerance (a NaN fails); the name and
  /// the file names are equal, also of maps that are off; each colour equals the other's
  /// by its own is_equal_to, which finds a colour equal to itself. The classes are not
  /// compared; the coefficients have no shortcut for the object itself, so a tolerance of
  /// 0 or below gives false.
  virtual bool is_equal_to(const OvGcMaterial& other, double tolerance) const;

  /// Takes the other material's colours through the colour operations, then its name and
  /// every further field. Self-assignment changes nothing.
  OvGcMaterial& operator=(const OvGcMaterial& other);
  ///@{
  /// is_equal_to with OVGC_DEFAULT_TOLERANCE.
  bool operator==(const OvGcMaterial& other) const {
    return is_equal_to(other, OVGC_DEFAULT_TOLERANCE);
  }
  bool operator!=(const OvGcMaterial& other) const {
    return !is_equal_to(other, OVGC_DEFAULT_TOLERANCE);
  }
  ///@}

  ///@{
  /// The name, part of the material's value.
  OvString& get_name() { return name_; }
  const OvString& get_name() const { return name_; }
  ///@}
  ///@{
  /// The fields as stored: numbers clamped by the setters, or NaN; flags and file names as
  /// set, independently of each other.
  bool is_emitting_light() const { return emitting_light_; }
  double get_shininess() const { return shininess_; }
  double get_transparency() const { return transparency_; }
  bool is_texture_enabled() const { return texture_enabled_; }
  OvString& get_texture_filename() { return texture_filename_; }
  const OvString& get_texture_filename() const { return texture_filename_; }
  texture_mode_type get_texture_mode() const { return texture_mode_; }
  bool is_bumpmap_enabled() const { return bumpmap_enabled_; }
  OvString& get_bumpmap_filename() { return bumpmap_filename_; }
  const OvString& get_bumpmap_filename() const { return bumpmap_filename_; }
  double get_bump_intensity() const { return bump_intensity_; }
  double get_bump_softness() const { return bump_softness_; }
  double get_reflection() const { return reflection_; }
  bool is_reflectionmap_enabled() const { return reflectionmap_enabled_; }
  OvString& get_reflectionmap_filename() { return reflectionmap_filename_; }
  const OvString& get_reflectionmap_filename() const { return reflectionmap_filename_; }
  bool is_fresnel_reflection_enabled() const { return fresnel_reflection_enabled_; }
  double get_refraction() const { return refraction_; }
  unsigned int get_backface() const { return backface_; }
  bool is_casting_shadows() const { return casting_shadows_; }
  bool is_receiving_shadows() const { return receiving_shadows_; }
  unsigned int get_special_material_id() const { return special_material_id_; }
  ///@}

  ///@{
  /// A null text gives the empty text.
  void set_name(const char* const name);
  void set_name(const OvString& name);
  ///@}
  ///@{
  /// Numbers are clamped into the ranges of the class constants and a NaN is stored as given;
  /// a file name does not switch its map on, nor a flag need a file name. A null text gives the
  /// empty text.
  void set_emitting_light_state(bool on);
  void set_shininess(double shininess);
  void set_transparency(double transparency);
  void set_texture_state(bool on);
  void set_texture_filename(const char* const filename);
  void set_texture_filename(const OvString& filename);
  void set_texture_mode(texture_mode_type mode);
  void set_bumpmap_state(bool on);
  void set_bumpmap_filename(const char* const filename);
  void set_bumpmap_filename(const OvString& filename);
  void set_bump_intensity(double intensity);
  void set_bump_softness(double softness);
  void set_reflection(double reflection);
  void set_reflectionmap_state(bool on);
  void set_reflectionmap_filename(const char* const filename);
  void set_reflectionmap_filename(const OvString& filename);
  void set_fresnel_reflection_state(bool on);
  void set_refraction(double refraction);
  ///@}
  /// 0 becomes BACKFACE_MIN_; there is no upper bound.
  void set_backface(unsigned int backface);
  ///@{
  /// Whether the surface casts and receives shadows.
  void set_cast_shadow_state(bool on);
  void set_receive_shadow_state(bool on);
  ///@}
  /// 0 becomes MATERIAL_ID_MIN_; there is no upper bound.
  void set_special_material_id(unsigned int id);

  ///@{
  /// The texture map's flag, file name and mode at once; the setter clamps as the single
  /// setters do.
  void get_texture_properties(bool& enabled, OvString& filename, texture_mode_type& mode) const;
  void set_texture_properties(bool enabled, const OvString& filename, texture_mode_type mode);
  ///@}
  ///@{
  /// The bump map's flag, file name, intensity and softness at once; the setter clamps as the
  /// single setters do.
  void get_bumpmap_properties(bool& enabled, OvString& filename, double& intensity,
                              double& softness) const;
  void set_bumpmap_properties(bool enabled, const OvString& filename, double intensity,
                              double softness);
  ///@}
  ///@{
  /// Unlike the other pairs, the coefficient comes first and the map flag second.
  void get_reflection_properties(double& reflection, bool& map_enabled, OvString& map_filename,
                                 bool& fresnel_enabled) const;
  void set_reflection_properties(double reflection, bool map_enabled, const OvString& map_filename,
                                 bool fresnel_enabled);
  ///@}

 private:
  OvString name_;
  bool emitting_light_ = false;
  double shininess_ = 20.0;
  double transparency_ = TRANSPARENCY_MIN_;
  bool texture_enabled_ = false;
  OvString texture_filename_;
  texture_mode_type texture_mode_ = MODULATE;
  bool bumpmap_enabled_ = false;
  OvString bumpmap_filename_;
  double bump_intensity_ = 0.0;
  double bump_softness_ = 0.1;
  double reflection_ = REFLECTION_MIN_;
  bool reflectionmap_enabled_ = false;
  OvString reflectionmap_filename_;
  bool fresnel_reflection_enabled_ = false;
  double refraction_ = REFRACTION_MIN_;
  unsigned int backface_ = BACKFACE_MIN_;
  bool casting_shadows_ = true;
  bool receiving_shadows_ = true;
  unsigned int special_material_id_ = MATERIAL_ID_MIN_;
};

#endif
