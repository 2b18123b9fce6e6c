#ifndef OVGCRGBCOLOR_I_H
#define OVGCRGBCOLOR_I_H

#include "ovgccolor_i.h"

/// An opaque colour of red, green and blue intensities. Constructors from components and
/// setters clamp each into [RGB_PARAMETER_MIN_, RGB_PARAMETER_MAX_] and store a NaN as
/// given; copies and assignments take components over unchanged. Two RGB colours are
/// equal within a tolerance when their names are equal and the Euclidean distance of their
/// components is strictly below the tolerance's magnitude: never for a tolerance of 0, nor
/// with a NaN.
class OVGC_API OvGcRGBColor : public OvGcColor {
  OV_DECLARE_TYPE(OvGcRGBColor)

 public:
  ///@{
  /// The range into which components are clamped (see the class).
  static const double RGB_PARAMETER_MIN_;
  static const double RGB_PARAMETER_MAX_;
  ///@}

  /// Black, with the empty name.
  OvGcRGBColor();
  /// Copies the name and the components, unchanged.
  OvGcRGBColor(const OvGcRGBColor& other);
  ///@{
  /// The components, clamped, and the name; a null name gives the empty name.
  OvGcRGBColor(const double& r, const double& g, const double& b, const OvString& name);
  OvGcRGBColor(const double& r, const double& g, const double& b, const char* const name);
  ///@}
  ///@{
  /// Reads r, g, b from `rgb`; a null array gives black.
  OvGcRGBColor(const double* const rgb, const OvString& name);
  OvGcRGBColor(const double* const rgb, const char* const name);
  ///@}
  ~OvGcRGBColor() override;

  ///@{
  /// A component as stored: clamped, or NaN.
  const double& r() const { return r_; }
  const double& g() const { return g_; }
  const double& b() const { return b_; }
  ///@}
  ///@{
  /// Clamps each component into its range; a NaN is stored as given.
  void set_r(double r);
  void set_g(double g);
  void set_b(double b);
  void set_rgb(double r, double g, double b);
  ///@}
  /// Reads r, g, b from `rgb`; a null array changes nothing.
  void set_rgb(const double* const rgb);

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
  OvGcRGBColor& operator=(const OvGcRGBColor& other);
  /// The test the class describes, on two colours of this class.
  bool is_equal_to(const OvGcRGBColor& other, double tolerance) const;
  ///@}
  ///@{
  /// is_equal_to with OVGC_DEFAULT_TOLERANCE.
  bool operator==(const OvGcRGBColor& other) const {
    return is_equal_to(other, OVGC_DEFAULT_TOLERANCE);
  }
  bool operator!=(const OvGcRGBColor& other) const {
    return !is_equal_to(other, OVGC_DEFAULT_TOLERANCE);
  }
  using OvGcColor::operator==;
  using OvGcColor::operator!=;
  ///@}

 private:
  double r_ = RGB_PARAMETER_MIN_;
  double g_ = RGB_PARAMETER_MIN_;
  double b_ = RGB_PARAMETER_MIN_;
};

#endif
