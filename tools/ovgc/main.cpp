// ovgc: the graphics attribute library on the command line. Converts colours, one given
// or a palette on standard input, compares two colours, dumps a colour or a material,
// reads material and asset files, and draws materials and colours.
// Exit status: 0 success (and "equal"), 1 "unequal", 2 bad usage or any bad input, 3 a
// file or stream that could not be read or written, 4 out of memory.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <ovgcmaterialdiff.h>
#include <ovgcmtl.h>
#include <ovgcnotation.h>
#include <ovgcrgbamaterial_i.h>

#ifdef OVGC_HAVE_ASSETS
#include <ovgcasset.h>
#endif
#ifdef OVGC_HAVE_PREVIEW
#include <ovgcpreview.h>
#endif

#include "notation.h"
#include "options.h"
#include "ovgcfile.h"
#include "ovgctext.h"

namespace {

constexpr int kBadInput = 2;
constexpr int kIoFailure = 3;
constexpr int kOutOfMemory = 4;
constexpr std::size_t kMaxLine = 4096;

const char kUsage[] =
    "usage: ovgc COMMAND [OPTIONS] ...\n"
    "\n"
    "A colour is written MODEL C1 C2 C3 [C4] (rgb R G B, rgba R G B A or hls H L S, each\n"
    "component in its model's scale, hue in degrees, clamped), or as CSS writes it: #rrggbb\n"
    "and the other hex forms, rgb(), rgba(), hsl(), hsla() or a named colour. --name NAME\n"
    "may follow any of them.\n"
    "\n"
    "commands:\n"
    "  convert   convert colours into another model     ovgc convert --to hls rgb 1 0.5 0\n"
    "  compare   compare two colours within a tolerance  ovgc compare rgb 1 0 0 -- hls 0 0.5 1\n"
    "  dump      dump a colour or a default material     ovgc dump material\n"
    "  mtl       read a Wavefront material library       ovgc mtl scene.mtl --level 2\n"
#ifdef OVGC_HAVE_ASSETS
    "  materials read the materials of any 3D asset      ovgc materials scene.gltf\n"
#endif
#ifdef OVGC_HAVE_PREVIEW
    "  preview   draw each material as a lit sphere      ovgc preview scene.mtl -o scene.png\n"
    "  swatch    draw colours as a sheet of swatches     ovgc swatch -o sky.svg '#87ceeb' navy\n"
#endif
    "\n"
    "Options may stand anywhere before --, as --opt VALUE or --opt=VALUE.\n"
    "Exit status: 0 done (compare: equal), 1 unequal, 2 bad usage or input, 3 a read or\n"
    "write failed, 4 out of memory.\n"
    "ovgc COMMAND --help tells more; ovgc --version gives the version.\n";

const char kConvertUsage[] =
    "usage: ovgc convert --to TARGET [--linear | --srgb] [COLOUR | -]\n"
    "\n"
    "Prints COLOUR converted into TARGET on one line: a model (rgb, rgba, hls) in the\n"
    "library's notation, or a CSS notation of any model (hex, css-rgb, css-hsl, css-name:\n"
    "the colour's CSS name where it has one, otherwise hex). --linear decodes the sRGB\n"
    "values first into linear light, --srgb encodes linear values. Without COLOUR (or with\n"
    "-), converts standard input, one colour a line, and writes one line for each: blank\n"
    "lines stay blank and lines starting with # that are not a colour pass through as\n"
    "comments (one that looks like a mistyped hex colour is warned about); a bad line is\n"
    "reported on standard error with its number, and the others are still converted.\n"
    "\n"
    "example: ovgc convert --to hls rgb 1 0.5 0 --name orange\n"
    "         ovgc convert --to hex 'hsl(30 100% 50%)'\n"
    "         ovgc convert --to rgb < palette.txt\n";

const char kCompareUsage[] =
    "usage: ovgc compare [--tolerance T] COLOUR -- COLOUR\n"
    "\n"
    "Compares the first colour with the second as the first one's model does (names take\n"
    "part; the default tolerance is 1e-12). Prints 'equal' and exits 0, or prints\n"
    "'unequal' and exits 1.\n"
    "\n"
    "example: ovgc compare --tolerance 0.2 rgb 1 0 0 -- hls 6 0.5 1\n";

const char kDumpUsage[] =
    "usage: ovgc dump [--level N] COLOUR\n"
    "       ovgc dump [--level N] material\n"
    "\n"
    "Writes the journal dump of COLOUR, or of a default RGBA material, at level N (3 by\n"
    "default: the class's fields, then each base class's, one step further in).\n"
    "\n"
    "example: ovgc dump --level 2 rgba 0.5 0.25 0 0.5 --name clay\n";

#ifdef OVGC_HAVE_ASSETS
const char kMaterialsUsage[] =
    "usage: ovgc materials [--level N] [LIMITS] FILE\n"
    "       ovgc materials --mtl [LIMITS] FILE\n"
    "       ovgc materials --diff [--tolerance T] [LIMITS] A B\n"
    "\n"
    "Reads the materials of a 3D asset file of any format Assimp reads (glTF 2.0, FBX,\n"
    "COLLADA, 3DS, OBJ, PLY, Blender, ...). Dumps each one at level N (3 by default), or\n"
    "with --mtl writes them as a Wavefront material library; with --diff lists, material by\n"
    "material, the fields of A that differ from B's beyond the tolerance (1e-12 by default).\n"
    "Assimp runs in a process of its own, so a file that crashes it is only an error. LIMITS:\n"
    "--import-seconds S gives it S seconds (30 and 1 per MiB of the file by default), and\n"
    "--import-megabytes M, M MiB of memory (1024 and 16 per MiB of the file by default).\n"
    "What was approximated or left out is said on standard error. Exit status: 1 when the\n"
    "files differ, 2 when a file is not one Assimp reads or the importer failed on it, 3 when\n"
    "it cannot be read, 4 when memory ran out.\n"
    "\n"
    "example: ovgc materials --mtl scene.gltf > scene.mtl\n";
#endif

const char kMtlUsage[] =
    "usage: ovgc mtl [--level N] FILE\n"
    "       ovgc mtl --write FILE\n"
    "       ovgc mtl --diff [--tolerance T] A B\n"
    "\n"
    "Reads the materials of a Wavefront .mtl file (standard input for -). Dumps each one at\n"
    "level N (3 by default), or with --write writes the file back normalised, in the\n"
    "statements the material holds; with --diff lists the fields that differ, material by\n"
    "material (exit status 1 when any does). Diagnostics go to standard error with their line\n"
    "numbers; the exit status is 2 when a line was malformed, 3 when the file cannot be\n"
    "read.\n"
    "\n"
    "example: ovgc mtl scene.mtl --level 2\n";

#ifdef OVGC_HAVE_PREVIEW
const char kPreviewUsage[] =
    "usage: ovgc preview [--size N] FILE -o OUT\n"
    "\n"
    "Draws each material of FILE, a Wavefront .mtl file or (where ovgc reads assets) any 3D\n"
    "asset, as a lit sphere N pixels across (128 by default, at most 4096) with its name\n"
    "under it, on one sheet written as PNG, SVG or PDF as OUT's extension says. Texture\n"
    "files are looked up beside FILE; a texture that cannot be read shows as a magenta and\n"
    "black corner and is reported. Exit status: 2 when FILE holds no materials or a texture\n"
    "could not be shown (the sheet is still written), 3 when a file cannot be read or OUT\n"
    "cannot be written.\n"
    "\n"
    "example: ovgc preview scene.mtl -o scene.png --size 192\n";

const char kSwatchUsage[] =
    "usage: ovgc swatch [--size N] -o OUT [COLOUR ...]\n"
    "\n"
    "Draws each COLOUR (one argument each: quote a colour of several words) as a tile N\n"
    "pixels across (128 by default, at most 4096), filled with it, its name and hex value\n"
    "written on it in black or white, whichever reads better; without COLOUR, the palette\n"
    "on standard input, one colour a line (blank lines and comments skipped). The sheet is\n"
    "PNG, SVG or PDF as OUT's extension says. A bad colour is reported and the others are\n"
    "still drawn, with exit status 2.\n"
    "\n"
    "example: ovgc swatch -o sky.svg '#87ceeb' 'rgb 0 0 0.5 --name navy' 'hsl(200 60% 40%)'\n";
#endif

/// Standard output in blocks of 64 KiB, written straight to its descriptor, in place of
/// the stream's own buffer while it lives: a million-line palette takes about a thousand
/// writes. A failed write fails the stream, with errno as the system set it, and every
/// later one.
class BlockOutput : public std::streambuf {
 public:
  BlockOutput() : old_(std::cout.rdbuf(this)) { setp(buffer_, buffer_ + sizeof buffer_); }
  BlockOutput(const BlockOutput&) = delete;
  BlockOutput& operator=(const BlockOutput&) = delete;
  ~BlockOutput() override {
    std::cout.flush();
    std::cout.rdbuf(old_);
  }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::streamsize done = 0;
    while (done < n) {
      if (pptr() == epptr() && !drain()) break;
      const std::streamsize room = std::min<std::streamsize>(epptr() - pptr(), n - done);
      std::memcpy(pptr(), s + done, static_cast<std::size_t>(room));
      pbump(static_cast<int>(room));
      done += room;
    }
    return done;
  }

  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    for (const char* p = pbase(); !failed_ && p < pptr();) {
      const ssize_t wrote = ::write(STDOUT_FILENO, p, static_cast<std::size_t>(pptr() - p));
      if (wrote > 0)
        p += wrote;
      else if (wrote == 0 || errno != EINTR)
        failed_ = true;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return !failed_;
  }

