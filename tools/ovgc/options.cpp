#include "options.h"

namespace tool {
namespace {

bool is_number_start(char c) { return (c >= '0' && c <= '9') || c == '.'; }

/// "-", "-1", "-.5" and "+2" are words; "-x" and "--x" are options.
bool looks_like_option(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && !is_number_start(word[1]);
}

}  // namespace

const std::string* Arguments::value(const std::string& name) const {
  const auto found = options.find(name);
  return found == options.end() ? nullptr : &found->second;
}

std::vector<std::string> Arguments::files() const {
  std::vector<std::string> all = words;
  all.insert(all.end(), after_separator.begin(), after_separator.end());
  return all;
}

bool parse_arguments(const std::vector<std::string>& args, const Option* known, std::size_t count,
                     Arguments& parsed, std::string& error) {
  for (std::size_t at = 0; at < args.size(); ++at) {
    const std::string& word = args[at];
    if (parsed.separated) {
      parsed.after_separator.push_back(word);
      continue;
    }
    if (word == "--") {
      parsed.separated = true;
      continue;
    }
    if (!looks_like_option(word)) {
      parsed.words.push_back(word);
      continue;
    }
    if (word == "-h" || word == "--help") {
      parsed.help = true;
      continue;
    }
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const Option* option = nullptr;
    for (const Option* o = known; o != known + count; ++o)
      if (name == o->name) option = o;
    if (!option) {
      error = "unknown option '" + word + "'";
      return false;
    }
    if (equals != std::string::npos) {
      if (!option->takes_value) {
        error = name;
        error.append(" takes no value, in '").append(word).append("'");
        return false;
      }
      parsed.options[name] = word.substr(equals + 1);
    } else if (option->takes_value) {
      if (at + 1 == args.size()) {
        error = name + " needs a value";
        return false;
      }
      parsed.options[name] = args[++at];
    } else {
      parsed.options[name];
    }
  }
  return true;
}

}  // namespace tool
