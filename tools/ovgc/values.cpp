/*
 * Reads colour values and pairs of them, and writes a value in the space or CSS form a target
 * names. find_value_target turns a name into a target, which write_value then follows to convert
 * and format. run_pairs applies one function to a pair from the arguments or to each line of
 * input, and both ways end in the same splitting of words. Throughout, a failed read with an empty
 * error means that memory ran out.
 */
#include "values.h"

#include <algorithm>
#include <new>

#include "json.h"
#include "notation.h"
#include "output.h"
#include "ovgcvaluenames.h"
#include "palette.h"

namespace tool {
namespace {

/// The CSS function of the spaces that have one, for their css- target; the other spaces
/// are written in color().
OvGcNotation css_form(OvGcSpace space) {
  switch (space) {
    case OvGcSpace::HSL:
      return OvGcNotation::CSS_HSL;
    case OvGcSpace::HWB:
      return OvGcNotation::CSS_HWB;
    case OvGcSpace::LAB:
      return OvGcNotation::CSS_LAB;
    case OvGcSpace::LCH:
      return OvGcNotation::CSS_LCH;
    case OvGcSpace::OKLAB:
      return OvGcNotation::CSS_OKLAB;
    case OvGcSpace::OKLCH:
      return OvGcNotation::CSS_OKLCH;
    default:
      return OvGcNotation::CSS_COLOR;
  }
}

/// The factor from a stored component to the one written: CSS writes HSL's and HWB's
/// other two components from 0 to 100, where the value holds them from 0 to 1.
double written_scale(OvGcSpace space, int component) {
  // Component 0 is the hue and is written as stored. HSL components 200, 0.6 and 0.4 thus come out
  // as 200, 60 and 40.
  const bool percent = space == OvGcSpace::HSL || space == OvGcSpace::HWB;
  return percent && component > 0 ? 100.0 : 1.0;
}

/// The pair `words` write: split at a word "--", or without one two words; false with
/// `error` set (empty when memory ran out).
bool read_pair(const std::vector<std::string>& words, OvGcColorValue& a, OvGcColorValue& b,
               std::string& error) {
  std::size_t at = 0;
  while (at < words.size() && words[at] != "--") ++at;
  const bool separated = at < words.size();
  // Without a separator the first colour is one word. "red blue" splits at 1 into "red" and
  // "blue", while "rgb 0 0 0.5 -- navy" splits at 4, and the second colour starts at 5, past the
  // separator.
  if (!separated) at = 1;
  const auto from = [&](std::size_t i) {
    // Clamped to the end, since with no words at all the split at 1 would lie beyond it.
    return words.begin() + static_cast<std::ptrdiff_t>(std::min(i, words.size()));
  };
  const std::vector<std::string> first(words.begin(), from(at));
  const std::vector<std::string> second(from(at + separated), words.end());
  if ((!separated && words.size() != 2) || first.empty() || second.empty()) {
    error = "give two colours: A B, or A -- B where one is written in several words";
    return false;
  }
  const struct {
    const std::vector<std::string>& words;
    OvGcColorValue& value;
    const char* which;
  } colours[] = {{first, a, "first colour: "}, {second, b, "second colour: "}};
  for (const auto& c : colours) {
    if (read_value(joined(c.words), c.value, error)) continue;
    // An empty error is left empty, because a prefix would hide that memory ran out.
    if (!error.empty()) error.insert(0, c.which);
    return false;
  }
  return true;
}

/// The names of the spaces, `last` before the last one.
std::string space_names(const char* last) {
  std::string names;
  // For three spaces A, B and C and a `last` of " or ", this gives "A, B or C".
  for (int i = 0; i < OVGC_SPACE_COUNT; ++i)
    names.append(i == 0                     ? ""
                 : i + 1 < OVGC_SPACE_COUNT ? ", "
                                            : last)
        .append(OvGc_space_name(static_cast<OvGcSpace>(i)));
  return names;
}

/// The blank-separated words of `line`.
std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> words;
  // next_word takes the word off the front of `rest`, which is what brings the loop to its end.
  for (std::string_view rest = ovgc::text::skip_blanks(line); !rest.empty();
       rest = ovgc::text::skip_blanks(rest))
    words.emplace_back(ovgc::text::next_word(rest));
  return words;
}

}  // namespace

bool read_value(std::string_view text, OvGcColorValue& value, std::string& error) {
  // Cleared first so that an old message cannot be mistaken for one from this call.
  error.clear();
  if (OvGc_parse_value(text, value, &error)) return true;
  if (!error.empty()) suggest_color(text, error);  // empty: out of memory
  return false;
}