  std::streambuf* const old_;
  bool failed_ = false;
  char buffer_[1 << 16];
};

/// True when standard output is a terminal: then each line is flushed as it is written.
bool interactive = false;

/// `text` with each byte that could steer a terminal (C0 and C1 controls, DEL) written as
/// \xHH, so that what a file holds shows as it is and stays on one line.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1 = byte == 0xc2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9f;
    if (byte >= 0x20 && byte != 0x7f && !c1) {
      out += text[i];
      continue;
    }
    const char* hex = "0123456789abcdef";
    for (unsigned char b : {byte, c1 ? static_cast<unsigned char>(text[++i]) : byte}) {
      out.append("\\x").append(1, hex[b >> 4]).append(1, hex[b & 15]);
      if (!c1) break;
    }
  }
  return out;
}

/// Writes one message line on standard error, escaped.
void say(std::string_view message) { std::cerr << "ovgc: " << escaped(message) << '\n'; }

int fail(const std::string& message) {
  say(message);
  return kBadInput;
}

/// The message of a failed read or write, with the system's reason when it gave one.
int io_failure(const std::string& what, int error) {
  say(error ? what + ": " + std::strerror(error) : what);
  return kIoFailure;
}

/// False, after saying so, once standard output has failed.
bool output_ok() {
  if (std::cout) return true;
  io_failure("cannot write standard output", errno);
  return false;
}

