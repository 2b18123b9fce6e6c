#ifndef OVGCTESTMATERIAL_H
#define OVGCTESTMATERIAL_H

#include <ovgchlscolor_i.h>
#include <ovgcmaterial_i.h>

/// A material of another concrete class, holding HLS colours, that counts how often its
/// colours are read. Its defaults convert into the RGBA material's.
class HLSMaterial : public OvGcMaterial {
 public:
  OvDynObj* clone() const override { return new HLSMaterial(*this); }
  const OvGcColor& get_diffuse_color() const override { return (++reads, colors[0]); }
  const OvGcColor& get_specular_color() const override { return (++reads, colors[1]); }
  const OvGcColor& get_ambient_color() const override { return (++reads, colors[2]); }
  const OvGcColor& get_emissive_color() const override { return (++reads, colors[3]); }
  void set_diffuse_color(const OvGcColor& c) override { colors[0] = c; }
  void set_specular_color(const OvGcColor& c) override { colors[1] = c; }
  void set_ambient_color(const OvGcColor& c) override { colors[2] = c; }
  void set_emissive_color(const OvGcColor& c) override { colors[3] = c; }

  OvGcHLSColor colors[4] = {OvGcHLSColor(120, 0.5, 1, ""), OvGcHLSColor(0, 1, 0, ""),
                            OvGcHLSColor(0, 0, 0, ""), OvGcHLSColor(0, 0, 0, "")};
  mutable int reads = 0;
};

#endif
