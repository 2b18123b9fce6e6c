/*
 * Implements a colour of red, green, blue and alpha components that range from 0 to 1. Component
 * values given as numbers, one by one or as an array, pass through one clamp before they are
 * stored, while copies and the construction from an RGB colour take components that another colour
 * already holds. The conversions to other colour models deliver their result through a pointer
 * reference, which the caller has to pass in as null.
 */
#include "ovgcrgbacolor_i.h"

#include "ovgccolorops.h"
#include "ovgcrgbcolor_i.h"
#include "ovgctransform.h"
#include "ovgcutil.h"

OV_DEFINE_TYPE(OvGcRGBAColor, OvGcColor)
OVGC_DEFINE_COLOR(OvGcRGBAColor, as_rgba)

const double OvGcRGBAColor::RGBA_PARAMETER_MIN_ = 0.0;
const double OvGcRGBAColor::RGBA_PARAMETER_MAX_ = 1.0;

namespace {

// Out-of-range input is pulled to the nearer bound, not rejected: 1.2 is stored as 1.0 and -0.5 as
// 0.0. Both bounds are initialized from constants, so static colours in other files can rely on
// them during start-up.
double clamped(double v) {
  return ovgc::clamp(v, OvGcRGBAColor::RGBA_PARAMETER_MIN_, OvGcRGBAColor::RGBA_PARAMETER_MAX_);
}

}  // namespace

OvGcRGBAColor::OvGcRGBAColor() : OvGcColor(ALPHA_MODEL, "") {}

OvGcRGBAColor::OvGcRGBAColor(const OvGcRGBAColor& other)
    : OvGcColor(other), r_(other.r_), g_(other.g_), b_(other.b_), a_(other.a_) {}

OvGcRGBAColor::OvGcRGBAColor(const double& r, const double& g, const double& b, const double& a,
                             const OvString& name)
    : OvGcColor(ALPHA_MODEL, name),
      r_(clamped(r)),
      g_(clamped(g)),
      b_(clamped(b)),
      a_(clamped(a)) {}

OvGcRGBAColor::OvGcRGBAColor(const double& r, const double& g, const double& b, const double& a,
                             const char* const name)
    : OvGcColor(ALPHA_MODEL, name),
      r_(clamped(r)),
      g_(clamped(g)),
      b_(clamped(b)),
      a_(clamped(a)) {}

OvGcRGBAColor::OvGcRGBAColor(const double* const rgba, const OvString& name)
    : OvGcColor(ALPHA_MODEL, name) {
  // A null array is skipped by set_rgba, so the constructor body then assigns no component.
  set_rgba(rgba);
}

OvGcRGBAColor::OvGcRGBAColor(const double* const rgba, const char* const name)
    : OvGcColor(ALPHA_MODEL, name) {
  set_rgba(rgba);
}

// The components need no clamp here because OvGcRGBColor limits its own when they are set; alpha
// becomes 1, so the result is opaque.
OvGcRGBAColor::OvGcRGBAColor(const OvGcRGBColor& rgb)
    : OvGcColor(ALPHA_MODEL, rgb.get_name()),
      r_(rgb.r()),
      g_(rgb.g()),
      b_(rgb.b()),
      a_(RGBA_PARAMETER_MAX_) {}

OvGcRGBAColor::~OvGcRGBAColor() = default;

void OvGcRGBAColor::debug(OvJournal& journal, OvDebug level, bool flag, int indent) const {
  const int inner = Ov_DebugIndentNext(indent);
  if (level > 1) {
    Ov_DebugLine(journal, indent, class_name_);
    Ov_DebugLine(journal, inner, "color r                 : ", r_);
    Ov_DebugLine(journal, inner, "color g                 : ", g_);
    Ov_DebugLine(journal, inner, "color b                 : ", b_);
    Ov_DebugLine(journal, inner, "color a                 : ", a_);
  }
  if (level > 2) OvGcColor::debug(journal, level, flag, inner);
}

OVGC_FLATTEN void OvGcRGBAColor::as_hls(OvGcColor*& result) const {
  OV_CHECK(!result, OVGC_RESULT_RULE(as_hls));
  ovgc::convert_composed<OvGcHLSColor>(*this, &OvGcColor::as_hls, result);
}

OVGC_FLATTEN void OvGcRGBAColor::as_rgb(OvGcColor*& result) const {
  OV_CHECK(!result, OVGC_RESULT_RULE(as_rgb));
  result = ovgc::rgb_of(*this, ovgc::OnHeap<OvGcRGBColor>());
}

OvGcRGBAColor& OvGcRGBAColor::operator=(const OvGcRGBAColor& other) {
  // The name goes first because its assignment can fail: returning at that point leaves the old
  // components in place, not a mix of both colours.
  if (!ovgc::assign_text(get_name(), other.get_name(), OVGC_TEXT_RULE(operator=))) return *this;
  r_ = other.r_;
  g_ = other.g_;
  b_ = other.b_;
  a_ = other.a_;
  return *this;
}

bool OvGcRGBAColor::is_equal_to(const OvGcRGBAColor& other, double tolerance) const {
  return ovgc::rgba_equal(*this, other, tolerance);
}

void OvGcRGBAColor::set_r(double r) { r_ = clamped(r); }
void OvGcRGBAColor::set_g(double g) { g_ = clamped(g); }
void OvGcRGBAColor::set_b(double b) { b_ = clamped(b); }
void OvGcRGBAColor::set_a(double a) { a_ = clamped(a); }

void OvGcRGBAColor::set_rgba(double r, double g, double b, double a) {
  r_ = clamped(r);
  g_ = clamped(g);
  b_ = clamped(b);
  a_ = clamped(a);
}

void OvGcRGBAColor::set_rgba(const double* const rgba) {
  // The array must hold four doubles in the order r, g, b, a; null leaves the colour unchanged.
  if (rgba) set_rgba(rgba[0], rgba[1], rgba[2], rgba[3]);
}