/// Writes one line of output; false, after saying so, when standard output fails.
bool write_line(std::string_view line) {
  // Straight into the stream's buffer: a line is too short to pay for the stream's checks.
  std::streambuf& out = *std::cout.rdbuf();
  const auto size = static_cast<std::streamsize>(line.size());
  if (out.sputn(line.data(), size) != size || out.sputc('\n') == std::char_traits<char>::eof())
    std::cout.setstate(std::ios::badbit);
  if (interactive) std::cout.flush();
  return output_ok();
}

/// Writes a help text; a long one goes out at once, so its failure is seen here.
int usage(const char* text) {
  std::cout << text;
  return output_ok() ? 0 : kIoFailure;
}

/// The level of --level, 3 when it is not given; false when it is not an integer.
bool parse_level(const tool::Arguments& parsed, int& level) {
  level = 3;
  const auto found = parsed.options.find("--level");
  if (found == parsed.options.end()) return true;
  long value = 0;
  if (OvGc_parse_integer(found->second, value, INT_MIN, INT_MAX) != OvGcNumberError::NONE)
    return false;
  level = static_cast<int>(value);
  return true;
}

/// The tolerance of --tolerance, the default one when it is not given. Comparisons are
/// strict (a difference equal to the tolerance counts), so a tolerance of 0 or below would
/// make every value differ from itself: it is refused.
bool parse_tolerance(const tool::Arguments& parsed, double& tolerance, int& status) {
  tolerance = OVGC_DEFAULT_TOLERANCE;
  const auto given = parsed.options.find("--tolerance");
  if (given == parsed.options.end()) return true;
  std::string error;
  if (!tool::parse_number(given->second, tolerance, error)) {
    status = fail("--tolerance: " + error);
    return false;
  }
  if (tolerance > 0) return true;
  status = fail("--tolerance: '" + given->second +
                "' is not above 0; a difference counts when it reaches the tolerance");
  return false;
}

/// Parses the arguments of a command, and its --level into `level` where it takes one.
/// False, with the exit status in `status`, when the command ends here: on bad usage, or
/// after printing its help.
bool parse(const std::vector<std::string>& args, std::initializer_list<tool::Option> known,
           const char* help, tool::Arguments& parsed, int& status, int* level = nullptr) {
  std::string error;
  if (!tool::parse_arguments(args, known, parsed, error)) {
    status = fail(error);
    return false;
  }
  if (parsed.help) {
    status = usage(help);
    return false;
  }
  if (level && !parse_level(parsed, *level)) {
    status = fail("--level: '" + parsed.options["--level"] + "' is not an integer");
    return false;
  }
  return true;
}

/// The colour that `words` write, joined by blanks, named by the --name of `parsed` when
/// it has one; null with `error` set when they write none.
std::unique_ptr<OvGcColor> parse_words(const std::vector<std::string>& words,
                                       const tool::Arguments* parsed, std::string& error) {
  std::string text;
  for (const std::string& word : words) text.append(text.empty() ? "" : " ").append(word);
  std::unique_ptr<OvGcColor> color = OvGc_parse_color(text, &error);
  if (!color && error.empty()) error = "out of memory";
  if (!color || !parsed) return color;
  const auto name = parsed->options.find("--name");
  if (name != parsed->options.end()) color->set_name(OvString(name->second));
  return color;
}

using Transfer = std::unique_ptr<OvGcColor> (*)(const OvGcColor&) noexcept;

/// What convert does to each colour: the transfer asked for, if any, then the target.
struct Conversion {
  const tool::Target* target;
  Transfer transfer;
};

/// `color` converted as `how` says, into `out`; false, with `out` empty, when memory ran out.
bool convert_one(const OvGcColor& color, const Conversion& how, std::string& out) {
  if (!how.transfer) return tool::converted(color, *how.target, out);
  const std::unique_ptr<OvGcColor> moved = how.transfer(color);
  if (moved) return tool::converted(*moved, *how.target, out);
  out.clear();
  return false;
}

