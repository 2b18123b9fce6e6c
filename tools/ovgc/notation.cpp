#include "notation.h"

#include "ovgctext.h"

namespace tool {
namespace {

constexpr Target kTargets[] = {
    {"rgb", &OvGcColor::as_rgb, OvGcNotation::OWN},
    {"rgba", &OvGcColor::as_rgba, OvGcNotation::OWN},
    {"hls", &OvGcColor::as_hls, OvGcNotation::OWN},
    {"hex", nullptr, OvGcNotation::HEX},
    {"css-rgb", nullptr, OvGcNotation::CSS_RGB},
    {"css-hsl", nullptr, OvGcNotation::CSS_HSL},
    {"css-name", nullptr, OvGcNotation::CSS_NAME},
};

bool hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

const Target* find_target(std::string_view name) {
  for (const Target& t : kTargets)
    if (name == t.name) return &t;
  return nullptr;
}

const char* target_names() { return "rgb, rgba, hls, hex, css-rgb, css-hsl or css-name"; }

bool converted(const OvGcColor& color, const Target& target, std::string& out) {
  if (!target.conversion) return OvGc_format_color(color, target.notation, out);
  OvGcColor* result = nullptr;
  (color.*target.conversion)(result);
  const std::unique_ptr<OvGcColor> owned(result);
  if (owned) return OvGc_format_color(*owned, target.notation, out);
  out.clear();
  return false;
}

bool parse_number(std::string_view word, double& value, std::string& error) {
  switch (OvGc_parse_number(word, value)) {
    case OvGcNumberError::NONE:
      return true;
    case OvGcNumberError::OUT_OF_RANGE:
      error = "'" + std::string(word) + "' is out of the range of a double";
      return false;
    default:
      error = "'" + std::string(word) + "' is not a number";
      return false;
  }
}

bool looks_like_hex(std::string_view line) {
  std::string_view rest = line;
  const std::string_view word = ovgc::text::next_word(rest);
  if (word.size() < 2 || word[0] != '#') return false;
  for (const char c : word.substr(1))
    if (!hex_digit(c)) return false;
  const std::string_view next = ovgc::text::next_word(rest);
  return next.empty() || next == "--name" || next == "--";
}

}  // namespace tool
