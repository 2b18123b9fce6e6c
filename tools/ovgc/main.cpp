// ovgc: the graphics attribute library on the command line. Converts colours, one given
// or a palette on standard input, compares two colours, dumps a colour or a material,
// reads material and asset files, and draws materials and colours. Each command is a file
// of its own, registered in commands.cpp; this one finds it and ends with its outcome.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
#include "ovgcfile.h"

namespace {

using namespace tool;

const char kUsageStart[] =
    "usage: ovgc COMMAND [OPTIONS] ...\n"
    "\n"
    "A colour is written MODEL C1 C2 C3 [C4] (rgb R G B, rgba R G B A or hls H L S, each\n"
    "component in its model's scale, hue in degrees, clamped), or as CSS writes it: #rrggbb\n"
    "and the other hex forms, rgb(), hsl(), hwb(), lab(), lch(), oklab(), oklch(), color()\n"
    "or a named colour. --name NAME may follow any of them where the command keeps names.\n"
    "\n"
    "commands:\n";

const char kUsageEnd[] =
    "\n"
    "Options may stand anywhere before --, as --opt VALUE or --opt=VALUE. Every command\n"
    "takes -o FILE (--output; - for standard output), -q (--quiet: no warnings) and\n"
    "--verbose (every diagnostic: otherwise a few of each kind, then their count).\n"
    "Exit status: 0 done (compare: equal), 1 unequal, 2 bad usage or input, 3 a read or\n"
    "write failed, 4 out of memory.\n"
    "ovgc help COMMAND (or ovgc COMMAND --help) tells more; ovgc -V (--version) gives the\n"
    "version.\n";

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

/// True when `command` writes the file of --output itself (a picture), not standard output.
bool writes_output_itself(const Command& command) {
  for (std::size_t i = 0; i < command.option_count; ++i)
    if (std::string(command.options[i].name) == "--output") return true;
  return false;
}

/// Runs `command` with standard output going to `path`, through a file written beside it
/// and put in its place once the command has written everything; `output` is standard
/// output's block. A file the command reads is never the one written.
Outcome run_into(const Command& command, const Arguments& parsed, const std::string& path,
                 BlockOutput& output) {
  std::vector<std::string> inputs = parsed.files();
  inputs.emplace_back("/dev/stdin");
  for (const std::string& input : inputs)
    if (ovgc::file::same_file(path, input))
      return bad_input("--output: '" + path + "' is also " +
                       (input == "/dev/stdin" ? std::string("standard input") : "'" + input + "'") +
                       ", which " + command.name + " reads; give the output another name");
  ovgc::file::Replacement file;
  if (!file.open(path)) return io_failure("cannot create '" + path + "'", errno);
  if (!output.redirect(fileno(file.stream()))) return output_failure();
  Outcome outcome = command.run(parsed);
  errno = 0;
  std::cout.flush();
  const bool written = static_cast<bool>(std::cout);
  const int error = errno;
  output.redirect(STDOUT_FILENO);
  std::cout.clear();
  if (!written) return io_failure("cannot write '" + path + "'", error);
  // What a failed read or a lack of memory left unfinished never replaces the file.
  if (outcome.status == IO_FAILURE || outcome.status == OUT_OF_MEMORY) return outcome;
  if (!file.commit()) return io_failure("cannot write '" + path + "'", errno);
  return outcome;
}

/// The answer of a command whose library was not built, or whose module cannot be loaded.
Outcome not_built(const Command& command) {
  return bad_input(std::string(command.name) + " is not built: " + command.missing);
}

/// Runs `command` on `args`, after its options are sorted and its help given.
Outcome run(const Command& entry, const std::vector<std::string>& args, BlockOutput& output) {
  const Command& command = loaded(entry);
  if (!command.run) return not_built(command);
  Arguments parsed;
  std::string error;
  if (!parse_arguments(args, command.options, command.option_count, parsed, error))
    return bad_input(error);
  if (parsed.help) return help(command.usage);
  voice().quiet = parsed.has("--quiet");
  voice().verbose = parsed.has("--verbose");
  if (voice().quiet && voice().verbose) return bad_input("--quiet and --verbose: give one");
  const std::string* path = parsed.value("--output");
  if (!path || *path == "-" || writes_output_itself(command)) return command.run(parsed);
  return run_into(command, parsed, *path, output);
}

/// The command called `name`, or null.
const Command* find_command(const std::string& name) {
  for (const Command* command : commands())
    if (name == command->name) return command;
  return nullptr;
}

Outcome unknown_command(const std::string& name) {
  std::vector<std::string> names = {"help"};
  for (const Command* command : commands()) names.emplace_back(command->name);
  const std::string hint = did_you_mean(name, names);
  return bad_input("unknown command '" + name + "'" +
                   (hint.empty() ? std::string(" (try ovgc --help)") : hint));
}

Outcome dispatch(const std::vector<std::string>& args, BlockOutput& output) {
  if (args.empty()) return std::cerr << usage(), Outcome{BAD_INPUT, {}};
  const std::string& name = args[0];
  if (name == "--help" || name == "-h" || (name == "help" && args.size() == 1))
    return help(usage());
  if (name == "--man") return help(manual(usage()));  // for the build, which installs it
  if (name == "--version" || name == "-V") return std::cout << "ovgc " OVGC_VERSION "\n", Outcome{};
  if (name == "help") {
    if (args.size() > 2) return bad_input("help takes one command; cannot place '" + args[2] + "'");
    const Command* entry = find_command(args[1]);
    if (!entry) return unknown_command(args[1]);
    const Command& command = loaded(*entry);
    if (!command.run) return not_built(command);
    return help(command.usage);
  }
  if (const Command* command = find_command(name))
    return run(*command, {args.begin() + 1, args.end()}, output);
  return unknown_command(name);
}

/// The command line run, with standard output and standard error set up in `output` and
/// `errors`. Memory that runs out anywhere in it, the streams' set-up included, becomes an
/// outcome here, the one place.
Outcome run_command_line(int argc, char** argv, std::optional<BlockOutput>& output,
                         std::optional<BlockOutput>& errors) noexcept {
  try {
    std::ios::sync_with_stdio(false);
    output.emplace(std::cout, STDOUT_FILENO);
    errors.emplace(std::cerr, STDERR_FILENO);
    // Reading standard input flushes nothing, and neither does a message: both streams go
    // out in blocks, or line by line to a terminal.
    std::cin.tie(nullptr);
    std::cerr.tie(nullptr);
    return dispatch(std::vector<std::string>(argv + 1, argv + argc), *output);
  } catch (const std::bad_alloc&) {
    return {OUT_OF_MEMORY, "out of memory"};  // short enough to be built without allocating
  }
}

}  // namespace

int main(int argc, char** argv) {
  // To the end, so that the last flushes go through them.
  std::optional<BlockOutput> output, errors;
  const Outcome outcome = run_command_line(argc, argv, output, errors);
  if (!outcome.message.empty()) say(outcome.message);
  if (outcome.status == IO_FAILURE) return outcome.status;
  errno = 0;
  std::cout.flush();
  if (std::cout) return outcome.status;
  say(output_failure().message);
  return IO_FAILURE;
}