/// Reads standard input in blocks, in constant memory, and gives each line to
/// `take(number, text)` without its line break (zero bytes stay in it); `take` returns
/// false to stop. A line longer than kMaxLine bytes, not counting the carriage return of a
/// CRLF line break, is skipped and said, and `status`
/// becomes the bad-input status. False, after saying so, when reading failed.
template <class Take>
bool for_each_line(int& status, Take take) {
  std::vector<char> block(1 << 16);
  std::string carry;  // the start of a line that the block ended in
  bool too_long = false;
  long number = 1;
  // Ends the line of `piece` (the rest of it after carry); false when `take` stops.
  const auto line = [&](std::string_view piece) {
    const long n = number++;
    const std::size_t size = carry.size() + piece.size();
    const bool crlf =
        !piece.empty() ? piece.back() == '\r' : !carry.empty() && carry.back() == '\r';
    if (too_long || size > kMaxLine + crlf) {
      too_long = false;
      carry.clear();
      status = fail("line " + std::to_string(n) + ": longer than " + std::to_string(kMaxLine) +
                    " bytes, skipped");
      return true;
    }
    if (carry.empty()) return take(n, piece);
    carry.append(piece);
    const bool more = take(n, std::string_view(carry));
    carry.clear();
    return more;
  };
  for (;;) {
    // Straight from the descriptor, which nothing else reads: a terminal gives each line as
    // it is typed, a file or pipe a block at a time.
    ssize_t got;
    do got = ::read(STDIN_FILENO, block.data(), block.size());
    while (got < 0 && errno == EINTR);
    if (got < 0) return io_failure("cannot read standard input", errno), false;
    if (got == 0) {
      if (!carry.empty() || too_long) line(std::string_view());  // the last line, unended
      return true;
    }
    const char* p = block.data();
    const char* const end = p + got;
    while (p < end) {
      const auto* stop = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (!stop) {
        too_long = too_long || carry.size() + (end - p) > kMaxLine + 1;  // room for a CR
        if (too_long)
          carry.clear();
        else
          carry.append(p, end);
        break;
      }
      if (!line(std::string_view(p, stop - p))) return true;
      p = stop + 1;
    }
  }
}

/// What a palette line holds.
enum class PaletteLine { COLOUR, BLANK, COMMENT, BAD };

/// Reads palette line `number`: a colour into `color`; a blank line; a comment, a line
/// starting with # that is not a whole colour (said when it looks like a mistyped hex
/// colour, so that no typo passes unseen); or a bad line, with `error` saying why (empty
/// when memory ran out).
PaletteLine palette_line(long number, std::string_view text, std::unique_ptr<OvGcColor>& color,
                         std::string& error) {
  const std::string_view trimmed = ovgc::text::trim(text);
  if (trimmed.empty()) return PaletteLine::BLANK;
  error.clear();
  color = OvGc_parse_color(text, &error);
  if (color) return PaletteLine::COLOUR;
  if (error.empty() || trimmed[0] != '#') return PaletteLine::BAD;
  if (tool::looks_like_hex(trimmed))
    say("warning: line " + std::to_string(number) + ": " + error + "; passed through as a comment");
  return PaletteLine::COMMENT;
}

/// Converts standard input line by line, in constant memory.
int convert_stream(const Conversion& how) {
  int status = 0;
  bool written = true;
  std::string out;  // each line's text, in one buffer
  std::unique_ptr<OvGcColor> color;
  std::string error;
  const bool read = for_each_line(status, [&](long number, std::string_view text) {
    const PaletteLine kind = palette_line(number, text, color, error);
    if (kind == PaletteLine::BLANK || kind == PaletteLine::COMMENT) {
      // Blank lines and comments pass through, so output lines match input lines.
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      return written = write_line(kind == PaletteLine::BLANK ? std::string_view() : text);
    }
    if (kind == PaletteLine::COLOUR && convert_one(*color, how, out))
      return written = write_line(out);
    status = fail("line " + std::to_string(number) + ": " +
                  (kind == PaletteLine::COLOUR || error.empty() ? "out of memory" : error));
    return true;
  });
  return read && written ? status : kIoFailure;
}

int run_convert(const std::vector<std::string>& args) {
  tool::Arguments parsed;
  int status = 0;
  if (!parse(args, {{"--to", true}, {"--name", true}, {"--linear", false}, {"--srgb", false}},
             kConvertUsage, parsed, status))
    return status;
  if (parsed.separated) return fail("convert takes no --");
  if (!parsed.has("--to")) return fail("convert needs --to MODEL");
  const std::string& to = parsed.options["--to"];
  Conversion how{tool::find_target(to), nullptr};
  if (!how.target)
    return fail("unknown model '" + to + "' (expected " + tool::target_names() + ")");
  if (parsed.has("--linear") && parsed.has("--srgb"))
    return fail("--linear and --srgb go in opposite directions; give one");
  if (parsed.has("--linear")) how.transfer = &OvGc_srgb_to_linear;
  if (parsed.has("--srgb")) how.transfer = &OvGc_linear_to_srgb;
  if (parsed.words.empty() || (parsed.words.size() == 1 && parsed.words[0] == "-")) {
    if (parsed.has("--name")) return fail("--name goes with a colour given on the command line");
    return convert_stream(how);
  }
  std::string error;
  const std::unique_ptr<OvGcColor> color = parse_words(parsed.words, &parsed, error);
  if (!color) return fail(error);
  std::string out;
  if (!convert_one(*color, how, out)) return fail("out of memory");
  return write_line(out) ? 0 : kIoFailure;
}

