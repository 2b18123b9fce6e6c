/*
 * Implements a colour stored as hue, lightness and saturation plus a name. Values coming in as
 * numbers, through constructors or setters, are clamped to fixed ranges before they are stored, so
 * copying and assignment can take another object's fields as they are. Conversions to RGB and RGBA
 * hand the object to shared helpers and deliver a new colour through a pointer that must be null
 * beforehand.
 */
#include "ovgchlscolor_i.h"

#include "ovgccolorops.h"
#include "ovgcrgbcolor_i.h"
#include "ovgctransform.h"
#include "ovgcutil.h"

OV_DEFINE_TYPE(OvGcHLSColor, OvGcColor)
OVGC_DEFINE_COLOR(OvGcHLSColor, as_hls)

const double OvGcHLSColor::H_PARAMETER_MIN_ = 0.0;
const double OvGcHLSColor::H_PARAMETER_MAX_ = 360.0;
const double OvGcHLSColor::LS_PARAMETER_MIN_ = 0.0;
const double OvGcHLSColor::LS_PARAMETER_MAX_ = 1.0;

namespace {

// Hue is clamped, not wrapped: 370 becomes 360 and -10 becomes 0, not 350.
double clamped_h(double v) {
  return ovgc::clamp(v, OvGcHLSColor::H_PARAMETER_MIN_, OvGcHLSColor::H_PARAMETER_MAX_);
}

double clamped_ls(double v) {
  return ovgc::clamp(v, OvGcHLSColor::LS_PARAMETER_MIN_, OvGcHLSColor::LS_PARAMETER_MAX_);
}

}  // namespace

OvGcHLSColor::OvGcHLSColor() : OvGcColor(OPAQUE_MODEL, "") {}

OvGcHLSColor::OvGcHLSColor(const OvGcHLSColor& other)
    : OvGcColor(other), h_(other.h_), l_(other.l_), s_(other.s_) {}

OvGcHLSColor::OvGcHLSColor(const double& h, const double& l, const double& s, const OvString& name)
    : OvGcColor(OPAQUE_MODEL, name), h_(clamped_h(h)), l_(clamped_ls(l)), s_(clamped_ls(s)) {}

OvGcHLSColor::OvGcHLSColor(const double& h, const double& l, const double& s,
                           const char* const name)
    : OvGcColor(OPAQUE_MODEL, name), h_(clamped_h(h)), l_(clamped_ls(l)), s_(clamped_ls(s)) {}

OvGcHLSColor::OvGcHLSColor(const double* const hls, const OvString& name)
    : OvGcColor(OPAQUE_MODEL, name) {
  // A null array is ignored here, which leaves the components as the default constructor would.
  set_hls(hls);
}

OvGcHLSColor::OvGcHLSColor(const double* const hls, const char* const name)
    : OvGcColor(OPAQUE_MODEL, name) {
  set_hls(hls);
}

OvGcHLSColor::~OvGcHLSColor() = default;

void OvGcHLSColor::debug(OvJournal& journal, OvDebug level, bool flag, int indent) const {
  const int inner = Ov_DebugIndentNext(indent);
  if (level > 1) {
    Ov_DebugLine(journal, indent, class_name_);
    Ov_DebugLine(journal, inner, "color h                 : ", h_);
    Ov_DebugLine(journal, inner, "color l                 : ", l_);
    Ov_DebugLine(journal, inner, "color s                 : ", s_);
  }
  // The base class's part appears only from level 3, one indent deeper.
  if (level > 2) OvGcColor::debug(journal, level, flag, inner);
}

OVGC_FLATTEN void OvGcHLSColor::as_rgb(OvGcColor*& result) const {
  // The pointer is overwritten below, so an object it already held would be lost to the caller.
  OV_CHECK(!result, OVGC_RESULT_RULE(as_rgb));
  result = ovgc::rgb_of(*this, ovgc::OnHeap<OvGcRGBColor>());
}

OVGC_FLATTEN void OvGcHLSColor::as_rgba(OvGcColor*& result) const {
  OV_CHECK(!result, OVGC_RESULT_RULE(as_rgba));
  ovgc::convert_composed<OvGcRGBAColor>(*this, &OvGcColor::as_rgba, result);
}

OvGcHLSColor& OvGcHLSColor::operator=(const OvGcHLSColor& other) {
  // The name goes first: if it cannot be assigned, the components keep their old values too, and
  // the colour is not left half copied.
  if (!ovgc::assign_text(get_name(), other.get_name(), OVGC_TEXT_RULE(operator=))) return *this;
  h_ = other.h_;
  l_ = other.l_;
  s_ = other.s_;
  return *this;
}

bool OvGcHLSColor::is_equal_to(const OvGcHLSColor& other, double tolerance) const {
  // Hue is compared as a plain number, so 0 and 360 count as far apart although they are the same
  // angle. The names must match exactly, whatever the tolerance.
  return ovgc::within(h_, other.h_, tolerance) && ovgc::within(l_, other.l_, tolerance) &&
         ovgc::within(s_, other.s_, tolerance) && get_name() == other.get_name();
}

void OvGcHLSColor::set_h(double h) { h_ = clamped_h(h); }
void OvGcHLSColor::set_l(double l) { l_ = clamped_ls(l); }
void OvGcHLSColor::set_s(double s) { s_ = clamped_ls(s); }

void OvGcHLSColor::set_hls(double h, double l, double s) {
  h_ = clamped_h(h);
  l_ = clamped_ls(l);
  s_ = clamped_ls(s);
}

void OvGcHLSColor::set_hls(const double* const hls) {
  // A null pointer leaves the colour unchanged; otherwise three values are read, in the order h,
  // l, s.
  if (hls) set_hls(hls[0], hls[1], hls[2]);
}
