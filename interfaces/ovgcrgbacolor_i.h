#ifndef OVGCRGBACOLOR_I_H
#define OVGCRGBACOLOR_I_H

#include "ovgccolor_i.h"

class OvGcRGBColor;

/// A colour of red, green and blue intensities and an alpha, in ALPHA_MODEL however it
/// was made. Constructors from components and setters clamp each component into
/// [RGBA_PARAMETER_MIN_, RGBA_PARAMETER_MAX_] and store a NaN as given; copies and
/// assignments take components over unchanged. Two RGBA colours are equal within a
/// tolerance when their names are equal and the Euclidean distance of their four
/// components is strictly below the tolerance's magnitude: never for a tolerance of 0, nor
/// with a NaN. Converted into another model, the colour components count as premultiplied
/// by alpha: each is divided by alpha and capped at 1, and a colour whose alpha is within
/// 1e-12 of 0 becomes white with the empty name.
class OVGC_API OvGcRGBAColor : public OvGcColor {
  OV_DECLARE_TYPE(OvGcRGBAColor)

 public:
  ///@{
  /// The range into which components are clamped (see the class).
  static const double RGBA_PARAMETER_MIN_;
  static const double RGBA_PARAMETER_MAX_;
  ///@}

  /// Black with alpha 0, with the empty name.
  OvGcRGBAColor();
  /// Copies the name and the components, unchanged.
  OvGcRGBAColor(const OvGcRGBAColor& other);
  ///@{
  /// The components, clamped, and the name; a null name gives the empty name.
  OvGcRGBAColor(const double& r, const double& g, const double& b, const double& a,
                const OvString& name);
  OvGcRGBAColor(const double& r, const double& g, const double& b, const double& a,
                const char* const name);
  ///@}
  ///@{
  /// Reads r, g, b, a from `rgba`; a null array gives black with alpha 0.
  OvGcRGBAColor(const double* const rgba, const OvString& name);
  OvGcRGBAColor(const double* const rgba, const char* const name);
  ///@}
  /// The RGB colour's name and components, unchanged, with alpha RGBA_PARAMETER_MAX_.
  OvGcRGBAColor(const OvGcRGBColor& rgb);
  ~OvGcRGBAColor() override;

  ///@{
  /// A component as stored: clamped, or NaN.
  const double& r() const { return r_; }
  const double& g() const { return g_; }
  const double& b() const { return b_; }
  const double& a() const { return a_; }
  ///@}
  ///@{
  /// Clamps each component into its range; a NaN is stored as given.
  void set_r(double r);
  void set_g(double g);
  void set_b(double b);
  void set_a(double a);
  void set_rgba(double r, double g, double b, double a);
  ///@}
  /// Reads r, g, b, a from `rgba`; a null array changes nothing.
  void set_rgba(const double* const rgba);

  /// @name Cloning, dump, conversion, assignment and comparison
  /// Defined alike for the three concrete colours.
  ///@{
  /// A new copy the caller owns, or null when memory ran out.
  OvDynObj* clone() const override;
  /// Above level 1: the class name and one line per component; above level 2 also the
  /// OvGcColor part, one step further in.
  void debug(OvJournal& journal, OvDebug level, bool flag, int indent) const override;
  void as_hls(OvGcColor*& result) const override;
  void as_rgb(OvGcColor*& result) const override;
  void as_rgba(OvGcColor*& result) const override;
  OvGcColor& operator=(const OvGcColor& other) override;
  bool is_equal_to(const OvGcColor& other, double tolerance) const override;
  /// Copies the name and the components unchanged, without clamping.
  OvGcRGBAColor& operator=(const OvGcRGBAColor& other);
  /// The test the class describes, on two colours of this class.
  bool is_equal_to(const OvGcRGBAColor& other, double tolerance) const;
  ///@}
  ///@{
  /// is_equal_to with OVGC_DEFAULT_TOLERANCE.
  bool operator==(const OvGcRGBAColor& other) const {
    return is_equal_to(other, OVGC_DEFAULT_TOLERANCE);
  }
  bool operator!=(const OvGcRGBAColor& other) const {
    return !is_equal_to(other, OVGC_DEFAULT_TOLERANCE);
  }
  using OvGcColor::operator==;
  using OvGcColor::operator!=;
  ///@}

 private:
  double r_ = RGBA_PARAMETER_MIN_;
  double g_ = RGBA_PARAMETER_MIN_;
  double b_ = RGBA_PARAMETER_MIN_;
  double a_ = RGBA_PARAMETER_MIN_;
};

#endif
