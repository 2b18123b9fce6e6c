#ifndef OVGC_TOOL_COMMAND_H
#define OVGC_TOOL_COMMAND_H

// The commands of the program: how one ends, what one is, and the helpers their arguments
// share.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <ovgccolor_i.h>

#include "options.h"

namespace tool {

/// The exit statuses; a larger one is the worse.
enum Status { DONE = 0, UNEQUAL = 1, BAD_INPUT = 2, IO_FAILURE = 3, OUT_OF_MEMORY = 4 };

/// How a command ended: its status, and the last message for standard error, which main
/// says (empty for none). Messages about single lines or materials are said as they are met.
struct Outcome {
  Status status = DONE;
  std::string message;

  bool failed() const { return status != DONE; }
};

Outcome bad_input(std::string message);
/// A failed read or write, with the system's reason `error` when it is not 0.
Outcome io_failure(const std::string& what, int error);
/// The failure of standard output, with errno as the failed write set it.
Outcome output_failure();

/// Marks a command that lives in the program's module (see loaded).
struct InModule {};

/// One command: its name, its line in the program's help (a summary and an example), its
/// help text and options, and what it does with the arguments parsed by those options.
/// `run` is null where the library it needs was not built, `missing` then saying why, and
/// in the table's entry of a command that lives in the module.
struct Command {
  const char* name;
  const char* summary = nullptr;
  const char* example = nullptr;
  const char* usage = nullptr;
  const Option* options = nullptr;
  std::size_t option_count = 0;
  Outcome (*run)(const Arguments& parsed) = nullptr;
  const char* missing = nullptr;
  bool in_module = false;

  template <std::size_t N>
  constexpr Command(const char* name, const char* summary, const char* example, const char* usage,
                    const Option (&options)[N], Outcome (*run)(const Arguments&))
      : name(name),
        summary(summary),
        example(example),
        usage(usage),
        options(options),
        option_count(N),
        run(run) {}
  /// A command whose library was not built.
  constexpr Command(const char* name, const char* missing) : name(name), missing(missing) {}
  /// The table's entry of a command of the module.
  constexpr Command(const char* name, InModule) : name(name), in_module(true) {}
};

/// Every command, in the order of the program's help.
const std::vector<const Command*>& commands();

/// The command that an entry of the table stands for: the entry itself, or for a command
/// of the module, the module's command, the module loaded on first use (with the asset and
/// preview libraries it needs, which the other commands never load). Where the module
/// cannot be loaded, a command that is not built and says why.
const Command& loaded(const Command& entry);

/// The one file that `command` was given, into `file`; bad input for none (`hint` follows
/// "needs a file") or more than one.
Outcome one_file(const Arguments& parsed, const char* command, std::string& file,
                 const char* hint = "");

/// The dump level of option `name` (--level, or --dump), `level` staying as it is when it
/// is not given.
Outcome parse_level(const Arguments& parsed, const char* name, int& level);

/// --tolerance T, the default one when it is not given. Comparisons are strict (a
/// difference equal to the tolerance counts), so a tolerance of 0 or below is refused.
Outcome parse_tolerance(const Arguments& parsed, double& tolerance);

/// The integer of option `name` from `lowest` to `highest`, `value` staying as it is when
/// it is not given; otherwise "NAME: 'VALUE' " followed by `expected`.
Outcome parse_integer(const Arguments& parsed, const char* name, long lowest, long highest,
                      long& value, const char* expected);

/// `words` joined by single blanks.
std::string joined(const std::vector<std::string>& words);

/// The colour that `words` write, joined by blanks, named by the --name of `parsed` when
/// it has one; null with `error` set when they write none.
std::unique_ptr<OvGcColor> parse_words(const std::vector<std::string>& words,
                                       const Arguments* parsed, std::string& error);

}  // namespace tool

#endif
