/*
 * Finds the targets that colours are converted to, writes colours in them, and sorts out words
 * that failed to read as colours or numbers. One constant table drives the lookup, the list for
 * suggestions and the conversion: find_target hands out a pointer into it, and converted follows
 * that entry either through a model conversion or straight to a notation. The other functions keep
 * no state and leave the reading itself to the library.
 */
#include "notation.h"

#include "ovgctext.h"

namespace tool {
namespace {

// An entry with a conversion changes the model first and is then written in that model's own
// notation; one with null writes the colour as it stands. target_names repeats these names by
// hand, so a new entry has to be added there too.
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

// Case does not matter: "HEX" finds hex. The pointer leads into the static table, so it stays
// valid and must not be freed.
const Target* find_target(std::string_view name) {
  for (const Target& t : kTargets)
    if (ovgc::text::same_letters(name, t.name)) return &t;
  return nullptr;
}

const char* target_names() { return "rgb, rgba, hls, hex, css-rgb, css-hsl or css-name"; }

std::vector<std::string> target_list() {
  std::vector<std::string> names;
  for (const Target& t : kTargets) names.emplace_back(t.name);
  return names;
}

std::string color_name_near(std::string_view word) {
  for (const char c : word)
    if (ovgc::text::lower(c) < 'a' || ovgc::text::lower(c) > 'z') return {};
  // The empty word passes the loop above, having no letter to fail on, and is turned away here.
  if (word.empty() || OvGc_parse_color(word)) return {};
  // Every word one letter away, dropped, changed or added: a few hundred readings, on the
  // way to an error only.
  const std::string base(word);
  std::vector<std::string> near;
  // Runs one place past the last letter so that "blu" can also grow at its end into "blue";
  // dropping and changing need a letter at i. A word of n letters gives 53n + 26 candidates, 185
  // for "blu".
  for (std::size_t i = 0; i <= base.size(); ++i) {
    if (i < base.size()) near.push_back(std::string(base).erase(i, 1));
    for (char c = 'a'; c <= 'z'; ++c) {
      if (i < base.size()) near.push_back(std::string(base).replace(i, 1, 1, c));
      near.push_back(std::string(base).insert(i, 1, c));
    }
  }
  // The first candidate that reads as a colour wins, so position in the word decides between
  // several, not likeness.
  for (const std::string& candidate : near)
    if (OvGc_parse_color(candidate)) return candidate;
  return {};
}

bool converted(const OvGcColor& color, const Target& target, std::string& out) {
  if (!target.conversion) return OvGc_format_color(color, target.notation, out);
  OvGcColor* result = nullptr;
  (color.*target.conversion)(result);
  // The conversion hands over a new object through `result`; owning it at once frees it on each
  // path, and a result still null means there is nothing to write.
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

// Both calls of next_word eat from `rest`, so the second sees what follows the first word.
// "#ff000" and "#ff000 --name x" pass, while "# reds" fails on its lone # and "#add more" on the
// word after it.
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