bool find_value_target(std::string_view name, ValueTarget& target) {
  using ovgc::text::same_letters;
  // Filled in apart from `target`, which therefore stays as it was when the name is not known.
  ValueTarget found;
  if (same_letters(name, "css")) {
    found.css = found.own_space = true;
    found.name = "css";
    target = found;
    return true;
  }
  // The length test keeps a bare "css-" from being taken as a prefix with an empty space name
  // after it.
  const bool css = name.size() > 4 && same_letters(name.substr(0, 4), "css-");
  if (!OvGc_space_named(css ? name.substr(4) : name, found.space)) return false;
  found.css = css;
  found.notation = css_form(found.space);
  found.name = std::string(css ? "css-" : "") + OvGc_space_name(found.space);
  target = found;
  return true;
}

std::string value_target_names() { return "a space (" + space_names(", ") + "), css or css-SPACE"; }

bool has_gamut(const ValueTarget& target) {
  // A target that keeps each value in its own space converts nothing, so there is no gamut to map
  // into.
  return !target.own_space && OvGc_space_bounded(target.space);
}

std::vector<std::string> value_target_list() {
  std::vector<std::string> names = {"css"};
  for (int i = 0; i < OVGC_SPACE_COUNT; ++i) {
    names.emplace_back(OvGc_space_name(static_cast<OvGcSpace>(i)));
    // The joined string is complete before push_back may move the vector's storage, so reading
    // back() here is sound.
    names.push_back("css-" + names.back());
  }
  return names;
}

void write_value(const OvGcColorValue& value, const ValueTarget& target, OvGcGamut method,
                 std::string& out) {
  out.clear();
  // The plain css target writes the value as it is, without conversion or gamut mapping; `method`
  // then plays no part.
  const OvGcColorValue v = target.own_space ? value : OvGc_to_gamut(value, target.space, method);
  if (target.css) {
    if (!OvGc_format_value(v, target.notation, out)) throw std::bad_alloc();
    return;
  }
  // The plain form is the space's name, three components and, only when below 1, the alpha after a
  // slash.
  out = OvGc_space_name(v.space);
  for (int i = 0; i < 3; ++i) {
    out.append(" ").append(shortest(v.c[i] * written_scale(v.space, i)));
  }
  if (v.alpha >= 1.0) return;
  out.append(" / ").append(shortest(v.alpha));
}

Outcome parse_gamut(const Arguments& parsed, OvGcGamut& method) {
  const std::string* given = parsed.value("--gamut");
  if (!given) return {};
  if (ovgc::names::gamut_named(*given, method)) return {};
  return bad_input("--gamut: '" + *given + "' is not a gamut mapping (expected " +
                   ovgc::names::kGamutNames + ")");
}

Outcome parse_space(const Arguments& parsed, const char* name, OvGcSpace& space) {
  const std::string* given = parsed.value(name);
  // An option that was not given succeeds and leaves the caller's default in `space`.
  if (!given || OvGc_space_named(*given, space)) return {};
  return bad_input(std::string(name) + ": '" + *given + "' is not a colour space (expected " +
                   space_names(" or ") + ")");
}

Outcome parse_metric(const Arguments& parsed, const char* name, OvGcDeltaE& metric) {
  const std::string* given = parsed.value(name);
  if (!given || ovgc::names::metric_named(*given, metric)) return {};
  return bad_input(std::string(name) + ": '" + *given + "' is not a colour difference (expected " +
                   ovgc::names::kMetricNames + ")");
}

Outcome read_pair(const Arguments& parsed, OvGcColorValue& a, OvGcColorValue& b) {
  // The separator is put back between the two groups, so that arguments go through the same
  // splitting as a line of input.
  std::vector<std::string> words = parsed.words;
  if (parsed.separated) {
    words.emplace_back("--");
    words.insert(words.end(), parsed.after_separator.begin(), parsed.after_separator.end());
  }
  std::string error;
  if (read_pair(words, a, b, error)) return {};
  return error.empty() ? Outcome{OUT_OF_MEMORY, "out of memory"} : bad_input(error);
}

// `how` is handed to `line` untouched, so the caller must pass what its own function expects
// there.
Outcome run_pairs(const Arguments& parsed, PairLine line, const void* how) {
  OvGcColorValue a, b;
  if (!reads_input(parsed)) {
    if (Outcome refused = read_pair(parsed, a, b); refused.failed()) return refused;
    std::string out;
    line(a, b, how, out);
    return write_line(out) ? Outcome{} : output_failure();
  }
  // `a` and `b` are reused from line to line, and `line` is called only when both colours of the
  // pair were read.
  return convert_lines(
      [&](long number, std::string_view text, std::string& out, std::string& error) {
        const PaletteLine kind = palette_line(
            number, text, error,
            [&](std::string_view t, std::string& e) { return read_pair(words_of(t), a, b, e); });
        if (kind == PaletteLine::COLOUR) line(a, b, how, out);
        return kind;
      });
}

bool reads_input(const Arguments& parsed) {
  // A separator means a pair was meant on the command line, even if words are lacking around it,
  // so input is not waited for.
  return !parsed.separated &&
         (parsed.words.empty() || (parsed.words.size() == 1 && parsed.words[0] == "-"));
}

}  // namespace tool
