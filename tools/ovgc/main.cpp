// ovgc: the graphics attribute library on the command line. Converts colours, one given
// or a palette on standard input, compares two colours, dumps a colour or a material,
// reads material and asset files, and draws materials and colours. Each command is a file
// of its own, registered in commands.cpp; this one finds it and ends with its outcome.

#include <cerrno>
#include <iomanip>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "man.h"
#include "output.h"

namespace {

using namespace tool;

const char kUsageStart[] =
    "usage: ovgc COMMAND [OPTIONS] ...\n"
    "\n"
    "A colour is written MODEL C1 C2 C3 [C4] (rgb R G B, rgba R G B A or hls H L S, each\n"
    "component in its model's scale, hue in degrees, clamped), or as CSS writes it: #rrggbb\n"
    "and the other hex forms, rgb(), rgba(), hsl(), hsla() or a named colour. --name NAME\n"
    "may follow any of them.\n"
    "\n"
    "commands:\n";

const char kUsageEnd[] =
    "\n"
    "Options may stand anywhere before --, as --opt VALUE or --opt=VALUE.\n"
    "Exit status: 0 done (compare: equal), 1 unequal, 2 bad usage or input, 3 a read or\n"
    "write failed, 4 out of memory.\n"
    "ovgc COMMAND --help tells more; ovgc --version gives the version.\n";

/// The program's help: each command that was built, with its summary and an example.
std::string usage() {
  std::ostringstream text;
  text << kUsageStart << std::left;
  for (const Command* entry : commands())
    if (const Command* command = &loaded(*entry); command->run)
      text << "  " << std::setw(10) << command->name << std::setw(40) << command->summary
           << command->example << '\n';
  text << kUsageEnd;
  return text.str();
}

/// Writes a help text; a long one goes out at once, so its failure is seen here.
Outcome help(const std::string& text) {
  std::cout << text;
  return std::cout ? Outcome{} : output_failure();
}

/// Runs `command` on `args`, after its options are sorted and its help given.
Outcome run(const Command& entry, const std::vector<std::string>& args) {
  const Command& command = loaded(entry);
  if (!command.run)
    return bad_input(std::string(command.name) + " is not built: " + command.missing);
  Arguments parsed;
  std::string error;
  if (!parse_arguments(args, command.options, command.option_count, parsed, error))
    return bad_input(error);
  if (parsed.help) return help(command.usage);
  return command.run(parsed);
}

Outcome dispatch(const std::vector<std::string>& args) {
  if (args.empty()) return std::cerr << usage(), Outcome{BAD_INPUT, {}};
  const std::string& name = args[0];
  if (name == "--help" || name == "-h") return help(usage());
  if (name == "--man") return help(manual(usage()));  // for the build, which installs it
  if (name == "--version") return std::cout << "ovgc " OVGC_VERSION "\n", Outcome{};
  for (const Command* command : commands())
    if (name == command->name) return run(*command, {args.begin() + 1, args.end()});
  return bad_input("unknown command '" + name + "' (try ovgc --help)");
}

/// The command line run, with standard output set up in `output`. Memory that runs out
/// anywhere in it, the streams' set-up included, becomes an outcome here, the one place.
Outcome run_command_line(int argc, char** argv, std::optional<BlockOutput>& output) noexcept {
  try {
    std::ios::sync_with_stdio(false);
    output.emplace();
    // Reading standard input flushes nothing: output goes out in blocks, or line by line to
    // a terminal. Standard error stays tied to standard output, so messages keep their place.
    std::cin.tie(nullptr);
    return dispatch(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    return {OUT_OF_MEMORY, "out of memory"};  // short enough to be built without allocating
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<BlockOutput> output;  // to the end, so that the last flush goes through it
  const Outcome outcome = run_command_line(argc, argv, output);
  if (!outcome.message.empty()) say(outcome.message);
  if (outcome.status == IO_FAILURE) return outcome.status;
  errno = 0;
  std::cout.flush();
  if (std::cout) return outcome.status;
  say(output_failure().message);
  return IO_FAILURE;
}
