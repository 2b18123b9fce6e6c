// libFuzzer target: the input is read as a material file. Reading never fails; what it
// gives stays in range, writes a file that reads back into equal materials with no
// diagnostic but for duplicate names, and writing is stable from then on. Read by the
// reader of either model, each material writes a block that reads back, with no
// diagnostic, into a material of the same model, equal unless the writer said what it
// could not carry. Run with -dict=fuzz/mtl.dict; a few kilobytes of input reach every
// statement.

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <ovgcmtl.h>

namespace {

#define REQUIRE(condition) \
  if (!(condition)) __builtin_trap()

/// Reads `text`; `diagnosed` tells whether the reader said anything but "again, kept".
std::vector<OvGcRGBAMaterial> read(const std::string& text, bool& diagnosed) {
  std::istringstream in(text);
  diagnosed = false;
  return OvGcMtl_read(in, [&diagnosed](const OvGcMtlDiagnostic& d) {
    const std::string duplicate = "again, kept";
    diagnosed |=
        d.kind == OvGcMtlDiagnostic::ERROR || d.message.size() < duplicate.size() ||
        d.message.compare(d.message.size() - duplicate.size(), duplicate.size(), duplicate) != 0;
  });
}

std::string write(const std::vector<OvGcRGBAMaterial>& materials) {
  std::ostringstream out;
  for (const auto& m : materials) OvGcMtl_write(out, m);
  return out.str();
}

bool in(double v, double min, double max) { return v >= min && v <= max; }

bool has_line_break(const OvString& s) {
  const std::string text(s.c_str(), s.length());
  return text.find_first_of("\r\n") != std::string::npos;
}

bool same(const std::vector<OvGcRGBAMaterial>& a, const std::vector<OvGcRGBAMaterial>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

/// The reader and the writer of either model on `text`.
void any_round_trip(const std::string& text) {
  std::istringstream in(text);
  for (const OvGcAnyMaterial& m : OvGcMtl_read_any(in)) {
    bool lost = false;
    std::ostringstream out;
    OvGcMtl_write(out, m, [&lost](const OvGcMtlDiagnostic&) { lost = true; }, {});
    std::istringstream back(out.str());
    bool diagnosed = false;
    const std::vector<OvGcAnyMaterial> again =
        OvGcMtl_read_any(back, [&diagnosed](const OvGcMtlDiagnostic&) { diagnosed = true; });
    REQUIRE(again.size() == 1 && !diagnosed);
    REQUIRE((again[0].pbr() != nullptr) == (m.pbr() != nullptr));
    // The emissive strength is written as a product, which reads back within its rounding.
    REQUIRE(lost || again[0].get().is_equal_to(m.get(), 1e-12));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bool diagnosed = false;
  const std::vector<OvGcRGBAMaterial> first =
      read(std::string(reinterpret_cast<const char*>(data), size), diagnosed);
  bool breaks = false;
  for (const OvGcRGBAMaterial& m : first) {
    REQUIRE(in(m.get_shininess(), 0, 128) && in(m.get_transparency(), 0, 1) &&
            in(m.get_bump_intensity(), -1, 1) && in(m.get_refraction(), 1, 3.5));
    breaks |= has_line_break(m.get_name()) || has_line_break(m.get_texture_filename()) ||
              has_line_break(m.get_bumpmap_filename()) ||
              has_line_break(m.get_reflectionmap_filename());
  }
  const std::string once = write(first);
  const std::vector<OvGcRGBAMaterial> second = read(once, diagnosed);
  REQUIRE(!diagnosed);
  REQUIRE(breaks || same(first, second));  // line breaks inside texts are written as blanks
  REQUIRE(write(second) == once);          // stable from the first writing on
  any_round_trip(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