int run_compare(const std::vector<std::string>& args) {
  tool::Arguments parsed;
  int status = 0;
  if (!parse(args, {{"--tolerance", true}, {"--name", true}}, kCompareUsage, parsed, status))
    return status;
  double tolerance = 0;
  if (!parse_tolerance(parsed, tolerance, status)) return status;
  if (!parsed.separated) return fail("compare needs two colours separated by --");
  // The words after -- are the second colour as written, its own --name included.
  std::string error;
  const std::unique_ptr<OvGcColor> a = parse_words(parsed.words, &parsed, error);
  if (!a) return fail("first colour: " + error);
  const std::unique_ptr<OvGcColor> b = parse_words(parsed.after_separator, nullptr, error);
  if (!b) return fail("second colour: " + error);
  const bool equal = a->is_equal_to(*b, tolerance);
  if (!write_line(equal ? "equal" : "unequal")) return kIoFailure;
  return equal ? 0 : 1;
}

int run_dump(const std::vector<std::string>& args) {
  tool::Arguments parsed;
  int status = 0, level = 3;
  if (!parse(args, {{"--level", true}, {"--name", true}}, kDumpUsage, parsed, status, &level))
    return status;
  if (parsed.separated) return fail("dump takes no --");
  OvJournal journal(std::cout);
  const OvDebug dump_level = static_cast<OvDebug>(level);
  if (!parsed.words.empty() && parsed.words[0] == "material") {
    if (parsed.words.size() > 1)
      return fail("dump material: cannot place '" + parsed.words[1] + "'");
    if (parsed.has("--name")) return fail("--name goes with a colour");
    OvGcRGBAMaterial().debug(journal, dump_level, false, 0);
    return 0;
  }
  std::string error;
  const std::unique_ptr<OvGcColor> color = parse_words(parsed.words, &parsed, error);
  if (!color) return fail(error);
  color->debug(journal, dump_level, false, 0);
  return 0;
}

/// Lists, material by material, the fields of `a` that differ from `b`'s; 1 when any does.
int diff(const std::vector<OvGcRGBAMaterial>& a, const std::vector<OvGcRGBAMaterial>& b,
         const std::string& a_name, const std::string& b_name, double tolerance) {
  bool differ = a.size() != b.size();
  if (differ)
    if (!write_line(a_name + " has " + std::to_string(a.size()) + " materials, " + b_name + " " +
                    std::to_string(b.size())))
      return kIoFailure;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    std::string fields;
    OvGc_material_differences(a[i], b[i], tolerance, [&fields](const char* label) {
      fields.append(fields.empty() ? "" : ", ").append(label);
    });
    if (fields.empty()) continue;
    differ = true;
    std::string line = "material " + std::to_string(i);
    line.append(" '").append(escaped(a[i].get_name().view())).append("': ").append(fields);
    if (!write_line(line)) return kIoFailure;
  }
  return differ ? 1 : 0;
}

#if defined(OVGC_HAVE_ASSETS) || defined(OVGC_HAVE_PREVIEW)
/// "FILE: material N 'NAME'", where a message about one material of a file begins.
std::string material_place(const std::string& path, long index, std::string_view name) {
  std::string where = path;
  where.append(": material ").append(std::to_string(index)).append(" '").append(name).append("'");
  return where;
}
#endif

/// Says each diagnostic of the MTL reader on `source`, and notes in `malformed` an error.
OvGcMtlReport mtl_report(const std::string& source, bool& malformed) {
  return [&source, &malformed](const OvGcMtlDiagnostic& d) {
    malformed |= d.kind == OvGcMtlDiagnostic::ERROR;
    say(source + ":" + std::to_string(d.line) + ": " +
        (d.kind == OvGcMtlDiagnostic::ERROR ? "error: " : "warning: ") + d.message);
  };
}

/// The materials of an MTL file, or the status that ends the command: 3 when it cannot be
/// read to its end. With `most`, keeps no more than that many and fails beyond it: what a
/// sheet can hold.
int read_mtl(const std::string& path, std::vector<OvGcRGBAMaterial>& materials,
             std::size_t most = std::numeric_limits<std::size_t>::max()) {
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) return io_failure("cannot open '" + path + "'", errno);
  }
  bool malformed = false;
  std::size_t seen = 0;
  const bool whole = OvGcMtl_read_each(
      path == "-" ? std::cin : file,
      [&](const OvGcRGBAMaterial& m) {
        if (++seen <= most) materials.push_back(m);
      },
      mtl_report(path == "-" ? "<stdin>" : path, malformed));
  if (!whole) return kIoFailure;
  if (seen > most) {
    materials.clear();
    return fail("'" + path + "' holds " + std::to_string(seen) + " materials; a sheet of tiles " +
                "this size holds " + std::to_string(most));
  }
  return malformed ? kBadInput : 0;
}

