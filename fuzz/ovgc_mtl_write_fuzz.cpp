// libFuzzer target: a material built through the API from arbitrary names, file names and
// values is written after another material and read back. Both come back, the first one
// unchanged and no line malformed; the second one equal to what was written unless the
// writer said what it could not carry.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <ovgcmtl.h>

namespace {

#define REQUIRE(condition) \
  if (!(condition)) __builtin_trap()

// Half the draws come from the table. The others span the finite doubles, so NaN and infinity come
// only from the table.
double number(FuzzedDataProvider& in) {
  static const double interesting[] = {0.0,
                                       -0.0,
                                       1.0,
                                       0.5,
                                       0.1,
                                       128.0,
                                       20.0,
                                       3.5,
                                       -1.0,
                                       1e-12,
                                       1e300,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity()};
  if (in.ConsumeBool()) return in.PickValueInArray(interesting);
  return in.ConsumeFloatingPoint<double>();
}

// The fixed texts imitate statement syntax: blanks at the ends, options, comment signs and line
// breaks. Written raw, "a\nnewmtl b" would open a material of its own and break the count of two
// below.
OvString text(FuzzedDataProvider& in) {
  static const char* const tricky[] = {"",  " ",           "\n",          "\r\n",
                                       "-", "-o 1 x.png",  "-bm 2 b.png", " a ",
                                       "#", "a\nnewmtl b", "newmtl x"};
  if (in.ConsumeBool()) return OvString(in.PickValueInArray(tricky));
  const std::string s = in.ConsumeRandomLengthString(48);
  // Passes the length, so null bytes inside the text are kept.
  return OvString(s.data(), s.size());
}

// About half the colours are forced opaque and about half are unnamed, so plain cases stay
// frequent beside the odd ones.
OvGcRGBAColor color(FuzzedDataProvider& in) {
  const double r = number(in), g = number(in), b = number(in);
  const double a = in.ConsumeBool() ? 1.0 : number(in);
  return OvGcRGBAColor(r, g, b, a, in.ConsumeBool() ? OvString() : text(in));
}

}  // namespace

// Fills a material through its setters, writes it behind a plain one into a single stream and
// reads both back. The writer's warnings decide how strict the last comparison is.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  OvGcRGBAMaterial m;
  m.set_name(text(in));
  m.set_diffuse_color(color(in));
  m.set_specular_color(color(in));
  m.set_ambient_color(color(in));
  m.set_emissive_color(color(in));
  m.set_emitting_light_state(in.ConsumeBool());
  m.set_shininess(number(in));
  m.set_transparency(number(in));
  m.set_texture_properties(
      in.ConsumeBool(), text(in),
      static_cast<OvGcMaterial::texture_mode_type>(in.ConsumeIntegral<std::int32_t>()));
  m.set_bumpmap_properties(in.ConsumeBool(), text(in), number(in), number(in));
  m.set_reflection_properties(number(in), in.ConsumeBool(), text(in), in.ConsumeBool());
  m.set_refraction(number(in));
  m.set_backface(in.ConsumeIntegral<unsigned>());
  m.set_special_material_id(in.ConsumeIntegral<unsigned>());
  m.set_cast_shadow_state(in.ConsumeBool());
  m.set_receive_shadow_state(in.ConsumeBool());

  // Goes first in the stream: if the second material failed to open its own block, its statements
  // would land in this one and the comparison with back[0] would fail.
  OvGcRGBAMaterial before;
  before.set_name("before");
  std::ostringstream out;
  OvGcMtl_write(out, before);
  bool said = false;
  // Any warning, whatever it concerns, sets the flag that later excuses a difference. A diagnostic
  // of another kind, with a line number or without a message traps at once.
  OvGcMtl_write(out, m, [&said](const OvGcMtlDiagnostic& d) {
    REQUIRE(d.kind == OvGcMtlDiagnostic::WARNING && d.line == 0 && !d.message.empty());
    said = true;
  });
  std::istringstream back_in(out.str());
  bool diagnosed = false;
  const std::vector<OvGcRGBAMaterial> back =
      OvGcMtl_read(back_in, [&diagnosed](const OvGcMtlDiagnostic& d) {
        // Only a name given twice may be remarked on: the fuzzer may name it "before".
        diagnosed |= d.message.find("again, kept") == std::string::npos;
      });
  REQUIRE(!diagnosed);
  // Two materials must return even when both have the same name, so the reader has to keep a
  // duplicate rather than merge or drop it.
  REQUIRE(back.size() == 2 && back[0] == before);
  // Silence from the writer is a promise that nothing was lost, so then the material must come
  // back equal.
  REQUIRE(said || back[1] == m);
  return 0;
}
