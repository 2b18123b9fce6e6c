#ifndef OVGC_TOOL_OPTIONS_H
#define OVGC_TOOL_OPTIONS_H

// The command line of one command: options anywhere before "--", as "--opt VALUE" or
// "--opt=VALUE", and the other words in their order.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace tool {

struct Option {
  const char* name;  // with its dashes: "--to"
  bool takes_value;
  const char* alias = nullptr;  // another spelling, stored under `name`: "-o" for "--output"
};

/// The options every command takes besides its own: -o/--output FILE, -q/--quiet and
/// --verbose. A command that lists --output among its own writes that file itself.
extern const Option kCommonOptions[3];

struct Arguments {
  std::map<std::string, std::string> options;  // a flag maps to the empty string
  std::vector<std::string> words;              // the words before "--"
  std::vector<std::string> after_separator;    // the words after it
  bool separated = false;                      // "--" was given
  bool help = false;                           // -h or --help stood where an option can

  bool has(const std::string& name) const { return options.count(name) != 0; }
  /// The value given to `name`, or null when it was not given.
  const std::string* value(const std::string& name) const;
  /// The words before "--" and after it, in order: the files of a command that takes files.
  std::vector<std::string> files() const;
};

/// Sorts `args` into the `count` options of `known`, the common options and the other
/// words. A word that starts with '-' and is neither "-" nor a number is an option; an
/// unknown one (with the nearest known name suggested), a missing value or a value given
/// to a flag sets `error`, naming the word.
bool parse_arguments(const std::vector<std::string>& args, const Option* known, std::size_t count,
                     Arguments& parsed, std::string& error);

/// " (did you mean 'NAME'?)" for the one of `names` nearest to `word` when it is near
/// enough to be a typing slip, otherwise empty.
std::string did_you_mean(const std::string& word, const std::vector<std::string>& names);

}  // namespace tool

#endif