int run_mtl(const std::vector<std::string>& args) {
  tool::Arguments parsed;
  int status = 0, level = 3;
  if (!parse(args,
             {{"--level", true}, {"--write", false}, {"--diff", false}, {"--tolerance", true}},
             kMtlUsage, parsed, status, &level))
    return status;
  if (parsed.has("--diff")) {
    double tolerance = 0;
    if (!parse_tolerance(parsed, tolerance, status)) return status;
    if (parsed.words.size() != 2) return fail("mtl --diff takes two files");
    if (parsed.words[0] == "-" && parsed.words[1] == "-")
      return fail("mtl --diff reads standard input for one file only");
    std::vector<OvGcRGBAMaterial> a, b;
    const int read_a = read_mtl(parsed.words[0], a);
    if (read_a == kIoFailure) return read_a;
    const int read_b = read_mtl(parsed.words[1], b);
    if (read_b == kIoFailure) return read_b;
    // A malformed file is bad input, whatever the rest of it says.
    const int differ = diff(a, b, parsed.words[0], parsed.words[1], tolerance);
    return differ == kIoFailure ? differ : std::max({differ, read_a, read_b});
  }
  const bool write = parsed.has("--write");
  if (write && parsed.has("--level")) return fail("--write writes the file; it takes no --level");
  std::vector<std::string> files = parsed.words;
  files.insert(files.end(), parsed.after_separator.begin(), parsed.after_separator.end());
  if (files.empty()) return fail("mtl needs a file (- for standard input)");
  if (files.size() > 1) return fail("mtl takes one file; cannot place '" + files[1] + "'");
  const std::string& path = files[0];
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) return io_failure("cannot open '" + path + "'", errno);
  }
  std::istream& in = path == "-" ? std::cin : file;
  const std::string source = path == "-" ? "<stdin>" : path;
  bool malformed = false, written = true;
  OvJournal journal(std::cout);
  // Each material is written as soon as it is read; after a failed write the rest is only
  // read through.
  const bool whole = OvGcMtl_read_each(
      in,
      [&](const OvGcRGBAMaterial& m) {
        if (!written) return;
        if (write)
          OvGcMtl_write(std::cout, m,
                        [&](const OvGcMtlDiagnostic& d) { say("warning: " + d.message); });
        else
          m.debug(journal, static_cast<OvDebug>(level), false, 0);
        written = output_ok();
      },
      mtl_report(source, malformed));
  if (!whole || !written) return kIoFailure;
  return malformed ? kBadInput : 0;
}

#ifdef OVGC_HAVE_ASSETS
/// The materials of an asset file, read by the isolated importer, or the status that ends
/// the command.
int read_asset(const std::string& path, std::vector<OvGcRGBAMaterial>& materials,
               const OvGcImportLimits& limits = {}) {
  int status = 0;
  const bool read = OvGcAsset_read_isolated(
      path, materials,
      [&path, &status](const OvGcAssetDiagnostic& d) {
        if (d.cause == OvGcAssetDiagnostic::UNREADABLE) {
          say(d.message);
        } else {
          const std::string where =
              d.material >= 0 ? material_place(path, d.material, d.name) : path;
          say(where + (d.kind == OvGcAssetDiagnostic::ERROR ? ": error: " : ": warning: ") +
              d.message);
        }
        if (d.kind != OvGcAssetDiagnostic::ERROR) return;
        const int cause = d.cause == OvGcAssetDiagnostic::UNREADABLE      ? kIoFailure
                          : d.cause == OvGcAssetDiagnostic::OUT_OF_MEMORY ? kOutOfMemory
                                                                          : kBadInput;
        status = std::max(status, cause);
      },
      limits);
  return read || status ? status : kBadInput;
}

int run_materials(const std::vector<std::string>& args) {
  tool::Arguments parsed;
  int status = 0, level = 3;
  if (!parse(args,
             {{"--level", true},
              {"--mtl", false},
              {"--diff", false},
              {"--tolerance", true},
              {"--import-seconds", true},
              {"--import-megabytes", true}},
             kMaterialsUsage, parsed, status, &level))
    return status;
  OvGcImportLimits limits;
  if (parsed.has("--import-seconds")) {
    const std::string& given = parsed.options["--import-seconds"];
    std::string error;
    if (!tool::parse_number(given, limits.seconds, error) || !(limits.seconds > 0) ||
        limits.seconds > 1e6)
      return fail("--import-seconds: '" + given + "' is not a number of seconds above 0");
  }
  if (parsed.has("--import-megabytes")) {
    const std::string& given = parsed.options["--import-megabytes"];
    long value = 0;
    if (OvGc_parse_integer(given, value, 1, LONG_MAX) != OvGcNumberError::NONE)
      return fail("--import-megabytes: '" + given + "' is not a whole number of MiB above 0");
    limits.megabytes = static_cast<unsigned long>(value);
  }
  std::vector<std::string> files = parsed.words;
  files.insert(files.end(), parsed.after_separator.begin(), parsed.after_separator.end());
  if (parsed.has("--diff")) {
    double tolerance = 0;
    if (!parse_tolerance(parsed, tolerance, status)) return status;
    if (files.size() != 2) return fail("materials --diff takes two files");
    std::vector<OvGcRGBAMaterial> a, b;
    if ((status = read_asset(files[0], a, limits)) || (status = read_asset(files[1], b, limits)))
      return status;
    return diff(a, b, files[0], files[1], tolerance);
  }
  if (parsed.has("--mtl") && parsed.has("--level")) return fail("--mtl takes no --level");
  if (files.size() != 1)
    return fail(files.empty() ? "materials needs a file"
                              : "materials takes one file; cannot place '" + files[1] + "'");
  std::vector<OvGcRGBAMaterial> materials;
  if ((status = read_asset(files[0], materials, limits))) return status;
  OvJournal journal(std::cout);
  for (const OvGcRGBAMaterial& m : materials) {
    if (parsed.has("--mtl"))
      OvGcMtl_write(std::cout, m, [](const OvGcMtlDiagnostic& d) { say("warning: " + d.message); });
    else
      m.debug(journal, static_cast<OvDebug>(level), false, 0);
    if (!output_ok()) return kIoFailure;
  }
  return 0;
}
#endif

