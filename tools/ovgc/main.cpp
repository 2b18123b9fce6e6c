// ovgc: the graphics attribute library on the command line. Converts colours, one given
// or a palette on standard input, compares two colours, and dumps a colour or a material.
// Exit status: 0 success (and "equal"), 1 "unequal", 2 bad usage or any bad input.

#include <charconv>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fstream>

#include <ovgcmtl.h>
#include <ovgcrgbamaterial_i.h>

#include "notation.h"

namespace {

constexpr int kBadInput = 2;
constexpr std::size_t kMaxLine = 4096;

const char kUsage[] =
    "usage: ovgc COMMAND [OPTIONS] ...\n"
    "\n"
    "A colour is written MODEL C1 C2 C3 [C4] [--name NAME]: rgb R G B, rgba R G B A or\n"
    "hls H L S, each component in its model's scale (hue in degrees); values outside it\n"
    "are clamped.\n"
    "\n"
    "commands:\n"
    "  convert   convert colours into another model\n"
    "  compare   compare two colours within a tolerance\n"
    "  dump      write the diagnostic dump of a colour or of a default material\n"
    "  mtl       read a Wavefront material library: dump its materials or write it back\n"
    "\n"
    "ovgc COMMAND --help tells more; ovgc --version gives the version.\n";

const char kConvertUsage[] =
    "usage: ovgc convert --to MODEL [COLOUR]\n"
    "\n"
    "Prints COLOUR converted into MODEL (rgb, rgba or hls) on one line, in the same\n"
    "notation. Without COLOUR, converts standard input, one colour a line, and writes one\n"
    "line for each (blank lines stay blank); a bad line is reported on standard error with\n"
    "its number, and the others are still converted.\n";

const char kCompareUsage[] =
    "usage: ovgc compare [--tolerance T] COLOUR -- COLOUR\n"
    "\n"
    "Compares the first colour with the second as the first one's model does (names take\n"
    "part; the default tolerance is 1e-12). Prints 'equal' and exits 0, or prints\n"
    "'unequal' and exits 1.\n";

const char kDumpUsage[] =
    "usage: ovgc dump [--level N] COLOUR\n"
    "       ovgc dump [--level N] material\n"
    "\n"
    "Writes the journal dump of COLOUR, or of a default RGBA material, at level N (3 by\n"
    "default: the class's fields, then each base class's, one step further in).\n";

const char kMtlUsage[] =
    "usage: ovgc mtl [--level N] FILE\n"
    "       ovgc mtl --write FILE\n"
    "\n"
    "Reads the materials of a Wavefront .mtl file. Dumps each one at level N (3 by\n"
    "default), or with --write writes the file back normalised, in the statements the\n"
    "material holds. Diagnostics go to standard error with their line numbers; the exit\n"
    "status is 2 when a line was malformed.\n";

int fail(const std::string& message) {
  std::cerr << "ovgc: " << message << '\n';
  return kBadInput;
}

bool wants_help(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

/// Takes "NAME VALUE" off the front of `args` when it starts with the option `name`.
bool take_option(std::vector<std::string>& args, const char* name, std::string& value,
                 std::string& error) {
  if (args.empty() || args[0] != name) return false;
  if (args.size() < 2) {
    error = std::string(name) + " needs a value";
    return false;
  }
  value = args[1];
  args.erase(args.begin(), args.begin() + 2);
  return true;
}

/// Rejects an option where a colour should start.
bool starts_with_option(const std::vector<std::string>& args, std::string& error) {
  if (!args.empty() && args[0].size() > 1 && args[0][0] == '-' &&
      !(args[0][1] >= '0' && args[0][1] <= '9') && args[0][1] != '.') {
    error = "unknown option '" + args[0] + "'";
    return true;
  }
  return false;
}

bool parse_level(const std::string& word, int& level) {
  const char* end = word.data() + word.size();
  const auto [stop, code] = std::from_chars(word.data(), end, level);
  return !word.empty() && code == std::errc() && stop == end;
}

bool valid_model(const std::string& model) {
  return model == "rgb" || model == "rgba" || model == "hls";
}

/// Converts standard input line by line, in constant memory.
int convert_stream(const std::string& model) {
  int status = 0;
  char line[kMaxLine + 1];
  for (long number = 1;; ++number) {
    std::cin.getline(line, sizeof line);
    if (std::cin.bad() || (std::cin.eof() && std::cin.gcount() == 0)) break;
    if (std::cin.fail() && !std::cin.eof()) {  // longer than the buffer
      std::cin.clear();
      std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      status = fail("line " + std::to_string(number) + ": longer than " + std::to_string(kMaxLine) +
                    " bytes, skipped");
      continue;
    }
    // gcount counts the line break too, when there was one; zero bytes stay in the line.
    const auto taken = static_cast<std::size_t>(std::cin.gcount());
    const std::vector<std::string> words =
        tool::split_line(std::string_view(line, std::cin.eof() ? taken : taken - 1));
    if (words.empty()) {  // a blank line stays one, so output lines match input lines
      std::cout << '\n';
      continue;
    }
    std::string error;
    const std::unique_ptr<OvGcColor> color = tool::parse_color(words, error);
    const std::unique_ptr<OvGcColor> converted = color ? tool::convert(*color, model) : nullptr;
    if (!converted) {
      status = fail("line " + std::to_string(number) + ": " + (color ? "out of memory" : error));
      continue;
    }
    std::cout << tool::format(*converted) << '\n';
    if (std::cin.eof()) break;
  }
  return status;
}

int run_convert(std::vector<std::string> args) {
  if (wants_help(args)) return std::cout << kConvertUsage, 0;
  std::string model, error;
  if (!take_option(args, "--to", model, error))
    return fail(error.empty() ? "convert needs --to MODEL" : error);
  if (!valid_model(model)) return fail("unknown model '" + model + "' (expected rgb, rgba or hls)");
  if (args.empty()) return convert_stream(model);
  if (starts_with_option(args, error)) return fail(error);
  const std::unique_ptr<OvGcColor> color = tool::parse_color(args, error);
  if (!color) return fail(error);
  const std::unique_ptr<OvGcColor> converted = tool::convert(*color, model);
  if (!converted) return fail("out of memory");
  std::cout << tool::format(*converted) << '\n';
  return 0;
}

int run_compare(std::vector<std::string> args) {
  if (wants_help(args)) return std::cout << kCompareUsage, 0;
  double tolerance = OVGC_DEFAULT_TOLERANCE;
  std::string value, error;
  if (take_option(args, "--tolerance", value, error)) {
    if (!tool::parse_number(value, tolerance, error)) return fail("--tolerance: " + error);
  } else if (!error.empty()) {
    return fail(error);
  }
  if (starts_with_option(args, error)) return fail(error);
  std::vector<std::string> first, second;
  bool separated = false;
  for (const std::string& a : args) {
    if (a == "--" && !separated) {
      separated = true;
      continue;
    }
    (separated ? second : first).push_back(a);
  }
  if (!separated) return fail("compare needs two colours separated by --");
  const std::unique_ptr<OvGcColor> a = tool::parse_color(first, error);
  if (!a) return fail("first colour: " + error);
  const std::unique_ptr<OvGcColor> b = tool::parse_color(second, error);
  if (!b) return fail("second colour: " + error);
  const bool equal = a->is_equal_to(*b, tolerance);
  std::cout << (equal ? "equal" : "unequal") << '\n';
  return equal ? 0 : 1;
}

int run_dump(std::vector<std::string> args) {
  if (wants_help(args)) return std::cout << kDumpUsage, 0;
  int level = 3;
  std::string value, error;
  if (take_option(args, "--level", value, error)) {
    if (!parse_level(value, level)) return fail("--level: '" + value + "' is not an integer");
  } else if (!error.empty()) {
    return fail(error);
  }
  if (starts_with_option(args, error)) return fail(error);
  OvJournal journal(std::cout);
  const OvDebug dump_level = static_cast<OvDebug>(level);
  if (args.size() == 1 && args[0] == "material") {
    OvGcRGBAMaterial().debug(journal, dump_level, false, 0);
    return 0;
  }
  const std::unique_ptr<OvGcColor> color = tool::parse_color(args, error);
  if (!color) return fail(error);
  color->debug(journal, dump_level, false, 0);
  return 0;
}

int run_mtl(std::vector<std::string> args) {
  if (wants_help(args)) return std::cout << kMtlUsage, 0;
  int level = 3;
  bool write = false;
  std::string value, error;
  if (!args.empty() && args[0] == "--write") {
    write = true;
    args.erase(args.begin());
  } else if (take_option(args, "--level", value, error)) {
    if (!parse_level(value, level)) return fail("--level: '" + value + "' is not an integer");
  } else if (!error.empty()) {
    return fail(error);
  }
  if (args.size() != 1) return fail("mtl takes one file");
  std::ifstream in(args[0], std::ios::binary);
  if (!in) return fail("cannot open '" + args[0] + "'");
  bool malformed = false;
  const std::vector<OvGcRGBAMaterial> materials = OvGcMtl_read(in, [&](const OvGcMtlDiagnostic& d) {
    malformed |= d.kind == OvGcMtlDiagnostic::ERROR;
    std::cerr << "ovgc: " << args[0] << ":" << d.line << ": "
              << (d.kind == OvGcMtlDiagnostic::ERROR ? "error: " : "warning: ") << d.message
              << '\n';
  });
  OvJournal journal(std::cout);
  for (const OvGcRGBAMaterial& m : materials) {
    if (write)
      OvGcMtl_write(std::cout, m);
    else
      m.debug(journal, static_cast<OvDebug>(level), false, 0);
  }
  return malformed ? kBadInput : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return std::cerr << kUsage, kBadInput;
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "--help" || command == "-h") return std::cout << kUsage, 0;
  if (command == "--version") return std::cout << "ovgc " OVGC_VERSION "\n", 0;
  if (command == "convert") return run_convert(args);
  if (command == "compare") return run_compare(args);
  if (command == "dump") return run_dump(args);
  if (command == "mtl") return run_mtl(args);
  return fail("unknown command '" + command + "' (try ovgc --help)");
}
