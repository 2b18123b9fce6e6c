/*
 * Sorts a command line into options, plain words and the words after "--", and words the error
 * when an option is wrong. parse_arguments makes one pass from left to right, looking each option
 * up in the command's own table, then in the common one, and storing it under its main name
 * whichever spelling was used. When neither knows it, an edit distance to the known names yields
 * the suggestion. The commands then ask the filled Arguments by main name.
 */
#include "options.h"

#include <algorithm>

#include "ovgctext.h"

namespace tool {
namespace {

bool is_number_start(char c) { return (c >= '0' && c <= '9') || c == '.'; }

/// "-", "-1", "-.5" and "+2" are words; "-x" and "--x" are options.
bool looks_like_option(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && !is_number_start(word[1]);
}

/// The edit distance of `a` and `b` (insertions, deletions, substitutions and swaps of two
/// neighbours), letters compared without regard to case.
std::size_t distance(const std::string& a, const std::string& b) {
  const auto same = [&](std::size_t i, std::size_t j) {
    return ovgc::text::lower(a[i]) == ovgc::text::lower(b[j]);
  };
  // d[i][j] is the distance between the first i letters of `a` and the first j of `b`, hence one
  // row and one column more than the letters. The first row and column are the cost of building
  // from, or cutting down to, nothing.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
      // Two neighbours swapped cost one step, not two: "--ot" reaches "--to" from d[2][2], which
      // is 0, plus 1. The tests on i and j come first because the indices are unsigned and would
      // wrap below zero.
      if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

const Option* find_option(const std::string& name, const Option* known, std::size_t count) {
  for (const Option* o = known; o != known + count; ++o)
    if (name == o->name || (o->alias && name == o->alias)) return o;
  return nullptr;
}

}  // namespace

const Option kCommonOptions[3] = {
    {"--output", true, "-o"}, {"--quiet", false, "-q"}, {"--verbose", false}};

// Null means not given, which differs from the empty string that "--to=" or a flag leaves.
const std::string* Arguments::value(const std::string& name) const {
  const auto found = options.find(name);
  return found == options.end() ? nullptr : &found->second;
}

std::vector<std::string> Arguments::files() const {
  std::vector<std::string> all = words;
  all.insert(all.end(), after_separator.begin(), after_separator.end());
  return all;
}

// One slip is allowed for words of up to five characters and two from six on, dashes counted:
// "--gamt" has six and lies one step from "--gamut".
std::string did_you_mean(const std::string& word, const std::vector<std::string>& names) {
  const std::string* best = nullptr;
  std::size_t nearest = 0;
  for (const std::string& name : names) {
    const std::size_t d = distance(word, name);
    // Strictly less, so among names equally near the first in the list is kept.
    if (!best || d < nearest) best = &name, nearest = d;
  }
  // A slip changes a letter or two; more than a third of the word is another word.
  if (!best || nearest == 0 ||
      nearest > std::max<std::size_t>(1, std::min<std::size_t>(2, word.size() / 3)))
    return {};
  return " (did you mean '" + *best + "'?)";
}

bool parse_arguments(const std::vector<std::string>& args, const Option* known, std::size_t count,
                     Arguments& parsed, std::string& error) {
  for (std::size_t at = 0; at < args.size(); ++at) {
    const std::string& word = args[at];
    // Tested first, so that after "--" even "--help" or a second "--" is an ordinary word.
    if (parsed.separated) {
      parsed.after_separator.push_back(word);
      continue;
    }
    // Must precede looks_like_option, which would take "--" for an option because its second
    // character is no digit or point.
    if (word == "--") {
      parsed.separated = true;
      continue;
    }
    if (!looks_like_option(word)) {
      parsed.words.push_back(word);
      continue;
    }
    // Help does not end the pass: a wrong option later on still makes it fail.
    if (word == "-h" || word == "--help") {
      parsed.help = true;
      continue;
    }
    // Only the first = splits the word, so "--to=a=b" gives the value "a=b". Without one, substr
    // up to npos takes the whole word as the name.
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const Option* option = find_option(name, known, count);
    if (!option) option = find_option(name, kCommonOptions, std::size(kCommonOptions));
    if (!option) {
      std::vector<std::string> names = {"--help"};
      for (const Option* list : {known, static_cast<const Option*>(kCommonOptions)})
        for (const Option* o = list;
             o != list + (list == known ? count : std::size(kCommonOptions)); ++o)
          names.emplace_back(o->name);
      error = "unknown option '" + word + "'" + did_you_mean(name, names);
      return false;
    }
    if (equals != std::string::npos) {
      if (!option->takes_value) {
        error = name;
        error.append(" takes no value, in '").append(word).append("'");
        return false;
      }
      // A repeated option overwrites its earlier value, so the last one given counts.
      parsed.options[option->name] = word.substr(equals + 1);
    } else if (option->takes_value) {
      if (at + 1 == args.size()) {
        error = name + " needs a value";
        return false;
      }
      // Takes the next word whatever it looks like, even "--" or another option, and steps past it
      // so that the loop does not read it again.
      parsed.options[option->name] = args[++at];
    } else {
      // The bare subscript is what records a flag: it enters an empty string under the name, which
      // `has` then finds.
      parsed.options[option->name];
    }
  }
  return true;
}

}  // namespace tool
