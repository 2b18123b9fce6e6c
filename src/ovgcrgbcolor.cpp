/*
 * Implements the opaque counterpart of the RGBA colour: three components and a name, with no alpha
 * stored. Numbers are clamped on their way in, so the conversions to HLS and RGBA can work from
 * the stored components directly. Each conversion checks that the caller's result pointer is null
 * before it overwrites it, since an object already held there would be lost.
 */
#include "ovgcrgbcolor_i.h"

#include "ovgccolorops.h"
#include "ovgchlscolor_i.h"
#include "ovgcrgbacolor_i.h"
#include "ovgctransform.h"
#include "ovgcutil.h"

OV_DEFINE_TYPE(OvGcRGBColor, OvGcColor)
OVGC_DEFINE_COLOR(OvGcRGBColor, as_rgb)

const double OvGcRGBColor::RGB_PARAMETER_MIN_ = 0.0;
const double OvGcRGBColor::RGB_PARAMETER_MAX_ = 1.0;

OvGcRGBColor::OvGcRGBColor() : OvGcColor(OPAQUE_MODEL, "") {}

// Components are copied without a clamp, as the source colour has already limited its own.
OvGcRGBColor::OvGcRGBColor(const OvGcRGBColor& other)
    : OvGcColor(other), r_(other.r_), g_(other.g_), b_(other.b_) {}

OvGcRGBColor::OvGcRGBColor(const double& r, const double& g, const double& b, const OvString& name)
    : OvGcColor(OPAQUE_MODEL, name),
      r_(ovgc::rgb_clamped(r)),
      g_(ovgc::rgb_clamped(g)),
      b_(ovgc::rgb_clamped(b)) {}

OvGcRGBColor::OvGcRGBColor(const double& r, const double& g, const double& b,
                           const char* const name)
    : OvGcColor(OPAQUE_MODEL, name),
      r_(ovgc::rgb_clamped(r)),
      g_(ovgc::rgb_clamped(g)),
      b_(ovgc::rgb_clamped(b)) {}

OvGcRGBColor::OvGcRGBColor(const double* const rgb, const OvString& name)
    : OvGcColor(OPAQUE_MODEL, name) {
  // With a null array set_rgb does nothing, and only the base class receives its arguments, the
  // model and the name.
  set_rgb(rgb);
}

OvGcRGBColor::OvGcRGBColor(const double* const rgb, const char* const name)
    : OvGcColor(OPAQUE_MODEL, name) {
  set_rgb(rgb);
}

OvGcRGBColor::~OvGcRGBColor() = default;

void OvGcRGBColor::debug(OvJournal& journal, OvDebug level, bool flag, int indent) const {
  const int inner = Ov_DebugIndentNext(indent);
  if (level > 1) {
    Ov_DebugLine(journal, indent, class_name_);
    Ov_DebugLine(journal, inner, "color r                 : ", r_);
    Ov_DebugLine(journal, inner, "color g                 : ", g_);
    Ov_DebugLine(journal, inner, "color b                 : ", b_);
  }
  // Level 2 stops at the components; from level 3 the base class adds its own lines, indented
  // below the class name.
  if (level > 2) OvGcColor::debug(journal, level, flag, inner);
}

OVGC_FLATTEN void OvGcRGBColor::as_hls(OvGcColor*& result) const {
  OV_CHECK(!result, OVGC_RESULT_RULE(as_hls));
  result = ovgc::hls_of(*this, ovgc::OnHeap<OvGcHLSColor>());
}

OVGC_FLATTEN void OvGcRGBColor::as_rgba(OvGcColor*& result) const {
  OV_CHECK(!result, OVGC_RESULT_RULE(as_rgba));
  result = ovgc::rgba_of(*this, ovgc::OnHeap<OvGcRGBAColor>());
}

OvGcRGBColor& OvGcRGBColor::operator=(const OvGcRGBColor& other) {
  // A failed name assignment returns before any component changes, so the colour keeps its
  // previous r, g and b.
  if (!ovgc::assign_text(get_name(), other.get_name(), OVGC_TEXT_RULE(operator=))) return *this;
  r_ = other.r_;
  g_ = other.g_;
  b_ = other.b_;
  return *this;
}

bool OvGcRGBColor::is_equal_to(const OvGcRGBColor& other, double tolerance) const {
  // The tolerance applies to the three differences taken together and not to the name, so two
  // colours with identical components but different names are unequal.
  return ovgc::within_distance(tolerance, r_ - other.r_, g_ - other.g_, b_ - other.b_) &&
         get_name() == other.get_name();
}

void OvGcRGBColor::set_r(double r) { r_ = ovgc::rgb_clamped(r); }
void OvGcRGBColor::set_g(double g) { g_ = ovgc::rgb_clamped(g); }
void OvGcRGBColor::set_b(double b) { b_ = ovgc::rgb_clamped(b); }

void OvGcRGBColor::set_rgb(double r, double g, double b) {
  r_ = ovgc::rgb_clamped(r);
  g_ = ovgc::rgb_clamped(g);
  b_ = ovgc::rgb_clamped(b);
}

void OvGcRGBColor::set_rgb(const double* const rgb) {
  // Three doubles are read in the order r, g, b; a null pointer keeps the current components.
  if (rgb) set_rgb(rgb[0], rgb[1], rgb[2]);
}
