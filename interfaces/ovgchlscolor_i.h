#ifndef OVGCHLSCOLOR_I_H
#define OVGCHLSCOLOR_I_H

#include "ovgccolor_i.h"

/// An opaque colour of hue in degrees (0 red, 120 green, 240 blue; 360 the same hue as
/// 0), lightness and saturation. Constructors from components and setters clamp the hue
/// into [H_PARAMETER_MIN_, H_PARAMETER_MAX_] (not modulo 360: a hue of 360 stays 360)
/// and the others into [LS_PARAMETER_MIN_, LS_PARAMETER_MAX_], and store a NaN as given;
/// copies and assignments take components over unchanged. Two HLS colours are equal within
/// a tolerance when their names are equal and each component, in its own unit, differs by
/// strictly less than the tolerance: hues on the line, so 0 and 360 differ by 360; never
/// for a tolerance of 0 or below, nor with a NaN.
class OVGC_API OvGcHLSColor : public OvGcColor {
  OV_DECLARE_TYPE(OvGcHLSColor)

 public:
  ///@{
  /// The range into which components are clamped (see the class).
  static const double H_PARAMETER_MIN_;
  static const double H_PARAMETER_MAX_;
  static const double LS_PARAMETER_MIN_;
  static const double LS_PARAMETER_MAX_;
  ///@}

  /// Black, with the empty name.
  OvGcHLSColor();
  /// Copies the name and the components, unchanged.
  OvGcHLSColor(const OvGcHLSColor& other);
  ///@{
  /// The components, clamped, and the name; a null name gives the empty name.
  OvGcHLSColor(const double& h, const double& l, const double& s, const OvString& name);
  OvGcHLSColor(const double& h, const double& l, const double& s, const char* const name);
  ///@}
  ///@{
  /// Reads h, l, s from `hls`; a null array gives black.
  OvGcHLSColor(const double* const hls, const OvString& name);
  OvGcHLSColor(const double* const hls, const char* const name);
  ///@}
  ~OvGcHLSColor() override;

  ///@{
  /// A component as stored: clamped, or NaN.
  const double& h() const { return h_; }
  const double& l() const { return l_; }
  const double& s() const { return s_; }
  ///@}
  ///@{
  /// Clamps each component into its range; a NaN is stored as given.
  void set_h(double h);
  void set_l(double l);
  void set_s(double s);
  void set_hls(double h, double l, double s);
  ///@}
  /// Reads h, l, s from `hls`; a null array changes nothing.
  void set_hls(const double* const hls);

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
  OvGcHLSColor& operator=(const OvGcHLSColor& other);
  /// The test the class describes, on two colours of this class.
  bool is_equal_to(const OvGcHLSColor& other, double tolerance) const;
  ///@}
  ///@{
  /// is_equal_to with OVGC_DEFAULT_TOLERANCE.
  bool operator==(const OvGcHLSColor& other) const {
    return is_equal_to(other, OVGC_DEFAULT_TOLERANCE);
  }
  bool operator!=(const OvGcHLSColor& other) const {
    return !is_equal_to(other, OVGC_DEFAULT_TOLERANCE);
  }
  using OvGcColor::operator==;
  using OvGcColor::operator!=;
  ///@}

 private:
  double h_ = H_PARAMETER_MIN_;
  double l_ = LS_PARAMETER_MIN_;
  double s_ = LS_PARAMETER_MIN_;
};

#endif