#ifdef OVGC_HAVE_PREVIEW
/// Parses the arguments of a command that draws: its -o OUT, checked to be a file a sheet
/// writes, and its --size (128 by default). False, with the exit status, when it ends here.
bool parse_picture(const std::vector<std::string>& args, const char* command, const char* help,
                   tool::Arguments& parsed, std::string& out, int& size, int& status) {
  if (!parse(args, {{"-o", true}, {"--size", true}}, help, parsed, status)) return false;
  size = 128;
  const auto given = parsed.options.find("--size");
  long value = 0;
  if (given != parsed.options.end()) {
    if (OvGc_parse_integer(given->second, value, 1, OVGC_PREVIEW_MAX_SIZE) !=
        OvGcNumberError::NONE) {
      status = fail("--size: '" + given->second + "' is not a whole number of pixels from 1 to " +
                    std::to_string(OVGC_PREVIEW_MAX_SIZE));
      return false;
    }
    size = static_cast<int>(value);
  }
  const auto output = parsed.options.find("-o");
  if (output == parsed.options.end()) {
    status = fail(std::string(command) + " needs -o OUT (a .png, .svg or .pdf file)");
    return false;
  }
  out = output->second;
  if (OvGcSheet::writes(out)) return true;
  status = fail("-o: cannot tell the format of '" + out + "': give it a .png, .svg or .pdf name");
  return false;
}

/// The status of the sheet's failure, after saying what it was.
int sheet_failure(const OvGcSheet& sheet) {
  say(sheet.error());
  switch (sheet.failure()) {
    case OvGcSheet::OUT_OF_MEMORY:
      return kOutOfMemory;
    case OvGcSheet::WRITE:
      return kIoFailure;
    default:
      return kBadInput;
  }
}

/// 0 when the output `out` is none of the command's `inputs`; otherwise the bad-usage
/// status, after saying which input it is (`inputs` pairs each file with what it is).
int refuse_input_as_output(const std::string& out,
                           const std::vector<std::pair<std::string, std::string>>& inputs) {
  for (const auto& [file, what] : inputs)
    if (ovgc::file::same_file(out, file))
      return fail("-o: '" + out + "' is also " + what + "; give the output another name");
  return 0;
}

/// Opens `sheet` for `count` tiles of `size` pixels; 0, or the status that ends the command.
int open_sheet(OvGcSheet& sheet, const std::string& out, std::size_t count, int size, int lines,
               OvGcSheet::Captions captions) {
  if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return fail("too many tiles for one sheet");
  return sheet.open(out, static_cast<int>(count), size, size, lines, captions)
             ? 0
             : sheet_failure(sheet);
}

/// No sheet of tiles `size` pixels across holds more than this many, so reading stops there.
std::size_t most_tiles(int size) {
  const long tile = static_cast<long>(size + OvGcSheet::MARGIN) * (size + OvGcSheet::MARGIN);
  return static_cast<std::size_t>(OvGcSheet::MAX_PIXELS / tile);
}

int run_preview(const std::vector<std::string>& args) {
  tool::Arguments parsed;
  int status = 0, size = 0;
  std::string out;
  if (!parse_picture(args, "preview", kPreviewUsage, parsed, out, size, status)) return status;
  std::vector<std::string> files = parsed.words;
  files.insert(files.end(), parsed.after_separator.begin(), parsed.after_separator.end());
  if (files.size() != 1)
    return fail(files.empty() ? "preview needs a file"
                              : "preview takes one file; cannot place '" + files[1] + "'");
  const std::string& path = files[0];
  std::vector<OvGcRGBAMaterial> materials;
  if (ovgc::text::same_letters(ovgc::text::extension(path), "mtl")) {
    status = read_mtl(path, materials, most_tiles(size));
  } else {
#ifdef OVGC_HAVE_ASSETS
    status = read_asset(path, materials);
#else
    return fail("'" + path + "' is not a .mtl file, and this ovgc reads no other assets");
#endif
  }
  if (status == kIoFailure || (status && materials.empty())) return status;
  if (materials.empty()) return fail("'" + path + "' holds no materials");
  OvGcPreviewScene scene;
  const std::size_t slash = path.find_last_of('/');
  scene.directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // What the sheet is drawn from is never written over, whatever name it goes by.
  std::vector<std::pair<std::string, std::string>> inputs = {{path, "the file drawn"}};
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const std::string texture = OvGcPreview_texture_path(materials[i], scene);
    if (!texture.empty())
      inputs.emplace_back(
          texture, "the texture of " +
                       material_place(path, static_cast<long>(i), materials[i].get_name().view()));
  }
  if (const int refused = refuse_input_as_output(out, inputs)) return refused;
  OvGcSheet sheet;
  if (const int opened = open_sheet(sheet, out, materials.size(), size, 1, OvGcSheet::BELOW))
    return opened;
  OvGcTextureCache textures;  // a texture that several materials share is read once
  for (std::size_t i = 0; i < materials.size(); ++i) {
    OvGcImage image;
    std::string problem;
    const std::string name(materials[i].get_name().view());
    if (!OvGcPreview_render_sphere(materials[i], size, image, problem, scene, textures))
      throw std::bad_alloc();  // the size was checked: only memory can fail here
    if (!problem.empty()) {
      say(material_place(path, static_cast<long>(i), name).append(": ").append(problem));
      status = kBadInput;
    }
    if (!sheet.add(image, {name})) return sheet_failure(sheet);
  }
  return sheet.close() ? status : sheet_failure(sheet);
}

int run_swatch(const std::vector<std::string>& args) {
  tool::Arguments parsed;
  int status = 0, size = 0;
  std::string out;
  if (!parse_picture(args, "swatch", kSwatchUsage, parsed, out, size, status)) return status;
  if (parsed.separated) return fail("swatch takes no --");
  const std::size_t most = most_tiles(size);
  std::vector<std::unique_ptr<OvGcColor>> colors;
  const auto take = [&](std::string_view text, const std::string& where) {
    std::string error;
    std::unique_ptr<OvGcColor> color = OvGc_parse_color(text, &error);
    if (!color && error.empty()) throw std::bad_alloc();
    if (!color) return void(status = fail(where + error));
    colors.push_back(std::move(color));
  };
  if (!parsed.words.empty()) {
    for (const std::string& word : parsed.words) take(word, "'" + word + "': ");
  } else {
    bool full = false;
    std::unique_ptr<OvGcColor> color;
    std::string error;
    const bool read = for_each_line(status, [&](long number, std::string_view text) {
      const PaletteLine kind = palette_line(number, text, color, error);
      if (kind == PaletteLine::BAD && error.empty()) throw std::bad_alloc();
      if (kind == PaletteLine::BAD) status = fail("line " + std::to_string(number) + ": " + error);
      if (kind == PaletteLine::COLOUR) colors.push_back(std::move(color));
      return !(full = colors.size() > most);
    });
    if (!read) return kIoFailure;
    if (full)
      return fail("more colours than one sheet of " + std::to_string(size) + "-pixel tiles holds");
  }
  if (colors.empty()) return status ? status : fail("swatch needs at least one colour");
  if (parsed.words.empty())
    if (const int refused = refuse_input_as_output(out, {{"/dev/stdin", "standard input"}}))
      return refused;
  OvGcSheet sheet;
  if (const int opened = open_sheet(sheet, out, colors.size(), size, 2, OvGcSheet::ON_IMAGE))
    return opened;
  for (const auto& color : colors) {
    OvGcImage image;
    if (!OvGcPreview_render_swatch(*color, size, size, image)) throw std::bad_alloc();
    // The name, or the CSS name of the value where it has one; then the value.
    std::string name(color->get_name().view());
    const std::string hex = OvGc_format_color(*color, OvGcNotation::HEX);
    if (name.empty()) {
      name = OvGc_format_color(*color, OvGcNotation::CSS_NAME);
      if (name == hex) name.clear();
    }
    const std::string value = hex.substr(0, hex.find(' '));
    if (!sheet.add(image, {name, value})) return sheet_failure(sheet);
  }
  return sheet.close() ? status : sheet_failure(sheet);
}
#endif

int run(std::vector<std::string> args) {
  if (args.empty()) return std::cerr << kUsage, kBadInput;
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "--help" || command == "-h") return usage(kUsage);
  if (command == "--version") return std::cout << "ovgc " OVGC_VERSION "\n", 0;
  if (command == "convert") return run_convert(args);
  if (command == "compare") return run_compare(args);
  if (command == "dump") return run_dump(args);
  if (command == "mtl") return run_mtl(args);
#ifdef OVGC_HAVE_ASSETS
  if (command == "materials") return run_materials(args);
#endif
#ifdef OVGC_HAVE_PREVIEW
  if (command == "preview") return run_preview(args);
  if (command == "swatch") return run_swatch(args);
#endif
  return fail("unknown command '" + command + "' (try ovgc --help)");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::ios::sync_with_stdio(false);
    BlockOutput output;
    // Reading standard input flushes nothing: output goes out in blocks, or line by line to
    // a terminal. Standard error stays tied to standard output, so messages keep their place.
    interactive = isatty(STDOUT_FILENO) == 1;
    std::cin.tie(nullptr);
    const int status = run(std::vector<std::string>(argv + 1, argv + argc));
    if (status == kIoFailure) return status;
    errno = 0;
    std::cout.flush();
    return output_ok() ? status : kIoFailure;
  } catch (const std::bad_alloc&) {
    std::cerr << "ovgc: out of memory\n";  // nothing here may allocate
    return kOutOfMemory;
  }
}
