// The ovgc program, run as a user runs it: arguments, standard input, output and status.

#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ovgcpbrmaterial.h>

namespace {

// What one finished run left behind: the bytes of both output streams and the exit status. The
// statuses expected below are 0 for done or equal, 1 for unequal or different, 2 for bad usage or
// bad input among others, 3 for a failed open, read or write, and 4 for memory running out.
struct Outcome {
  std::string out, err;
  int status;
};

// Copies the file byte for byte through its stream buffer, so zero bytes and carriage returns
// survive. A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A temporary file's path, unique to the test and to this process: two build trees can
/// test at once.
std::string temp_path(const std::string& what) {
  // The test's name comes from GoogleTest's current test, which exists only while a test runs, so
  // neither this nor a helper built on it can be called from a static initialiser. Within one
  // test, `what` alone keeps two paths apart; the same `what` gives the same path again.
  return ::testing::TempDir() + "ovgc_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
         std::to_string(getpid()) + "_" + what;
}

/// Runs the program with `args` (shell words) and `input` on standard input, with the
/// variable assignments `env` before it; `stdin_path` names another standard input.
Outcome run(const std::string& args, const std::string& input = "", const std::string& env = "",
            const std::string& stdin_path = "") {
  // The counter gives each call its own input, output and error files, so the results of two runs
  // in one expression do not overwrite each other.
  static int runs = 0;
  const std::string stem = temp_path(std::to_string(++runs));
  const std::string in = stem + ".in", out = stem + ".out", err = stem + ".err";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the shell opens it. Binary mode keeps the line breaks and zero bytes as the test
  // wrote them.
  std::ofstream(in, std::ios::binary) << input;
  // The shell parses `env` and `args` unquoted, so `env` may be assignments, a wrapper such as
  // timeout, or a whole command ending in a semicolon, and `args` carries its own quotes. The
  // paths stand in single quotes because they may hold spaces; they must not hold a single quote
  // themselves.
  const std::string command = env + " '" + OVGC_TOOL + "' " + args + " <'" +
                              (stdin_path.empty() ? in : stdin_path) + "' >'" + out + "' 2>'" +
                              err + "'";
  const int raw = std::system(command.c_str());
  // A run ended by a signal shows either as -1 or as 128 plus the signal's number, depending on
  // whether the shell replaced itself with the program or waited for it. Neither equals a status
  // that a caller of this function expects, so a crash fails the check.
  return {slurp(out), slurp(err), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

/// Runs the program with `args` and checks everything it gives back.
void expect_run(const std::string& args, const std::string& out, const std::string& err,
                int status) {
  // Names the row in a failure message; without it, a failure inside a table would point at this
  // function and not say which command was run.
  SCOPED_TRACE(args);
  // No input is passed, so the program's standard input is an empty file: a command that reads it
  // by mistake meets the end at once and does not wait for a keyboard.
  const Outcome got = run(args);
  EXPECT_EQ(got.out, out);
  EXPECT_EQ(got.err, err);
  EXPECT_EQ(got.status, status);
}

}  // namespace

TEST(Tool, ConvertsOneColour) {
  // The hue of 400 is expected as 360: it is clamped to the end of its range like the other
  // components and does not wrap round to 40.
  const struct {
    const char* args;
    const char* out;
  } rows[] = {
      {"convert --to hls rgb 1 0.5 0", "hls 30 0.5 1\n"},
      {"convert --to hls rgb 1 0.5 0 --name orange", "hls 30 0.5 1 --name orange\n"},
      {"convert --to rgb hls 210 0.5 0.5 --name 'deep sea'", "rgb 0.25 0.5 0.75 --name deep sea\n"},
      {"convert --to rgb rgba 0.5 0.25 0 0.5", "rgb 1 0.5 0\n"},
      {"convert --to rgba hls 0 0.5 1", "rgba 1 0 0 1\n"},
      {"convert --to hls rgba 0.2 0.4 0.6 0 --name glass", "hls 0 1 0\n"},
      {"convert --to rgb rgb 2 -1 0.5", "rgb 1 0 0.5\n"},  // clamped, not an error
      {"convert --to hls hls 400 0.5 1", "hls 360 0.5 1\n"},
      {"convert --to rgb rgb 0.1 0.2 0.3", "rgb 0.1 0.2 0.3\n"},
  };
  // A conversion that works must also be silent, so the error text is compared with an empty
  // string and the status with 0.
  for (const auto& r : rows) expect_run(r.args, r.out, "", 0);
}

TEST(Tool, ConvertsAPaletteLineByLine) {
  const Outcome got = run("convert --to hls",
                          "rgb 1 0 0\n"
                          "\n"
                          "rgb 0.25 0.5 0.75 --name  sea  \r\n"
                          "rgb 1 x 0\n"
                          "rgb 0.5 0.5 0.5");
  // The name loses the spaces around it and the carriage return after it: "  sea  \r" comes back
  // as "sea".
  EXPECT_EQ(got.out, "hls 0 0.5 1\n\nhls 210 0.5 0.5 --name sea\nhls 0 0.5 0\n");
  EXPECT_EQ(got.err, "ovgc: line 4: 'x' is not a number\n");
  // One bad line is enough for status 2, although the lines around it were converted.
  EXPECT_EQ(got.status, 2);
}

TEST(Tool, BadInputReachesTheUserWithItsLine) {
  // Lines end as in a material file: LF, CRLF or a lone CR.
  const struct {
    const char* line;
    const char* says;
  } rows[] = {
      {"rgb 1 0\n", "line 2: rgb takes 3 components, got 2"},
      {"rgb 1 x 0\r\n", "line 2: 'x' is not a number"},
      {"\r\rrgb 1 x 0\r", "line 4: 'x' is not a number"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    const Outcome got =
        run("convert --to rgb", std::string("rgb 0 0 0\n") + r.line + "rgb 1 1 1\n");
    // Only the two ends of the output are compared, ten bytes each, because the row with blank
    // lines puts blank lines between them as well.
    EXPECT_EQ(got.out.substr(0, 10), "rgb 0 0 0\n");
    EXPECT_EQ(got.out.substr(got.out.size() - 10), "rgb 1 1 1\n");  // the rest still converted
    EXPECT_EQ(got.err, std::string("ovgc: ") + r.says + "\n");
    EXPECT_EQ(got.status, 2);
  }
  // The length of 11 is given because a string made from a plain literal would end at the zero
  // byte. The byte becomes part of the word '1\0', which is then no number, and the message shows
  // it as \x00.
  const Outcome zero = run("convert --to rgb", std::string("rgb 1\0 0 0\n", 11));
  EXPECT_EQ(zero.err, "ovgc: line 1: '1\\x00' is not a number\n");  // escaped
  // The shell passes the quoted empty word as an argument of its own, but it is not counted as a
  // component, so the complaint is about two components and not about an empty number.
  const Outcome empty_word = run("convert --to rgb rgb '' 0 0");
  EXPECT_EQ(empty_word.err, "ovgc: rgb takes 3 components, got 2\n");
  EXPECT_EQ(empty_word.status, 2);
}

// A line beyond the limit is dropped whole and reported once. Its tail must not be read as a new
// line, or the 10000 digits would bring more messages and the colour after them another line
// number.
TEST(Tool, OverLongLineIsSkipped) {
  const Outcome got =
      run("convert --to hls", "rgb 1 0 0\n" + std::string(10000, '1') + "\nrgb 0 1 0\n");
  EXPECT_EQ(got.out, "hls 0 0.5 1\nhls 120 0.5 1\n");
  EXPECT_EQ(got.err, "ovgc: line 2: longer than 4096 bytes, skipped\n");
  EXPECT_EQ(got.status, 2);
  // The carriage return of a CRLF line break is not part of the line.
  const std::string longest = "rgb 1 0 0" + std::string(4096 - 9, ' ');
  // The base line is 9 characters of colour and 4087 spaces, exactly 4096 bytes. With CRLF it is
  // still accepted; one more space makes 4097 bytes and the line is skipped. Counting the carriage
  // return would reject the first line too.
  const Outcome crlf = run("convert --to hls", longest + "\r\n" + longest + " \r\n");
  EXPECT_EQ(crlf.out, "hls 0 0.5 1\n");
  EXPECT_EQ(crlf.err, "ovgc: line 2: longer than 4096 bytes, skipped\n");
}

// The answer is given twice, as a word and as a status, so that a script can use either. A name is
// part of a colour here: red with a name is unequal to the same red without one.
TEST(Tool, Compares) {
  // With a tolerance the order of the colours matters, because they are compared in the first
  // one's model. Hue 6 is rgb 1 0.1 0, within 0.2 of rgb 1 0 0; turned round, hue 0 against hue 6
  // differs by 6 and is unequal.
  const struct {
    const char* args;
    const char* out;
    int status;
  } rows[] = {
      {"compare rgb 1 0 0 -- hls 0 0.5 1", "equal\n", 0},
      {"compare rgb 1 0 0 -- rgb 1 0 0 --name red", "unequal\n", 1},
      {"compare --tolerance 0.2 rgb 1 0 0 -- hls 6 0.5 1", "equal\n", 0},
      {"compare --tolerance 0.2 hls 6 0.5 1 -- rgb 1 0 0", "unequal\n", 1},
      {"compare rgb 0.25 0.5 0.75 -- rgba 0.25 0.5 0.75 1", "equal\n", 0},
  };
  for (const auto& r : rows) expect_run(r.args, r.out, "", r.status);
}

// The dump's level decides how much is shown: level 1 prints nothing for a material, and level 2
// prints a colour's components but not its name, so "dusk" does not appear in the expected text.
TEST(Tool, Dumps) {
  const Outcome color = run("dump --level 2 hls 210 0.5 0.25 --name dusk");
  EXPECT_EQ(color.out,
            "OvGcHLSColor\n"
            "  color h                 : 210\n"
            "  color l                 : 0.5\n"
            "  color s                 : 0.25\n");
  const Outcome material = run("dump material");
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // "begins with". The same form is used for prefixes throughout the tests.
  EXPECT_EQ(material.out.rfind("OvGcRGBAMaterial\n  diffuse color          : \n", 0), 0u);
  EXPECT_NE(material.out.find("    material Name           : OvGcMaterial_default\n"),
            std::string::npos);
  EXPECT_EQ(run("dump --level 1 material").out, "");
}

// Usage errors must leave standard output empty, so that a pipeline does not take a message for
// data, and must end with status 2. Requests for help are no errors: their text goes to standard
// output with status 0.
TEST(Tool, UsageErrorsAndHelp) {
  // The messages are compared whole, with their lists of accepted names, so adding a target, a
  // space or a metric to the program means changing the rows that list them. A word such as -x is
  // taken for an option, while -1 is accepted as a component in the conversions above.
  const struct {
    const char* args;
    const char* err;
  } rows[] = {
      {"paint", "ovgc: unknown command 'paint' (try ovgc --help)\n"},
      {"convert rgb 1 0 0", "ovgc: convert needs --to MODEL\n"},
      {"convert --to hls rgb 1 0 0 -- x", "ovgc: convert takes no --\n"},
      {"convert --to hls --name x", "ovgc: --name goes with a colour given on the command line\n"},
      {"convert --to hls rgb 1 0 0 --name", "ovgc: --name needs a value\n"},
      {"convert --to hls -x rgb 1 0 0", "ovgc: unknown option '-x'\n"},
      {"convert --to hls rgb +-1 0 0", "ovgc: '+-1' is not a number\n"},
      {"dump material extra", "ovgc: dump material: cannot place 'extra'\n"},
      {"dump --name x material", "ovgc: --name goes with a colour\n"},
      {"mtl --write=yes x.mtl", "ovgc: --write takes no value, in '--write=yes'\n"},
      {"mtl --write --level 2 x.mtl", "ovgc: give one of --dump, --json and --write\n"},
      {"mtl a.mtl b.mtl", "ovgc: mtl takes one file; cannot place 'b.mtl'\n"},
      {"mtl", "ovgc: mtl needs a file (- for standard input)\n"},
      {"convert --to", "ovgc: --to needs a value\n"},
      {"convert --to cmyk rgb 1 0 0",
       "ovgc: unknown target 'cmyk' (expected rgb, rgba, hls, hex, css-rgb, css-hsl or css-name; "
       "or a space (srgb, srgb-linear, hsl, hwb, lab, lch, oklab, oklch, xyz-d65, xyz-d50, "
       "display-p3, a98-rgb, prophoto-rgb, rec2020), css or css-SPACE)\n"},
      {"convert --to rgb --fast rgb 1 0 0", "ovgc: unknown option '--fast'\n"},
      {"compare rgb 1 0 0", "ovgc: compare needs two colours separated by --\n"},
      {"compare --tolerance x rgb 1 0 0 -- rgb 1 0 0", "ovgc: --tolerance: 'x' is not a number\n"},
      {"compare rgb 1 0 -- rgb 1 0 0", "ovgc: first colour: rgb takes 3 components, got 2\n"},
      {"dump --level two material", "ovgc: --level: 'two' is not an integer\n"},
      {"convert --to lab --gamut clip red", "ovgc: --gamut: lab has no gamut\n"},
      {"convert --to srgb --gamut near red",
       "ovgc: --gamut: 'near' is not a gamut mapping (expected css or clip)\n"},
      {"convert --to hex --gamut clip red",
       "ovgc: --gamut goes with a space or a CSS form of one; hex maps into sRGB as CSS does\n"},
      {"convert --to oklab --linear red",
       "ovgc: --linear goes with rgb, rgba, hls and the 8-bit notations; convert into "
       "srgb-linear or srgb instead\n"},
      {"convert --to oklab --name x",
       "ovgc: --name goes with a colour given on the command line\n"},
      {"convert --to oklab 'red --name'", "ovgc: --name needs a name\n"},
      {"convert --to lab 'lab(50 0 0'", "ovgc: 'lab(' has no closing parenthesis\n"},
      {"delta-e red",
       "ovgc: give two colours: A B, or A -- B where one is written in several "
       "words\n"},
      {"delta-e red blue green",
       "ovgc: give two colours: A B, or A -- B where one is written in "
       "several words\n"},
      {"delta-e --metric 99 red blue",
       "ovgc: --metric: '99' is not a colour difference (expected 76, 94, cmc, 2000 or ok)\n"},
      {"contrast rgb 1 x 0 -- red", "ovgc: first colour: 'x' is not a number\n"},
      {"mix --amount 1.5 red blue", "ovgc: --amount: '1.5' is not from 0 to 1\n"},
      {"mix --amount x red blue", "ovgc: --amount: 'x' is not a number\n"},
      {"mix --in cmyk red blue",
       "ovgc: --in: 'cmyk' is not a colour space (expected srgb, srgb-linear, hsl, hwb, lab, "
       "lch, oklab, oklch, xyz-d65, xyz-d50, display-p3, a98-rgb, prophoto-rgb or rec2020)\n"},
      {"mix --to hex red blue",
       "ovgc: --to: unknown target 'hex' (expected a space (srgb, srgb-linear, hsl, hwb, lab, "
       "lch, oklab, oklch, xyz-d65, xyz-d50, display-p3, a98-rgb, prophoto-rgb, rec2020), css "
       "or css-SPACE)\n"},
      {"mix --in lab red blue --gamut clip", "ovgc: --gamut: lab has no gamut\n"},
      {"compare --delta-e 99 red -- red",
       "ovgc: --delta-e: '99' is not a colour difference (expected 76, 94, cmc, 2000 or ok)\n"},
      {"compare --delta-e ok --name x red -- red",
       "ovgc: --name takes no part in a colour difference\n"},
      {"compare --delta-e ok red -- rgb 1", "ovgc: second colour: rgb takes 3 components, got 1\n"},
  };
  for (const auto& r : rows) expect_run(r.args, "", r.err, 2);
  // Help is recognised before or after the command and also behind complete arguments, and then
  // nothing else is done: "mtl x.mtl --help" succeeds without such a file.
  const struct {
    const char* args;
    const char* example;
  } helps[] = {
      {"--help", "ovgc mtl scene.mtl\n"},
      {"-h", "ovgc compare rgb 1 0 0 -- hls 0 0.5 1\n"},
      {"convert --help", "\nexample: ovgc convert --to hls rgb 1 0.5 0 --name orange\n"},
      {"convert --to hls rgb 1 0 0 -h", "\nexample: ovgc convert"},
      {"compare -h", "\nexample: ovgc compare --tolerance 0.2 rgb 1 0 0 -- hls 6 0.5 1\n"},
      {"dump --help", "\nexample: ovgc dump --level 2 rgba 0.5 0.25 0 0.5 --name clay\n"},
      {"mtl x.mtl --help", "\nexample: ovgc mtl scene.mtl\n"},
      {"delta-e -h", "one pair a line written in the same way"},
      {"mix --help", "\nexample: ovgc mix --amount 0.25 red blue\n"},
      {"contrast --help", "\nexample: ovgc contrast white '#767676'\n"},
  };
  for (const auto& h : helps) {
    SCOPED_TRACE(h.args);
    const Outcome got = run(h.args);
    // Only the beginning and one example are compared, so the wording of the help can change
    // without touching this table.
    EXPECT_EQ(got.out.rfind("usage: ovgc", 0), 0u);
    EXPECT_NE(got.out.find(h.example), std::string::npos);
    EXPECT_EQ(got.status, 0);
  }
  EXPECT_EQ(run("--version").out, "ovgc 1.0.0\n");
  // A call without arguments is a usage error and not a request for help. The count of start-up
  // allocations in the out-of-memory test relies on this status.
  EXPECT_EQ(run("").status, 2);
}

// The file's name contains spaces, so it also checks that a quoted path arrives in one piece. The
// values are written back as the file had them, with Ns at its six decimals although the material
// keeps it on another scale.
TEST(Tool, ReadsMaterialFiles) {
  const std::string file = std::string("'") + OVGC_TEST_DATA + "/mtl/box mtllib blue.mtl'";
  const Outcome written = run("mtl --write " + file);
  EXPECT_EQ(written.out,
            "# colours: linear (ovgc --mtl-colors)\n"
            "newmtl Blue\n"
            "Ns 96.078431\n"
            "Ka 0 0 0\n"
            "Kd 0 0 0.64\n"
            "Ks 0.5 0.5 0.5\n"
            "Ke 0 0 0\n"
            "Ni 1\n"
            "d 1\n"
            "illum 2\n"
            "\n");
  EXPECT_EQ(written.status, 0);
  const Outcome dumped = run("mtl --level 2 " + file);
  EXPECT_EQ(dumped.out.rfind("OvGcRGBAMaterial\n", 0), 0u);
  EXPECT_EQ(dumped.status, 0);
  // A statement the material cannot hold is a warning with the file's name and line. It does not
  // change the status, because the rest of the file is read as usual.
  const Outcome warned = run(std::string("mtl --write '") + OVGC_TEST_DATA + "/mtl/ship.mtl'");
  EXPECT_NE(warned.err.find("ship.mtl:5: warning: 'Tf' cannot be held by the material, skipped"),
            std::string::npos);
  EXPECT_EQ(warned.status, 0);
}

TEST(Tool, MalformedMaterialFilesExitWithTwo) {
  const std::string path = temp_path("bad.mtl");
  std::ofstream(path) << "Kd 1 0 0\nnewmtl m\nNs many\nNi 2\n";
  const Outcome got = run("mtl --write '" + path + "'");
  EXPECT_NE(got.err.find(":1: error: 'Kd' before the first newmtl"), std::string::npos);
  EXPECT_NE(got.err.find(":3: error: 'Ns' takes one number"), std::string::npos);
  EXPECT_NE(got.out.find("Ni 2\n"), std::string::npos);
  EXPECT_EQ(got.status, 2);
  // A file that cannot be opened gets status 3 and not 2, so a script can tell a wrong path from a
  // badly written file.
  const Outcome missing = run("mtl /nonexistent/file.mtl");
  EXPECT_EQ(missing.err, "ovgc: cannot open '/nonexistent/file.mtl': No such file or directory\n");
  EXPECT_EQ(missing.status, 3);
}

// Options may stand among a colour's components, with a space or an equals sign before the value.
// An option that needs a value takes the next word whatever it looks like, so "--name -h" names
// the colour "-h" and prints no help.
TEST(Tool, OptionsStandAnywhereBeforeTheSeparator) {
  const struct {
    const char* args;
    const char* out;
  } rows[] = {
      {"convert --to hls --name sky rgb 1 0.5 0", "hls 30 0.5 1 --name sky\n"},
      {"convert rgb 1 0.5 0 --to hls", "hls 30 0.5 1\n"},
      {"convert rgb 1 --to=hls 0.5 0 --name=sky", "hls 30 0.5 1 --name sky\n"},
      {"convert --to=hls rgb +1 +.5 -0", "hls 30 0.5 1\n"},
      {"convert --to hls --name -h rgb 1 0.5 0", "hls 30 0.5 1 --name -h\n"},  // a value
      {"convert --to hls --name --help rgb 1 0.5 0", "hls 30 0.5 1 --name --help\n"},
      {"compare rgb 1 0 0 --tolerance 0.2 -- hls 6 0.5 1", "equal\n"},
      {"compare rgb 1 0 0 --name r -- rgb 1 0 0 --name r", "equal\n"},
      {"compare --tolerance=0.2 --name=r rgb 1 0 0 -- hls 6 0.5 1 --name r", "equal\n"},
      {"dump rgb 1 0 0 --level 1", ""},
      {"dump material --level=1", ""},
  };
  for (const auto& r : rows) expect_run(r.args, r.out, "", 0);
  const std::string file = std::string("'") + OVGC_TEST_DATA + "/mtl/box mtllib blue.mtl'";
  // The output with the options first is the reference for the other orders. In the second
  // comparison the bare -- ends the options and what follows it is the file.
  const std::string dumped = run("mtl --level 2 " + file).out;
  EXPECT_EQ(run("mtl " + file + " --level 2").out, dumped);
  EXPECT_EQ(run("mtl --level=2 -- " + file).out, dumped);
  EXPECT_EQ(run("mtl " + file + " --write").out, run("mtl --write " + file).out);
}

// A dash and a file name must lead to the same reading, so the same bytes are given both ways and
// the outputs compared. Messages call the stream <stdin>, in the place where a file's path would
// stand.
TEST(Tool, DashReadsStandardInput) {
  EXPECT_EQ(run("convert --to hls -", "rgb 1 0 0\n").out, "hls 0 0.5 1\n");
  const std::string mtl = slurp(std::string(OVGC_TEST_DATA) + "/mtl/box mtllib blue.mtl");
  const std::string file = std::string("'") + OVGC_TEST_DATA + "/mtl/box mtllib blue.mtl'";
  const Outcome piped = run("mtl --write -", mtl);
  EXPECT_EQ(piped.out, run("mtl --write " + file).out);
  EXPECT_EQ(piped.status, 0);
  const Outcome bad = run("mtl -", "Kd 1 0 0\n");
  EXPECT_EQ(bad.err, "ovgc: <stdin>:1: error: 'Kd' before the first newmtl\n");
  EXPECT_EQ(bad.status, 2);
}

// Comments keep their spaces, but line breaks are normalised: the CRLF after "# warm" becomes a
// plain line feed, and a line holding just a tab comes out empty.
TEST(Tool, CommentLinesPassThroughUnchanged) {
  const Outcome got =
      run("convert --to rgb", "# warm\r\nhls 0 0.5 1\n  #  cool  \n\t\nhls 240 0.5 1");
  EXPECT_EQ(got.out, "# warm\nrgb 1 0 0\n  #  cool  \n\nrgb 0 0 1\n");
  EXPECT_EQ(got.status, 0);
  // A comment may begin with hex letters; a whole colour is a colour.
  const Outcome words = run("convert --to hex", "#add the blues below\n#decade\n#fade\nred\n");
  // "#add" would be a colour alone, but other words follow it, so the line is a comment. "#fade"
  // stands alone with four digits and is a colour with alpha, each digit doubled: ff aa dd ee.
  // "#decade" is six hex digits, so its text is the same as a comment or as a colour.
  EXPECT_EQ(words.out, "#add the blues below\n#decade\n#ffaaddee\n#ff0000\n");
  EXPECT_EQ(words.err, "");
  EXPECT_EQ(words.status, 0);
  // What looks like a mistyped colour passes through, but not unseen.
  const Outcome typo = run("convert --to hex", "#ff000\n#ff00000 --name red\n");
  // Five and seven digits fit no hex notation. The lines are kept as they are, even with a --name
  // behind them, and the warnings go to standard error with the status still 0.
  EXPECT_EQ(typo.out, "#ff000\n#ff00000 --name red\n");
  EXPECT_NE(typo.err.find("ovgc: warning: line 1: "), std::string::npos) << typo.err;
  EXPECT_NE(typo.err.find("ovgc: warning: line 2: "), std::string::npos) << typo.err;
  EXPECT_EQ(typo.status, 0);
}

// Counts the program's writes through a preloaded library, which leaves its count in the file
// named by OVGC_SHIM_WRITES. The output has to be the same as without buffering, so its size is
// checked along with the number of writes.
TEST(Tool, WritesAPaletteInBlocks) {
  std::string palette;
  for (int i = 0; i < 100000; ++i) palette += "rgb 1 0.5 0 --name orange\n";
  const std::string count = temp_path("writes");
  // A sanitizer's runtime must otherwise come first among the preloaded libraries.
  const Outcome got = run("convert --to hls", palette,
                          std::string("ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD='") +
                              OVGC_IOSHIM + "' OVGC_SHIM_WRITES='" + count + "'");
  EXPECT_EQ(got.out.size(), 100000 * std::string("hls 30 0.5 1 --name orange\n").size());
  const long writes = std::stol(slurp(count));
  // Shows that the preloaded library was at work: a count of 0 would satisfy the upper bound
  // without proving anything.
  EXPECT_GT(writes, 0);
  EXPECT_LT(writes, 1000);  // 2.8 MB: blocks of kilobytes, not a write a line
}

// Runs the program by hand, with a pipe as its input and a pseudo-terminal as its output, since
// `run` gives it files and waits for its end. The pipe is kept open after the first line, so the
// answer can arrive only if the program flushes it without waiting for more input.
TEST(Tool, FlushesEachLineToATerminal) {
  int terminal = -1, screen = -1, input[2];
  if (openpty(&terminal, &screen, nullptr, nullptr, nullptr) != 0)
    GTEST_SKIP() << "no pseudo-terminal can be opened here";
  ASSERT_EQ(pipe(input), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(screen, STDOUT_FILENO);
    // The child must give up its copy of the pipe's writing end. Holding it, the program would
    // wait for input from itself and never see the end of the stream, even after the parent closes
    // its copy.
    close(input[1]);
    close(terminal);
    execl(OVGC_TOOL, "ovgc", "convert", "--to", "hls", static_cast<char*>(nullptr));
    // Reached only if the program could not be started. The process is still a copy of the test
    // program, and leaving through _exit keeps it from running the parent's exit handlers or
    // flushing its buffered output a second time.
    _exit(127);
  }
  // The parent gives up the ends that belong to the child. With its own copy of the terminal's
  // program side open, it would not notice when the child ends and closes it.
  close(input[0]);
  close(screen);
  // The first line must reach the terminal while standard input is still open.
  ASSERT_EQ(write(input[1], "rgb 1 0 0\n", 10), 10);
  std::string shown;
  pollfd ready{terminal, POLLIN, 0};
  // Reads until a whole line has arrived, since a terminal may hand it over in pieces. If the
  // program holds its output back, poll gives up after 20 seconds and the comparison below fails,
  // where a plain read would block for good.
  while (shown.find('\n') == std::string::npos && poll(&ready, 1, 20000) == 1) {
    char buffer[256];
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(got));
  }
  // The terminal itself turns the program's line feed into a carriage return and a line feed,
  // which is its default output setting.
  EXPECT_EQ(shown, "hls 0 0.5 1\r\n");
  // Closing the pipe gives the program its end of input. This has to come before waitpid, or the
  // two processes would wait for each other.
  close(input[1]);
  int status = 0;
  waitpid(child, &status, 0);
  close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Every write to /dev/full fails with "No space left on device", so each command must notice that
// its output was lost. The commands go to the shell directly because `run` would send their output
// to a file.
TEST(Tool, WriteErrorsAreReportedWithTheirOwnStatus) {
  const std::string file = std::string("'") + OVGC_TEST_DATA + "/mtl/sponza.mtl'";
  const std::string palette = "'" + std::string(OVGC_TEST_DATA) + "/../../examples/palette.txt'";
  // The second comparison has the answer "unequal" and would end with 1. It must end with 3 as
  // well: an answer that could not be written outranks the answer itself.
  const std::string commands[] = {"convert --to hls rgb 1 0.5 0",
                                  "convert --to hls < " + palette,
                                  "dump material",
                                  "compare rgb 1 0 0 -- rgb 1 0 0",
                                  "compare rgb 1 0 0 -- rgb 0 0 0",
                                  "mtl " + file,
                                  "mtl --write " + file,
                                  "--help",
                                  "mtl --help",
                                  "--version"};
  for (const std::string& args : commands) {
    SCOPED_TRACE(args);
    const std::string err = temp_path("full.err");
    const int raw = std::system(
        ("'" + std::string(OVGC_TOOL) + "' " + args + " >/dev/full 2>'" + err + "'").c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 3);
    const std::string said = slurp(err);
    EXPECT_NE(said.find("ovgc: cannot write standard output: No space left on device\n"),
              std::string::npos)
        << said;
  }
}

// The reader, head, leaves after ten bytes. The program has far more to write than a pipe holds,
// so it has to write again once nobody reads, and must stop there instead of converting the rest
// of the 200000 lines.
TEST(Tool, AClosedPipeStopsAStreamingCommand) {
  std::string palette;
  for (int i = 0; i < 200000; ++i) palette += "rgb 1 0.5 0\n";
  const std::string stem = temp_path("pipe");
  std::ofstream(stem + ".in") << palette;
  // SIGPIPE kills the program, as the shell says with 128 + 13; where it is ignored, the
  // write fails with EPIPE, which must end the run.
  const struct {
    const char* trap;
    const char* status;
    const char* err;
  } rows[] = {
      {"trap - PIPE", "141\n", ""},
      {"trap '' PIPE", "3\n", "ovgc: cannot write standard output: Broken pipe\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.trap);
    // The status is saved inside the parentheses because the pipeline's own status is that of
    // head. The trap is set in the same subshell, and the program inherits it: an ignored signal
    // stays ignored when a new program is started.
    const std::string command = "(" + std::string(r.trap) + "; '" + OVGC_TOOL +
                                "' convert --to hls <'" + stem + ".in' 2>'" + stem +
                                ".err'; echo $? >'" + stem + ".status') | head -c 10 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(slurp(stem + ".status"), r.status);
    EXPECT_EQ(slurp(stem + ".err"), r.err);
  }
}

// A directory can be opened like a file but fails at the first read, which makes it a handy read
// error. A program that took the failure for the end would see an empty file and report success;
// the expected status is 3, with the reason on standard error.
TEST(Tool, ReadErrorsAreNotTakenForTheEnd) {
  const std::string dir = OVGC_TEST_DATA;
  // `err` is a part of the message, not the whole, since the rows that read a file differ in the
  // path put before it.
  struct Row {
    std::string args;
    std::string err;
  };
  std::vector<Row> rows = {
      {"mtl '" + dir + "'",
       ":1: error: read error (Is a directory); the rest of the stream is lost\n"},
      {"mtl --write '" + dir + "'",
       "read error (Is a directory); the rest of the stream is lost\n"},
      {"mtl -", "ovgc: <stdin>:1: error: read error (Is a directory)"},
      {"mtl --diff '" + dir + "' '" + dir + "/mtl/ship.mtl'",
       ":1: error: read error (Is a directory); the rest of the stream is lost\n"},
      {"convert --to hls", "ovgc: cannot read standard input: Is a directory\n"},
  };
#ifdef OVGC_ASSET_MODELS
  rows.push_back({"materials '" + dir + "'", "ovgc: cannot read '" + dir + "': Is a directory\n"});
#endif
#ifdef OVGC_HAVE_PREVIEW
  const std::string sheet = temp_path("unread.svg");
  rows.push_back({"preview '" + dir + "' -o '" + sheet + "'",
                  "ovgc: cannot read '" + dir + "': Is a directory\n"});
  rows.push_back(
      {"swatch -o '" + sheet + "'", "ovgc: cannot read standard input: Is a directory\n"});
#endif
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args);
    // The directory is also the standard input of every row, though only the rows that name no
    // file, or a dash, read from it.
    const Outcome got = run(r.args, "", "", dir);
    EXPECT_EQ(got.out, "");
    EXPECT_NE(got.err.find(r.err), std::string::npos) << got.err;
    EXPECT_EQ(got.status, 3);
  }
  // A read that fails in the middle of a file: what was read is written, and the run fails.
  const std::string file = std::string("'") + OVGC_TEST_DATA + "/mtl/sponza.mtl'";
  // The preloaded library makes the reads fail once the limit is used up, partway through the
  // file. The material already read must be written, so that little is lost, but the status has to
  // say that the output is incomplete.
  const Outcome cut = run("mtl --write " + file, "",
                          std::string("ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD='") +
                              OVGC_IOSHIM + "' OVGC_SHIM_READ_LIMIT=2000");
  EXPECT_EQ(cut.out.rfind("# colours: linear (ovgc --mtl-colors)\nnewmtl sp_00_luk_mali\n", 0), 0u);
  EXPECT_NE(cut.err.find("error: read error (Input/output error); the rest of the stream is lost"),
            std::string::npos)
      << cut.err;
  EXPECT_EQ(cut.status, 3);
}

// First counts the blocks each command asks for, then repeats the command with a limit below that
// count. Wherever the allocation fails, the program must end in order with its message and status
// 4, not through an abort or a signal.
TEST(Tool, RunningOutOfMemoryIsSaidAndNeverAborts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime owns every block";
#endif
  const std::string file = std::string("'") + OVGC_TEST_DATA + "/mtl/sponza.mtl'";
  const std::string count = temp_path("mallocs");
  const std::string shim = std::string("LD_PRELOAD='") + OVGC_MALLOCSHIM + "'";
  std::string pairs;  // read word by word, which allocates
  for (int i = 0; i < 500; ++i) pairs += "red -- rgb 0 0 1\n";
  const struct {
    std::string command, input;
  } rows[] = {
      {"mtl --write " + file, ""},
      {"delta-e", pairs},
      {"mix --to css-lch", pairs},
  };
  // Runs a command with counting switched on and returns the number the preloaded library left in
  // the file. An empty command is a usage error with status 2, which is as good for counting the
  // start-up as a successful run.
  const auto blocks = [&](const std::string& command, const std::string& input) {
    EXPECT_EQ(run(command, input, shim + " OVGC_SHIM_MALLOCS='" + count + "'").status,
              command.empty() ? 2 : 0);
    return std::stol(slurp(count));
  };
  // The libraries' own start-up, before the program runs, is left out.
  const long start = blocks("", "");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    const long end = blocks(row.command, row.input);
    // The three limits fall a quarter and half of the way through the command's own work and just
    // before its end. With 100 blocks at start-up and 500 in total they are 200, 300 and 498.
    for (long limit : {start + (end - start) / 4, start + (end - start) / 2, end - 2}) {
      SCOPED_TRACE(limit);
      const Outcome got =
          run(row.command, row.input, shim + " OVGC_SHIM_MALLOC_LIMIT=" + std::to_string(limit));
      EXPECT_EQ(got.status, 4);
      // Compares the last 20 bytes, the length of the message, because other diagnostics may
      // already have been written before memory ran out.
      EXPECT_EQ(got.err.substr(got.err.size() - 20), "ovgc: out of memory\n");
    }
  }
  std::remove(count.c_str());
}

#ifdef OVGC_HAVE_PREVIEW
// Every command that draws or reads assets, run out of memory at points spread over its
// run: each time "out of memory" and status 4, never a signal, a hang or another status,
// and the file the output was to replace left as it was.
TEST(Tool, EveryCommandRunsOutOfMemoryWithItsOwnStatus) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers bring their own malloc, so a limit set in the preloaded one would not reach the
  // program's allocations.
  GTEST_SKIP() << "a sanitizer's runtime owns every block";
#endif
  const std::string data = std::string("'") + OVGC_TEST_DATA + "/mtl/CornellBox-Original.mtl'";
  const std::string out = temp_path("oom");
  // `output` is the file the command would replace, or empty for a command that writes to standard
  // output. The three picture formats go through different code and are swept separately.
  const struct {
    std::string command, output;
  } rows[] = {
      {"preview " + data + " --size 32 -o '" + out + ".png'", out + ".png"},
      {"preview " + data + " --size 32 -o '" + out + ".pdf'", out + ".pdf"},
      {"preview " + data + " --size 32 -o '" + out + ".svg'", out + ".svg"},
      {"swatch --size 32 red teal navy -o '" + out + ".pdf'", out + ".pdf"},
#ifdef OVGC_ASSET_MODELS
      {std::string("materials '") + OVGC_ASSET_MODELS + "/glTF2/BoxTextured-glTF/BoxTextured.gltf'",
       ""},
#endif
  };
  const std::string shim = std::string("LD_PRELOAD='") + OVGC_MALLOCSHIM + "'";
  const std::string count = out + ".count";
  // Returns the number of blocks a successful run asks for. The status is checked here too, since
  // the count of a run that failed early would shorten the sweep.
  const auto blocks = [&](const std::string& command) {
    EXPECT_EQ(run(command, "", shim + " OVGC_SHIM_MALLOCS='" + count + "'").status, 0);
    return std::stol(slurp(count));
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    // The libraries' own start-up is left out of the sweep: the program's, and the loading
    // of the command's module with the libraries it needs, which its help runs as far.
    const long start = blocks(row.command + " --help");
    const long end = blocks(row.command);
    // Spreads about 16 limits over the command's own work; from 1000 to 4200 blocks the step is
    // 200. The lower bound of 1 keeps the loop moving when the two counts are less than 16 apart
    // and the division gives 0.
    const long step = std::max(1L, (end - start) / 16);
    for (long limit = start; limit < end - 1; limit += step) {
      SCOPED_TRACE(limit);
      // The file is written anew for each limit, because a run that succeeds replaces it and the
      // next one needs the old content to compare with.
      if (!row.output.empty()) std::ofstream(row.output) << "precious";
      // A library that loops where memory ran out is killed, and that fails the test.
      const Outcome got = run(
          row.command, "",
          "timeout -s KILL 60 env " + shim + " OVGC_SHIM_MALLOC_LIMIT=" + std::to_string(limit));
      // The last blocks may be asked for once the work is done: then the run succeeds.
      if (got.status == 0) continue;
      // Killing the program after 60 seconds gives another status than 4, so a hang is reported as
      // a failure of this check rather than stopping the whole test run.
      EXPECT_EQ(got.status, 4) << got.err;
      EXPECT_NE(got.err.find("out of memory"), std::string::npos) << got.err;
      // The new picture may take the old file's place only once it is complete. A program that
      // opened the output for writing at the start would leave it empty or cut short here.
      if (!row.output.empty()) {
        EXPECT_EQ(slurp(row.output), "precious");
      }
    }
  }
  for (const char* extension : {".png", ".pdf", ".svg", ".count"})
    std::remove((out + extension).c_str());
}
#endif

#ifdef OVGC_HAVE_PREVIEW
// Commands that need no drawing must start without the cost of the libraries for it. This is seen
// from outside, by asking the dynamic loader to report what it loads.
TEST(Tool, LightCommandsLoadNeitherTheAssetNorThePreviewLibrary) {
  const struct {
    const char* args;
    bool heavy;
  } rows[] = {
      {"--version", false},
      {"convert --to hls rgb 1 0.5 0", false},
      {"compare rgb 1 0 0 -- hls 0 0.5 1", false},
      {"dump material", false},
      {"--help", true},  // it lists the module's commands with the others
      {"preview --help", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args);
    // The dynamic loader lists each library as it initialises it.
    const Outcome got = run(r.args, "", "LD_DEBUG=libs");
    EXPECT_EQ(got.status, 0);
    // The loader's report goes to standard error, so the libraries are looked for there. The check
    // works both ways: a light command must not show them, and a heavy one must, which proves that
    // the names searched for are the right ones.
    for (const char* library : {"/libovgcpreview.so", "/libcairo.so", "/libfontconfig.so"})
      EXPECT_EQ(got.err.find(library) != std::string::npos, r.heavy) << library;
  }
}

// The preview module is looked up at run time, so a copy of the program in a place without the
// module still starts. Only the command that needs the module may fail, with status 2 and a
// message saying why.
TEST(Tool, ACommandWhoseModuleIsMissingSaysSo) {
  // The program alone, away from its module.
  const std::string copy = temp_path("ovgc");
  ASSERT_EQ(std::system(("cp '" + std::string(OVGC_TOOL) + "' '" + copy + "'").c_str()), 0);
  const std::string err = copy + ".err";
  const int raw = std::system(("'" + copy + "' preview --help 2>'" + err + "' >/dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  // Compares the beginning of the message alone; the reason after it comes from the loader and
  // depends on the system.
  EXPECT_EQ(slurp(err).rfind("ovgc: preview is not built: its module cannot be loaded: ", 0), 0u)
      << slurp(err);
  // The other commands do not miss it.
  ASSERT_EQ(std::system(("'" + copy + "' convert --to hls rgb 1 0.5 0 >'" + err + "'").c_str()), 0);
  // The error file was used again for the standard output of the second command, so it now holds
  // the converted colour.
  EXPECT_EQ(slurp(err), "hls 30 0.5 1\n");
  std::remove(copy.c_str());
  std::remove(err.c_str());
}

TEST(Tool, AModuleThatFindsNoMemoryIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' runtime reserves more address space than any cap";
#endif
  // Room for the program, not for the libraries of its drawing commands.
  const Outcome got =
      run("swatch red -o '" + temp_path("unwritten.png") + "'", "", "ulimit -v 20000;");
  // The words in the place of the environment are a shell command that caps the address space at
  // 20000 KiB before the program starts. Loading the module then fails for want of memory, which
  // must be told apart from a module that is not there: status 4 and not the 2 of the test before.
  EXPECT_EQ(got.status, 4) << got.err;
  EXPECT_EQ(got.err, "ovgc: out of memory\n");
}
#endif

// The manual page is made by the program itself, so its text and the help are compared with each
// other and not with a copy kept here.
TEST(Tool, ManualPageHoldsTheHelpOfEveryCommand) {
  const Outcome page = run("--man");
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.out.rfind(".TH OVGC 1 ", 0), 0u);
  for (const char* command : {"convert", "compare", "dump", "mtl"}) {
    SCOPED_TRACE(command);
    const std::string help = run(std::string(command) + " --help").out;
    // The first line is taken with its line break, so the search below matches the whole line and
    // not the beginning of a longer one.
    const std::string first_line = help.substr(0, help.find('\n') + 1);
    EXPECT_NE(page.out.find(".SS " + std::string(command) + "\n.nf\n" + first_line),
              std::string::npos);
  }
}

// Plays the part of bash: it fills in the words typed so far, points COMP_CWORD at the last of
// them, calls the completion function and prints what it left in COMPREPLY. Sorting makes the
// result independent of the order in which the function collected the words.
TEST(Tool, BashCompletionOffersCommandsAndOptionsFromTheHelp) {
  const struct {
    const char* words;
    const char* offered;
  } rows[] = {
      {"co", "compare contrast convert\n"},
      {"convert --l", "--linear\n"},
      {"--v", "--version\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.words);
    const std::string out = temp_path("completion");
    const std::string script = std::string("source '") + OVGC_COMPLETION + "'; COMP_WORDS=('" +
                               OVGC_TOOL + "' " + r.words +
                               "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _ovgc; "
                               "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '";
    // The script goes through a file, as it holds single quotes, double quotes and dollar signs
    // that would need escaping once more inside a command line.
    std::ofstream(out + ".sh") << script;
    ASSERT_EQ(std::system(("bash '" + out + ".sh' >'" + out + "'").c_str()), 0);
    std::string got = slurp(out);
    // The pipeline ends every word, the last one too, with a space. Turning the final space into a
    // line break gives the form written in the table, such as "--linear\n".
    if (!got.empty() && got.back() == ' ') got.back() = '\n';
    EXPECT_EQ(got, r.offered);
    std::remove(out.c_str());
    std::remove((out + ".sh").c_str());
  }
}

// A name may hold a zero byte, which has to come through as it is; the strings are built with
// explicit lengths because a plain literal would end at that byte. A line break is the exception:
// it would split one colour over two lines, so it becomes a space.
TEST(Tool, NamesKeepEveryByteOnOneLine) {
  const Outcome zero = run("convert --to hls", std::string("rgb 1 0 0 --name a\0b\n", 22));
  EXPECT_EQ(zero.out, std::string("hls 0 0.5 1 --name a\0b\n", 23));
  EXPECT_EQ(run("convert --to hls rgb 1 0 0 --name 'two\nlines'").out,
            "hls 0 0.5 1 --name two lines\n");
}

TEST(Tool, MessagesCannotSteerTheTerminal) {
  const std::string path = temp_path("escape.mtl");
  // The literal is cut after \x9b because a hex escape takes in every hex digit that follows, and
  // the 31 is meant as text.
  std::ofstream(path) << "newmtl m\n\x1b]0;owned\x07 1\n\xc2\x9b"
                         "31m caf\xc3\xa9\n\xc3\xa9t\xc3\xa9\n";
  const Outcome got = run("mtl --write '" + path + "'");
  EXPECT_EQ(got.err,
            "ovgc: " + path + ":2: warning: unknown statement '\\x1b]0;owned\\x07', skipped\n" +
                "ovgc: " + path + ":3: warning: unknown statement '\\xc2\\x9b31m', skipped\n" +
                "ovgc: " + path + ":4: warning: unknown statement '\xc3\xa9t\xc3\xa9', skipped\n");
  // Output that is data passes the name on unchanged, escape byte included, so another program
  // reads back what was given. The same word in an error message, in the next line, is escaped.
  EXPECT_EQ(run("convert --to hls rgb 1 0 0 --name '\x1b[2J'").out, "hls 0 0.5 1 --name \x1b[2J\n");
  EXPECT_EQ(run("convert --to hls rgb '\x1b[2J' 0 0").err, "ovgc: '\\x1b[2J' is not a number\n");
}

// A number too small for a double is accepted as zero and keeps its sign, hence the -0, while one
// too large is refused instead of becoming infinite. A leading plus is accepted for components and
// for the value of an option.
TEST(Tool, NumbersAsTheMaterialReaderReadsThem) {
  expect_run("convert --to rgb rgb 1e-400 -1e-400 +1", "rgb 0 -0 1\n", "", 0);
  expect_run("convert --to rgb rgb 1e400 0 0", "",
             "ovgc: '1e400' is out of the range of a double\n", 2);
  expect_run("dump --level +1 material", "", "", 0);
}

// Eight-bit values are rounded to the nearest: 0.5 × 255 = 127.5 becomes 128, hex 80. hsl(0 80%
// 50%) has components 0.9 and 0.1, which are 229.5 and 25.5 and become e6 and 1a. A colour without
// a CSS name, one step beside rebeccapurple, falls back to its hex form.
TEST(Tool, ReadsAndWritesCssAndHex) {
  // Hex digits hold encoded values, and --linear decodes them: 80 is 0.50196, which decodes to
  // about 0.21586, and that times 255 is 55, hex 37. The row with --srgb goes the other way and
  // arrives at 80 again.
  const struct {
    const char* args;
    const char* out;
  } rows[] = {
      {"convert --to hex 'hsl(30 100% 50%)'", "#ff8000\n"},
      {"convert --to hex 'hsl(0 80% 50%)'", "#e61a1a\n"},
      {"convert --to hex 'rgb(255, 128, 0)'", "#ff8000\n"},
      {"convert --to hex 'rgb(255,' 128, '0)'", "#ff8000\n"},  // the words are joined again
      {"convert --to hex 'rgba(255 128 0 / 50%)'", "#ff800080\n"},
      {"convert --to hex 'rgba(0, 255, 0, 0)'", "#00ff0000\n"},  // no colour lost at alpha 0
      {"convert --to css-rgb 'rgba(0, 255, 0, 0)'", "rgb(0 255 0 / 0)\n"},
      {"convert --to oklch 'oklch(70% 0.1 150)'", "oklch 0.7 0.1 150\n"},
      {"convert --to css-rgb '#ff8000'", "rgb(255 128 0)\n"},
      {"convert --to css-hsl '#ff8000'", "hsl(30.1176470588 100% 50%)\n"},
      {"convert --to css-hsl rgb 1 0.5 0", "hsl(30 100% 50%)\n"},
      {"convert --to css-name '#663399'", "rebeccapurple\n"},
      {"convert --to css-name '#663398'", "#663398\n"},
      {"convert --to hls RebeccaPurple --name rp", "hls 270 0.4 0.49999999999999994 --name rp\n"},
      {"convert --to rgb '#ff8000' --name sunset", "rgb 1 0.5019607843137255 0 --name sunset\n"},
      {"convert --to hex --linear '#808080'", "#373737\n"},
      {"convert --to hex --srgb rgb 0.21586050011389926 0.21586050011389926 0.21586050011389926",
       "#808080\n"},
      {"convert --to css-rgb --linear 'rgb(255 0 0 / 0.5)'", "rgb(255 0 0 / 0.5)\n"},
      {"compare red -- '#ff0000'", "equal\n"},
      {"compare '#ff0000' -- '#fe0000'", "unequal\n"},
      {"compare --tolerance 0.01 green -- 'hsl(120 100% 25%)'", "equal\n"},
  };
  // The expected status is read off the expected text: "unequal" is the one output in the table
  // that begins with u, and it goes with status 1.
  for (const auto& r : rows) expect_run(r.args, r.out, "", r.out[0] == 'u' ? 1 : 0);
  const Outcome palette = run("convert --to hex",
                              "#f80\n# warm colours\n  #abc  \nhsl(120deg 100% 25%)\ntransparent\n"
                              "red --name alarm\n#nothex\n");
  // "#nothex" is a comment because its letters are not hex digits, and "#abc" with spaces around
  // it is still a colour. Both spellings of a comment leave the status at 0.
  EXPECT_EQ(palette.out,
            "#ff8800\n# warm colours\n#aabbcc\n#008000\n#00000000\n"
            "#ff0000 --name alarm\n#nothex\n");
  EXPECT_EQ(palette.status, 0);
  // The two options undo each other, so neither is given priority over the other; the command
  // stops before converting anything.
  expect_run("convert --to hex --linear --srgb red", "",
             "ovgc: --linear and --srgb go in opposite directions; give one\n", 2);
  expect_run("convert --to hex 'color-mix(in oklab, red, blue)'", "",
             "ovgc: 'color-mix()' is not read: mix the colours with the library's mixing\n", 2);
}

// Components in each space's range, each the shortest decimal of its double, alpha only
// below 1; a colour read in its own space and within the gamut comes back as written.
TEST(Tool, ConvertsIntoColourSpacesAndCssForms) {
  // Several rows read a colour in the space they write, such as lab(50 20 -30) into lab. They must
  // come back digit for digit, which a detour through another space would spoil with rounding
  // noise. Names of spaces are accepted in capitals, xyz is taken as xyz-d65, and a component
  // given as none is written as 0.
  const struct {
    const char* args;
    const char* out;
  } rows[] = {
      {"convert --to srgb 'rgb(51 102 153)'", "srgb 0.2 0.4 0.6\n"},
      {"convert --to srgb '#ff8000'", "srgb 1 0.5019607843137255 0\n"},
      {"convert --to srgb-linear red", "srgb-linear 1 0 0\n"},
      {"convert --to hsl red", "hsl 0 100 50\n"},
      {"convert --to hsl 'hsl(none 0% 50%)'", "hsl 0 0 50\n"},
      {"convert --to hwb 'hwb(120 10% 20%)'", "hwb 120 10 20\n"},
      {"convert --to lab 'lab(50 20 -30)'", "lab 50 20 -30\n"},
      {"convert --to lch 'lch(50 30 120 / 25%)'", "lch 50 30 120 / 0.25\n"},
      {"convert --to OKLCH 'oklch(0.7 0.1 150 / 50%)'", "oklch 0.7 0.1 150 / 0.5\n"},
      {"convert --to xyz 'color(xyz 0.25 0.5 0.75)'", "xyz-d65 0.25 0.5 0.75\n"},
      {"convert --to xyz-d50 'color(xyz-d50 0.25 0.5 0.75)'", "xyz-d50 0.25 0.5 0.75\n"},
      {"convert --to display-p3 'color(display-p3 1 0 0)'", "display-p3 1 0 0\n"},
      {"convert --to prophoto-rgb black", "prophoto-rgb 0 0 0\n"},
      {"convert --to srgb 'rgba(0, 255, 0, 0)'", "srgb 0 1 0 / 0\n"},  // no colour lost
      {"convert --to srgb --gamut clip 'color(srgb 1.5 -0.5 0.5)'", "srgb 1 0 0.5\n"},
      {"convert --to srgb --gamut=css 'oklab(1.2 0 0)'", "srgb 1 1 1\n"},
      {"convert --to css-lab 'lab(50 20 -30)'", "lab(50 20 -30)\n"},
      {"convert --to css-oklch 'oklch(0.7 0.1 150 / 0.5)'", "oklch(0.7 0.1 150 / 0.5)\n"},
      {"convert --to css-hwb 'hwb(120 10% 20%)'", "hwb(120 10 20)\n"},
      {"convert --to css-display-p3 'color(display-p3 1 0 0)'", "color(display-p3 1 0 0)\n"},
      {"convert --to css-srgb --gamut clip 'color(srgb 1.5 -0.5 0.5)'", "color(srgb 1 0 0.5)\n"},
      {"convert --to css 'rgba(0, 255, 0, 0)'", "rgba(0, 255, 0, 0)\n"},
      {"convert --to css 'hsl(120 100% 50%)'", "rgb(0, 255, 0)\n"},
      {"convert --to lab 'lab(50 0 0)' --name 'two\nlines'", "lab 50 0 0 --name two lines\n"},
      {"convert --to css-lab 'lab(50 0 0) --name  grey '", "lab(50 0 0) --name grey\n"},
  };
  for (const auto& r : rows) expect_run(r.args, r.out, "", 0);
  // The gamut mapping of CSS keeps the hue where clipping does not.
  EXPECT_NE(run("convert --to srgb 'color(srgb 1.5 -0.5 0.5)'").out, "srgb 1 0 0.5\n");
}

TEST(Tool, ConvertsAPaletteIntoASpace) {
  const Outcome got = run("convert --to hsl",
                          "red\n\n# warm\nlab(50 0 0\n#ff000\nhsl(120 50% 50%) --name leaf\n"
                          "rgb 0 0 1 --name\nrgb 0 0 1\n");
  EXPECT_EQ(got.out, "hsl 0 100 50\n\n# warm\n#ff000\nhsl 120 50 50 --name leaf\nhsl 240 100 50\n");
  // Errors and warnings share one stream in the order of their lines, blank and comment lines
  // counted. A warning alone would leave the status at 0; the two errors make it 2.
  EXPECT_EQ(got.err,
            "ovgc: line 4: 'lab(' has no closing parenthesis\n"
            "ovgc: warning: line 5: '#ff000' is not a hex colour (#rgb, #rgba, #rrggbb or "
            "#rrggbbaa); passed through as a comment\n"
            "ovgc: line 7: --name needs a name\n");
  EXPECT_EQ(got.status, 2);
}

// The expected numbers can be worked out by hand. Between lab 50 0 0 and 53 4 0 the distance is
// the root of 9 + 16, which is 5; the contrast of white and black is 1.05 / 0.05 = 21. Halfway
// between the hues 350 and 10 is 0 on the shorter arc, where a plain average would give 180.
TEST(Tool, ComparesTwoColoursPerceptually) {
  // The two compare rows with a distance of 5 mark the edge of the tolerance: within 5.5 the
  // colours are equal, and at a tolerance of exactly 5 they are not, since a difference counts
  // once it reaches the tolerance.
  const struct {
    const char* args;
    const char* out;
    int status;
  } rows[] = {
      {"delta-e red red", "0\n", 0},
      {"delta-e --metric 76 'lab(50 0 0)' 'lab(53 4 0)'", "5\n", 0},
      {"delta-e --metric=76 rgb 1 1 1 -- rgb 0 0 0", "100\n", 0},
      {"delta-e --metric ok 'oklab(0.5 0 0)' 'oklab(0.5 0.3 0.4)'", "0.5\n", 0},
      {"delta-e 'rgba(0, 255, 0, 0)' lime", "0\n", 0},  // alpha takes no part
      {"contrast white black", "21\n", 0},
      {"contrast black -- rgb 1 1 1", "21\n", 0},
      {"contrast red red", "1\n", 0},
      {"mix --in srgb red blue", "srgb 0.5 0 0.5\n", 0},
      {"mix --in srgb --amount 0 red blue", "srgb 1 0 0\n", 0},
      {"mix --in srgb --to css red -- rgb 0 0 1", "rgb(128, 0, 128)\n", 0},
      {"mix --in hsl 'hsl(350 100% 50%)' 'hsl(10 100% 50%)'", "hsl 0 100 50\n", 0},  // shorter
      {"compare --delta-e 76 --tolerance 5.5 'lab(50 0 0)' -- 'lab(53 4 0)'", "equal\n", 0},
      {"compare --delta-e 76 --tolerance 5 'lab(50 0 0)' -- 'lab(53 4 0)'", "unequal\n", 1},
      {"compare --delta-e 2000 --tolerance 0.5 hls 0 0.5 0 -- hls 180 0.5 0", "equal\n", 0},
      {"compare --delta-e ok 'rgba(0, 255, 0, 0)' -- lime", "equal\n", 0},
      {"compare hls 0 0.5 0 -- hls 180 0.5 0", "unequal\n", 1},  // without --delta-e as it was
  };
  for (const auto& r : rows) expect_run(r.args, r.out, "", r.status);
  // The first colour is the reference: it sets the weights of ΔE 94 and CMC.
  const struct {
    const char* metric;
    bool symmetric;
  } metrics[] = {{"76", true}, {"94", false}, {"cmc", false}, {"2000", true}, {"ok", true}};
  for (const auto& m : metrics) {
    SCOPED_TRACE(m.metric);
    const std::string metric = std::string("delta-e --metric ") + m.metric;
    const Outcome forth = run(metric + " 'lab(50 10 0)' 'lab(60 30 5)'");
    const Outcome back = run(metric + " 'lab(60 30 5)' 'lab(50 10 0)'");
    // Checks both directions: a symmetric metric has to print the same text twice, and one with a
    // reference colour has to print two different numbers. An implementation that lost track of
    // which colour comes first would fail the second half.
    EXPECT_EQ(forth.out == back.out, m.symmetric) << forth.out << back.out;
    EXPECT_EQ(forth.status, 0);
  }
}

// One text is fed to three commands, because reading pairs has to behave alike whatever is
// computed from them. Separated by -- or by a space alone, in words or in components, the three
// good pairs are all white and black, so each command gives one answer three times.
TEST(Tool, TwoColourCommandsReadOnePairALine) {
  const std::string pairs =
      "white -- black\n\n# contrast of text\nrgb 1 1 1 -- rgb 0 0 0\nblack white\nred\n"
      "#ff000 -- red\nwhite -- x\n";
  const std::string said =
      "ovgc: line 6: give two colours: A B, or A -- B where one is written in several words\n"
      "ovgc: warning: line 7: first colour: '#ff000' is not a hex colour (#rgb, #rgba, #rrggbb "
      "or #rrggbbaa); passed through as a comment\n"
      "ovgc: line 8: second colour: 'x' is not a colour (expected rgb, rgba or hls and "
      "components, #hex, rgb(), hsl() or a CSS colour name)\n";
  const struct {
    const char* args;
    const char* each;
  } rows[] = {{"contrast", "21\n"},
              {"delta-e --metric 76 -", "100\n"},
              {"mix --in srgb", "srgb 0.5 0.5 0.5\n"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args);
    const Outcome got = run(r.args, pairs);
    EXPECT_EQ(got.out,
              std::string(r.each) + "\n# contrast of text\n" + r.each + r.each + "#ff000 -- red\n");
    EXPECT_EQ(got.err, said);
    EXPECT_EQ(got.status, 2);
  }
}

// Compares a file with an edited copy of itself, so the expected differences are known exactly. No
// difference gives no output and status 0; a difference gives 1, as with compare.
TEST(Tool, DiffsMaterialFiles) {
  const std::string cornell = std::string(OVGC_TEST_DATA) + "/mtl/CornellBox-Original.mtl";
  const std::string changed = temp_path("cornell.mtl");
  std::string text = slurp(cornell);
  // The lengths 10 and 5 are those of the texts searched for, so each is replaced exactly. Only
  // the first "Ns 10" is changed, which belongs to the first material, leftWall; its shininess
  // goes from 10 × 0.128 = 1.28 to 1.408.
  text.replace(text.find("Ke 17 12 4"), 10, "Ke 0 0 0");
  text.replace(text.find("Ns 10"), 5, "Ns 11");
  std::ofstream(changed, std::ios::binary) << text;
  expect_run("mtl --diff '" + cornell + "' '" + cornell + "'", "", "", 0);
  // Kept apart from the rest because it is expected twice, with and without a tolerance. The old
  // emission of 17 12 4 is shown as 1 1 1, clamped to the range of a colour.
  const std::string light = "changed 'light' (" + cornell + " 7, " + changed +
                            " 7)\n  is emitting light: on -> off\n"
                            "  emissive color: #ffffff 1 1 1 1 -> #000000 0 0 0 1\n";
  const Outcome got = run("mtl --diff '" + cornell + "' '" + changed + "'");
  EXPECT_EQ(got.out, "changed 'leftWall' (" + cornell + " 0, " + changed +
                         " 0)\n  shininess: 1.28 -> 1.408\n" + light);
  EXPECT_EQ(got.status, 1);
  // The shininess differs by 0.128, which is below the tolerance of 0.2, so leftWall disappears
  // from the list. The light is still reported, and one reported material is enough for status 1.
  expect_run("mtl --diff --tolerance 0.2 '" + cornell + "' '" + changed + "'", light, "", 1);
  expect_run("mtl --diff '" + cornell + "'", "", "ovgc: mtl --diff takes two files\n", 2);
  EXPECT_EQ(run("mtl --diff '" + cornell + "' /nonexistent.mtl").status, 3);
  // A file is the same as itself, also read from standard input.
  EXPECT_EQ(run("mtl --diff '" + cornell + "' -", slurp(cornell)).status, 0);
  // Standard input can be read once, so a second dash would find it already at its end and compare
  // the file with nothing.
  expect_run("mtl --diff - -", "", "ovgc: mtl --diff reads standard input for one file only\n", 2);
  // Every comparison is strict, so no tolerance of 0 or below can be honoured.
  for (const char* tolerance : {"-0.5", "0", "-0"})
    expect_run(
        "mtl --diff --tolerance " + std::string(tolerance) + " '" + cornell + "' '" + cornell + "'",
        "",
        "ovgc: --tolerance: '" + std::string(tolerance) +
            "' is not above 0; a difference counts when it reaches the tolerance\n",
        2);
  // A malformed line is bad input, also in a file that differs.
  const std::string bad = temp_path("cornell_bad.mtl");
  // The added line makes the file malformed, while the earlier edits still make it different.
  // Status 2 is expected, so bad input outranks the 1 of a difference.
  std::ofstream(bad, std::ios::binary) << text << "Ns many\n";
  EXPECT_EQ(run("mtl --diff '" + cornell + "' '" + bad + "'").status, 2);
}

// A diff is meant for reading, so material names are escaped even though they go to standard
// output, unlike a name given to convert. The literals are split after \x9b to keep the digit 1
// out of the hex escape.
TEST(Tool, DiffsShowNamesEscapedOnOneLine) {
  const std::string a = temp_path("escape_a.mtl");
  const std::string b = temp_path("escape_b.mtl");
  std::ofstream(a, std::ios::binary) << "newmtl \x1b[2J\xc2\x9b"
                                        "1m\x07\nNs 1\n";
  std::ofstream(b, std::ios::binary) << "newmtl \x1b[2J\xc2\x9b"
                                        "1m\x07\nNs 2\n";
  expect_run("mtl --diff '" + a + "' '" + b + "'",
             "changed '\\x1b[2J\\xc2\\x9b1m\\x07' (" + a + " 0, " + b +
                 " 0)\n  shininess: 0.128 -> 0.256\n",
             "", 1);
}

#ifdef OVGC_ASSET_MODELS
// Reads the same model from a text file and from its binary form. What comes out as a material
// library is read in again and must give the identical text, which shows that nothing is lost or
// rounded on the way.
TEST(Tool, ReadsTheMaterialsOfAssets) {
  const std::string box =
      std::string("'") + OVGC_ASSET_MODELS + "/glTF2/BoxTextured-glTF/BoxTextured.gltf'";
  const std::string binary =
      std::string("'") + OVGC_ASSET_MODELS + "/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb'";
  const Outcome dumped = run("materials " + box + " --level 2");
  EXPECT_EQ(dumped.out.rfind("OvGcPBRMaterial\n", 0), 0u);
  EXPECT_EQ(dumped.status, 0);
  const Outcome mtl = run("materials --mtl " + binary);
  EXPECT_EQ(mtl.out.rfind("# colours: linear (ovgc --mtl-colors)\nnewmtl Texture\nKd 1 1 1\n", 0),
            0u)
      << mtl.out;
  EXPECT_NE(mtl.out.find("map_Kd BoxTextured.glb#0\n"), std::string::npos);
  EXPECT_EQ(mtl.status, 0);
  const std::string written = temp_path("box.mtl");
  std::ofstream(written, std::ios::binary) << mtl.out;
  EXPECT_EQ(run("mtl --write '" + written + "'").out, mtl.out);  // a material library as it is
  // The asset is read once for each side, so what a single reading says on standard error is
  // expected twice. There is no difference, hence no output and status 0.
  expect_run("materials --diff " + box + " " + box, "", dumped.err + dumped.err, 0);
  const Outcome differ = run("materials --diff " + box + " " + binary);
  // The two files also differ in the sampler's wrapping.
  EXPECT_NE(differ.out.find("\n  base_color_texture: 'CesiumLogoFlat.png' texCoord 0 scale 1 wrap "
                            "33648 33071 -> 'BoxTextured.glb#0' texCoord 0 scale 1 wrap 10497 "
                            "10497\n"),
            std::string::npos)
      << differ.out;
  EXPECT_EQ(differ.status, 1);
  EXPECT_EQ(run("materials /nonexistent.gltf").status, 3);
  // A material file is read by the material reader, as mtl reads it.
  const std::string ship = std::string("'") + OVGC_TEST_DATA + "/mtl/ship.mtl'";
  // The same file given to both commands must give the same listing, which keeps the two from
  // drifting apart.
  const Outcome listed = run("materials " + ship);
  EXPECT_EQ(listed.out, run("mtl " + ship).out);
  EXPECT_EQ(listed.status, 0);
  const Outcome listing = run("materials " + box);
  EXPECT_EQ(listing.out.rfind("material 0 'Texture' (physically based)\n"
                              "  base_color_factor              #ffffff  1 1 1 1\n",
                              0),
            0u)
      << listing.out;
  EXPECT_NE(listing.out.find("  base_color_texture             CesiumLogoFlat.png  found: "),
            std::string::npos)
      << listing.out;
  const std::string err = temp_path("assets_full.err");
  // Calls the shell itself, since the output must go to /dev/full and `run` always sends it to a
  // file.
  const int raw = std::system(
      ("'" + std::string(OVGC_TOOL) + "' materials " + box + " >/dev/full 2>'" + err + "'")
          .c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 3);
}
#endif

#ifdef OVGC_ASSET_MODELS  // where assets are read
/// A folder of the test's own holding held.gltf (a material drawn from an image the file
/// holds, one whose texture a Windows path names) and that texture beside it.
std::string held_asset_folder() {
  // The asset is copied into the folder because the test tries to write beside it, and the test
  // data must stay as it is. The texture is a few words of text in place of a picture, so that
  // overwriting it would be easy to see. The caller removes the folder.
  const std::string folder = temp_path("held");
  std::system(("rm -rf '" + folder + "' && mkdir '" + folder + "'").c_str());
  std::ofstream(folder + "/held.gltf", std::ios::binary)
      << slurp(std::string(OVGC_TEST_DATA) + "/asset/held.gltf");
  std::ofstream(folder + "/held_0.png", std::ios::binary) << "a texture";
  return folder;
}

TEST(Tool, ExtractsTheImagesAnAssetHolds) {
  // Covers an image that would land on a file already in use. The image held in held.gltf is
  // extracted as held_0.png, the very name of the texture beside the asset, so extracting into the
  // same folder has to be refused with the texture untouched.
  const std::string folder = held_asset_folder(), asset = "'" + folder + "/held.gltf'";
  // Into the asset's own folder, the image would be written over the texture it names.
  const Outcome refused = run("materials --mtl --extract '" + folder + "' " + asset);
  EXPECT_NE(refused.err.find("--extract: '" + folder +
                             "/held_0.png' is also a texture of the "
                             "file read; give the output another name"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(slurp(folder + "/held_0.png"), "a texture");
  // Elsewhere, once each, named in the maps; the texture as found beside the asset.
  const std::string out = folder + "/out";
  // The second pass finds the image from the first already in place, and must succeed with the
  // same result and without adding another file.
  for (int pass = 0; pass < 2; ++pass) {
    const Outcome extracted = run("materials --mtl --extract '" + out + "' " + asset);
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_NE(extracted.out.find("newmtl held\n"), std::string::npos);
    // The two materials end up with different paths: the extracted image is named with its folder,
    // and the texture beside the asset by its bare name, found there although the asset gives a
    // Windows path.
    EXPECT_NE(extracted.out.find("map_Kd " + out + "/held_0.png\n"), std::string::npos)
        << extracted.out;
    EXPECT_NE(extracted.out.find("map_Kd held_0.png\n"), std::string::npos);
    EXPECT_NE(extracted.err.find("the texture 'C:\\Users\\artist\\held_0.png' is not where the "
                                 "file names it; 'held_0.png' is taken"),
              std::string::npos)
        << extracted.err;
    EXPECT_EQ(slurp(out + "/held_0.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
  std::vector<std::string> files;  // the image alone: no hidden file left beside it
  if (DIR* listing = opendir(out.c_str())) {
    // Collects every entry except "." and "..", whose second characters are the end of the string
    // and a dot. A hidden name such as ".tmp" passes the condition, so a temporary file left
    // behind would be noticed.
    while (const dirent* entry = readdir(listing))
      if (entry->d_name[0] != '.' || entry->d_name[1] > '.') files.emplace_back(entry->d_name);
    closedir(listing);
  }
  EXPECT_EQ(files, std::vector<std::string>{"held_0.png"});
  // Without --extract, the name of a held image is said to be no file's.
  const Outcome held = run("materials --mtl " + asset);
  // An image inside an asset has no path of its own, so the map is written as the asset's name
  // with # and a number. The warning tells the user that no file of that name exists.
  EXPECT_NE(held.out.find("map_Kd held.gltf#0\n"), std::string::npos);
  EXPECT_NE(held.err.find("warning: 'held.gltf#0' is an image the file holds"), std::string::npos);
  std::system(("rm -rf '" + folder + "'").c_str());
}

#ifdef OVGC_HAVE_PREVIEW
TEST(Tool, PreviewsDrawImagesAnAssetHoldsAndTexturesWhereTheyAre) {
  // Both textures shown: a texture that cannot be shown makes the status 2.
  // The texture beside the asset: the image the asset holds, as extracted.
  const std::string folder = held_asset_folder();
  ASSERT_EQ(run("materials --extract '" + folder + "/out' '" + folder + "/held.gltf'").status, 0);
  // Replaces the placeholder text by the picture just extracted. The preview has to decode both
  // textures, and the words put there by the helper are no image.
  std::ofstream(folder + "/held_0.png", std::ios::binary) << slurp(folder + "/out/held_0.png");
  const Outcome drawn =
      run("preview '" + folder + "/held.gltf' --size 32 -o '" + folder + "/sheet.svg'");
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  // The status alone would not show which texture failed, so the message is searched as well and
  // printed if the check fails.
  EXPECT_EQ(drawn.err.find("cannot"), std::string::npos) << drawn.err;
  EXPECT_NE(slurp(folder + "/sheet.svg").find(">held</text>"), std::string::npos);
  std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(Tool, PreviewsOfTheTestModelsFindTheirTextures) {
  // The spider's material library names .\wal67ar_small.jpg; its FBX names D:\...\OBJ paths
  // for files that sit in OBJ/ beside FBX/. A texture not shown makes the status 2.
  const struct {
    const char* file;
    int tiles;
  } rows[] = {{"OBJ/spider.mtl", 5},
              {"OBJ/spider.obj", 5},
              {"FBX/spider.fbx", 4},
              {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 1}};
  const std::string sheet = temp_path("model.svg");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    const std::string model = std::string(OVGC_ASSET_MODELS) + "/" + r.file;
    // The models belong to a package that may not be installed; without the file the test is
    // skipped and not failed.
    if (!std::ifstream(model)) GTEST_SKIP() << "assimp-testmodels is not installed";
    const Outcome drawn = run("preview '" + model + "' --size 16 -o '" + sheet + "'");
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.err.find("cannot"), std::string::npos) << drawn.err;
    const std::string svg = slurp(sheet);
    int tiles = 0;  // each with its whole name as its title
    // Each round looks for the next title and stores its place in `at`. Moving on by one
    // afterwards keeps the search from finding the same title again.
    for (std::size_t at = 0; (at = svg.find("<title>", at)) != std::string::npos; ++at) ++tiles;
    EXPECT_EQ(tiles, r.tiles);  // the glb's made-up material left out
  }
  std::remove(sheet.c_str());
}
#endif
#endif

#ifdef OVGC_HAVE_PREVIEW
TEST(Tool, PreviewsMaterials) {
  const std::string sheet = temp_path("cornell.png");
  // Removes what an earlier test process with the same number may have left, so that the file
  // examined below can come only from this run.
  std::remove(sheet.c_str());
  const Outcome drawn = run(std::string("preview '") + OVGC_TEST_DATA +
                            "/mtl/CornellBox-Original.mtl' --size 64 -o '" + sheet + "'");
  EXPECT_EQ(drawn.err, "");
  EXPECT_EQ(drawn.status, 0);
  // Eight tiles: three columns of 64-pixel spheres, three rows.
  const std::string png = slurp(sheet);
  // The checks below take bytes up to offset 19; without this one, a missing or cut file would
  // make substr throw instead of giving a clear failure.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // In a PNG the width follows the 8 bytes of the signature and the length and type of the first
  // block, 4 bytes each, which puts it at offset 16 with the highest byte first. The result is
  // 240, or hex f0.
  EXPECT_EQ(png.substr(16, 4), std::string("\0\0\0\xf0", 4));  // 12 + 3 × (64 + 12)
  // Sponza's textures are not in the test data: each is said, the sheet is still drawn.
  const Outcome missing = run(std::string("preview '") + OVGC_TEST_DATA +
                              "/mtl/sponza.mtl' --size 100 -o '" + sheet + ".svg'");
  EXPECT_NE(missing.err.find("material 0 'sp_00_luk_mali': cannot open texture"), std::string::npos)
      << missing.err;
  // A texture that cannot be opened costs the material its picture but not its tile: the sheet is
  // written with its names, and status 2 says that something on it is not as the file asks.
  EXPECT_NE(slurp(sheet + ".svg").find(">sp_00_luk_mali</text>"), std::string::npos);
  EXPECT_EQ(missing.status, 2);
}

TEST(Tool, PreviewDrawsPhysicallyBasedMaterialsAsTheyAre) {
  // The pictures' fixture: ten materials of glTF's extensions, a texture and a normal map.
  const std::string sheet = temp_path("materials.svg");
  const Outcome drawn = run(std::string("preview '") + OVGC_TEST_DATA +
                            "/preview/materials.gltf' --size 32 --texture-tile -o '" + sheet + "'");
  EXPECT_EQ(drawn.err, "");
  EXPECT_EQ(drawn.status, 0);
  const std::string svg = slurp(sheet);
  int tiles = 0;
  for (std::size_t at = 0; (at = svg.find("<title>", at)) != std::string::npos; ++at) ++tiles;
  // Ten materials give ten tiles, and --texture-tile adds one for the single texture in the file.
  EXPECT_EQ(tiles, 11);  // and the bricks' texture, flat
  for (const char* title : {"<title>car paint</title>", "<title>bricks (texture)</title>"})
    EXPECT_NE(svg.find(title), std::string::npos) << title;
  std::remove(sheet.c_str());
}

// A single material is drawn to the exact size asked for, without the margins and labels of a
// sheet. The sizes include 1, the smallest allowed, and an odd number, where code that halves or
// aligns the size would show.
TEST(Tool, PreviewDrawsOneMaterialAloneWithAlpha) {
  const std::string picture = temp_path("one.png");
  for (const int size : {1, 64, 301}) {
    SCOPED_TRACE(size);
    const Outcome drawn = run(std::string("preview '") + OVGC_TEST_DATA +
                              "/mtl/CornellBox-Original.mtl' --material shortBox --size " +
                              std::to_string(size) + " -o '" + picture + "'");
    EXPECT_EQ(drawn.err, "");
    EXPECT_EQ(drawn.status, 0);
    // The header: exactly the size asked, eight bits of red, green, blue and alpha.
    const std::string png = slurp(picture);
    ASSERT_GT(png.size(), 26u);
    // Puts four bytes together with the highest first, as PNG stores its numbers; 301 is 0 0 1 45,
    // that is 1 × 256 + 45. The casts matter because a char may be signed, and a byte of 128 or
    // more would then spread ones over the higher bits.
    const auto word = [&png](std::size_t at) {
      return static_cast<unsigned char>(png[at]) << 24 |
             static_cast<unsigned char>(png[at + 1]) << 16 |
             static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(word(16), size);
    EXPECT_EQ(word(20), size);
    // The bytes after width and height are the bit depth and the colour type; type 6 is red,
    // green, blue and alpha.
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 6);
  }
  std::remove(picture.c_str());
}

// A swatch shows its given name if there is one and otherwise the CSS name. Black or white ink is
// chosen by the colour beneath it: black on white, white on the dark blue and the red.
TEST(Tool, DrawsSwatches) {
  const std::string sheet = temp_path("swatch.svg");
  const Outcome drawn = run("swatch -o '" + sheet +
                            "' '#ffffff' 'rgb 0 0 0.5 --name deep sea' 'hsl(0 80% 50%)' teal");
  EXPECT_EQ(drawn.err, "");
  EXPECT_EQ(drawn.status, 0);
  const std::string svg = slurp(sheet);
  // Each tile's name (or its CSS name) and value, in the ink that reads on it.
  for (const char* text : {"fill=\"#000000\">white</text>", "fill=\"#000000\">#ffffff</text>",
                           "fill=\"#ffffff\">deep sea</text>", "fill=\"#ffffff\">#000080</text>",
                           "fill=\"#ffffff\">#e61a1a</text>", "fill=\"#ffffff\">teal</text>"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  const Outcome piped = run("swatch -o '" + sheet + "'", "# sky\n\n#87ceeb\nnot a colour\nnavy\n");
  EXPECT_NE(piped.err.find("line 4: "), std::string::npos) << piped.err;
  EXPECT_EQ(piped.status, 2);
  EXPECT_NE(slurp(sheet).find(">skyblue</text>"), std::string::npos);
}

TEST(Tool, PicturesRefuseBadInput) {
  const std::string data = std::string("'") + OVGC_TEST_DATA + "/mtl/CornellBox-Original.mtl'";
  const std::string empty = temp_path("empty.mtl");
  std::ofstream(empty).close();
  // `says` is the part of the message that names the cause, and `status` separates what the user
  // asked wrongly, 2, from files that cannot be opened or created, 3.
  const struct {
    std::string args;
    const char* says;
    int status;
  } rows[] = {
      {"preview " + data, "preview needs -o OUT", 2},
      {"preview " + data + " -o x.gif", "cannot tell the format of 'x.gif'", 2},
      {"preview " + data + " -o x.png --size 0", "--size: '0' is not a whole number", 2},
      {"preview " + data + " -o x.png --size 100000", "from 1 to 4096", 2},
      {"preview '" + empty + "' -o x.png", "holds no materials", 2},
      {"preview " + data + " -o x.png --material nothing", "holds no material named 'nothing'", 2},
      {"preview " + data + " -o x.svg --material floor", "give -o a .png name", 2},
      {"preview " + data + " -o x.png --tone-map filmic", "is not one of neutral, aces, none", 2},
      {"preview " + data + " -o x.png --backdrop white", "'white' is not one of auto", 2},
      {"preview " + data + " -o x.png --jobs 0", "--jobs: '0' is not a whole number", 2},
      {"preview " + data + " -o x.png --exposure lots", "--exposure: 'lots' is not a number", 2},
      {"preview " + data + " -o x.png --environment " + data, "is not a Radiance HDR image", 2},
      {"preview " + data + " -o x.png --size 4096", "holds 8 materials; a sheet of tiles", 2},
      {"preview /nonexistent.mtl -o x.png", "cannot open '/nonexistent.mtl'", 3},
      {"preview " + data + " -o /nonexistent/x.png", "cannot create '/nonexistent/x.png'", 3},
      {"swatch -o x.png", "swatch needs at least one colour", 2},
      {"swatch -o x.png 'color-mix(in srgb, red, blue)'", "color-mix", 2},
      {"swatch red", "swatch needs -o OUT", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args);
    const Outcome got = run(row.args);
    EXPECT_NE(got.err.find(row.says), std::string::npos) << got.err;
    EXPECT_EQ(got.status, row.status);
  }
  // An output that is also an input is refused before anything is opened, by any name.
  const std::string dir = temp_path("inputs");
  ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
  std::ofstream(dir + "/tex.mtl") << "newmtl crate\nmap_Kd tex.png\n";
  std::ofstream(dir + "/tex.png") << "precious";
  // The second path names the same file through "/./", so a comparison of the two names as text
  // would miss it and the texture would be lost.
  for (const std::string& output : {dir + "/tex.png", dir + "/./tex.png"}) {
    const Outcome refused = run("preview '" + dir + "/tex.mtl' -o '" + output + "'");
    EXPECT_NE(refused.err.find("is also the texture of " + dir + "/tex.mtl: material 0 'crate'"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.status, 2);
  }
  EXPECT_EQ(slurp(dir + "/tex.png"), "precious");
  // Here the file is read through standard input, where the program is given no name for it at
  // all. It must still recognise that the output is the same file.
  EXPECT_EQ(run("swatch -o '" + dir + "/tex.png'", "", "", dir + "/tex.png").status, 2);
  EXPECT_EQ(slurp(dir + "/tex.png"), "precious");
  // A sheet that fails leaves the file it was to replace as it was.
  std::ofstream(dir + "/out.png") << "precious";
  // The size is allowed for one picture but too large for a sheet of eight tiles, so the command
  // fails after its arguments have been accepted, and the old file must survive that too.
  EXPECT_EQ(run("preview " + data + " -o '" + dir + "/out.png' --size 4096").status, 2);
  EXPECT_EQ(slurp(dir + "/out.png"), "precious");
  ASSERT_EQ(system(("rm -r '" + dir + "'").c_str()), 0);
  const std::string full = temp_path("full.png");
  std::remove(full.c_str());
  // The link gives the device a name ending in .png, from which the format is chosen, while
  // everything written through it fails for lack of space.
  ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  const Outcome got = run("swatch red -o '" + full + "'");
  EXPECT_NE(got.err.find("No space left on device"), std::string::npos) << got.err;
  EXPECT_EQ(got.status, 3);
  std::remove(full.c_str());
}
#endif

namespace {

/// A directory of the test's own holding `files` (name, contents); removed by the caller.
std::string make_directory(const std::string& what,
                           const std::vector<std::pair<std::string, std::string>>& files) {
  const std::string dir = temp_path(what);
  // Uses EXPECT because GoogleTest's ASSERT macros return without a value and cannot stand in a
  // function that returns a string.
  EXPECT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  // Each unnamed stream is closed before the next file is begun, so the files are complete on disk
  // when the function returns.
  for (const auto& [name, contents] : files) std::ofstream(dir + "/" + name) << contents;
  return dir;
}

void remove_directory(const std::string& dir) {
  EXPECT_EQ(std::system(("rm -r '" + dir + "'").c_str()), 0);
}

}  // namespace

// Checks the readable listing as a whole, including the blank line after each material. The
// texture's path is resolved against the folder of the material file; only wood.png was created
// there, so it is found and dents.png is missing.
TEST(Tool, ListsEachMaterialInABlock) {
  const std::string dir =
      make_directory("listing", {{"crate.mtl",
                                  "newmtl crate\nKd 1 0.5 0\nNs 96.078431\nd 0.75\nNi 1.5\n"
                                  "map_Kd wood.png\nmap_Bump -bm 0.5 dents.png\n"
                                  "newmtl\nnewmtl plain\n"},
                                 {"wood.png", "pixels"}});
  const Outcome got = run("mtl '" + dir + "/crate.mtl'");
  // The opacity d of 0.75 is listed as a transparency of 0.25, and Ns 96.078431 times 0.128 is the
  // shininess 12.298039. In the hex column the linear 0.5 appears encoded as bc, while the numbers
  // beside it stay linear.
  EXPECT_EQ(got.out,
            "material 0 'crate'\n"
            "  diffuse        #ffbc00  1 0.5 0\n"  // the linear colour, encoded
            "  ambient        #000000  0 0 0\n"
            "  specular       #ffffff  1 1 1\n"
            "  emissive       #000000  0 0 0\n"
            // Ns 96.078431 on the material's scale, without the noise of the arithmetic
            "  shininess      12.298039  transparency 0.25  refraction 1.5\n"
            "  texture        wood.png  found: " +
                dir +
                "/wood.png\n"
                "  bump map       dents.png  (intensity 0.5)  missing: " +
                dir +
                "/dents.png\n"
                "\n"
                "material 1 'plain'\n"
                "  diffuse        #cbcbcb  0.6 0.6 0.6\n"  // no Kd: the neutral grey
                "  ambient        #000000  0 0 0\n"
                "  specular       #ffffff  1 1 1\n"
                "  emissive       #000000  0 0 0\n"
                "  shininess      20  transparency 0  refraction 1\n"
                "\n");
  EXPECT_NE(got.err.find(":8: error: newmtl without a name"), std::string::npos) << got.err;
  EXPECT_EQ(got.status, 2);
  remove_directory(dir);
}

// Goes through the output forms of one file and compares how each begins. --dump 2 and --level 2
// are two ways to ask for the same dump, and the plain command gives the listing.
TEST(Tool, ShowsMaterialsEachWayAsked) {
  const std::string file = std::string("'") + OVGC_TEST_DATA + "/mtl/box mtllib blue.mtl'";
  const struct {
    std::string args;
    const char* starts;
  } rows[] = {
      {"mtl --dump 2 " + file, "OvGcRGBAMaterial\n  diffuse color          : \n"},
      {"mtl --level 2 " + file, "OvGcRGBAMaterial\n  diffuse color          : \n"},
      {"mtl --dump=1 " + file, ""},
      {"mtl --json " + file, "{\n  \"file\": "},
      {"mtl --write " + file, "# colours: linear (ovgc --mtl-colors)\nnewmtl Blue\nNs 96.078431\n"},
      {"mtl " + file, "material 0 'Blue'\n  diffuse        #0000d1  0 0 0.64\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args);
    const Outcome got = run(r.args);
    EXPECT_EQ(got.out.substr(0, std::string(r.starts).size()), r.starts);
    // An empty beginning matches any output, so the row for --dump=1 would prove nothing above.
    // Here output has to be empty exactly when the table expects none.
    EXPECT_EQ(got.out.empty(), r.starts[0] == '\0');
    EXPECT_EQ(got.status, 0);
  }
  expect_run("mtl --json --write " + file, "", "ovgc: give one of --dump, --json and --write\n", 2);
}

// The material holds some values in another form than the file, and arithmetic there and back
// leaves noise: 1 - 0.7 is 0.30000000000000004 in a double. The writer must find the short text
// again, here 0.3, so that a file is not altered by being read and written.
TEST(Tool, WritesValuesAsTheFileWroteThem) {
  const struct {
    const char* in;
    const char* out;
  } rows[] = {
      {"d 0.3", "d 0.3\n"},  // held as the transparency 1 - 0.3
      {"d 0.1", "d 0.1\n"},
      {"Tr 0.7", "d 0.3\n"},               // held as it is, and 1 - 0.3 reads back to it
      {"Ns 96.078431", "Ns 96.078431\n"},  // held on the material's scale, 128 for 1000
      {"Ns 333.3", "Ns 333.3\n"},
      {"Ns 0.001", "Ns 0.001\n"},
      {"Ni 1.45", "Ni 1.45\n"},
      {"Kd 0.1 0.2 0.3", "Kd 0.1 0.2 0.3\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.in);
    const Outcome got = run("mtl --write -", std::string("newmtl m\n") + r.in + "\n");
    EXPECT_NE(got.out.find(r.out), std::string::npos) << got.out;
    // Written again, the text is the same.
    EXPECT_EQ(run("mtl --write -", got.out).out, got.out);
  }
}

// A material file's physically based blocks: listed by their own fields, written back with
// them, compared field by field; the rule and the colours' encoding chosen by name.
TEST(Tool, ShowsPhysicallyBasedMaterials) {
  const std::string pbr = std::string("'") + OVGC_TEST_DATA + "/mtl/pbr.mtl'";
  // Three small files for the comparisons: a and b differ in the roughness alone, and c has no
  // physically based statement, so it is read as a classic material.
  const std::string dir = make_directory("pbr", {{"a.mtl", "newmtl m\nPr 0.5\nKd 0.5 0.5 0.5\n"},
                                                 {"b.mtl", "newmtl m\nPr 0.25\nKd 0.5 0.5 0.5\n"},
                                                 {"c.mtl", "newmtl m\nKd 0.5 0.5 0.5\n"}});
  const std::string a = "'" + dir + "/a.mtl'", b = "'" + dir + "/b.mtl'", c = "'" + dir + "/c.mtl'";
  // `has` is a piece of text to be found in the output. The two rows for refused options leave it
  // empty, which matches anything, so there the status is what is checked.
  const struct {
    std::string args;
    const char* has;
    int status;
  } rows[] = {
      {"mtl " + pbr,
       "material 0 'gold' (physically based)\n"
       "  base_color_factor              #ffe39d  1 0.766 0.336 1\n"
       "  metallic_factor                1\n",
       0},
      {"mtl " + pbr,
       "  extensions                     KHR_materials_ior, KHR_materials_clearcoat, "
       "KHR_materials_sheen, KHR_materials_anisotropy\n",
       0},
      {"mtl " + pbr, "  normal_texture                 normal.png  (scale 0.5)  missing: ", 0},
      {"mtl " + pbr, "  base_color_factor              #bcbcbc40  0.5 0.5 0.5 0.25\n", 0},
      {"mtl --write " + pbr, "newmtl gold\nKd 1 0.766 0.336\nd 1\nKe 0 0 0\nNi 1.5\nPr 0.25\n", 0},
      {"mtl --write " + pbr, "map_Kd -o 0.5 0.25 0 -s 2 2 1 gold.png\n", 0},
      {"mtl --json " + pbr, "\"model\": \"physically based\"", 0},
      {"mtl --json " + pbr,
       "\"map\": \"normal_texture\",\n          \"file\": \"normal.png\",\n"
       "          \"scale\": 0.5,",
       0},
      {"mtl --json --rule three --mtl-colors srgb " + pbr,
       "\"mtl_colors\": \"srgb\",\n  \"rule\": \"three\",", 0},
      {"mtl --mtl-colors srgb " + c, "  diffuse        #808080  0.21404114 0.21404114 0.21404114\n",
       0},
      {"mtl --write --mtl-colors srgb " + c, "# colours: srgb (ovgc --mtl-colors)\nnewmtl m\n", 0},
      {"mtl --write --mtl-colors srgb " + c, "Kd 0.5 0.5 0.5\n", 0},
      {"mtl --diff " + a + " " + b, "\n  roughness_factor: 0.5 -> 0.25", 1},
      {"mtl --diff --json " + a + " " + b,
       "\"field\": \"roughness_factor\",\n          \"a\": 0.5,\n          \"b\": 0.25\n", 1},
      // A classic material beside a physically based one: as the rule makes it.
      {"mtl --diff " + a + " " + c, "\n  roughness_factor: 0.5 -> ", 1},
      {"mtl --rule nonesuch " + pbr, "", 2},
      {"mtl --mtl-colors gamma " + pbr, "", 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args);
    const Outcome got = run(r.args);
    EXPECT_NE(got.out.find(r.has), std::string::npos) << got.out;
    EXPECT_EQ(got.status, r.status) << got.err;
  }
  // Every rule the library has is named by the help and by the refusal of an unknown one.
  const std::string help = run("mtl --help").out + run("materials --help").out;
  const std::string refusal = run("mtl --rule nonesuch " + pbr).err;
  // The library's list of rules ends with a null pointer, which stops the loop. Walking the list
  // here means that a rule added to the library is checked at once in the help, in the refusal and
  // in use, without a table to keep up to date.
  for (const OvGcPBRRule* const* rule = OvGc_pbr_rules(); *rule; ++rule) {
    SCOPED_TRACE((*rule)->name);
    EXPECT_NE(help.find((*rule)->name), std::string::npos);
    EXPECT_NE(refusal.find((*rule)->name), std::string::npos) << refusal;
    EXPECT_EQ(run("mtl --rule " + std::string((*rule)->name) + " " + pbr).status, 0);
  }
  // Written and read back, the materials are the same.
  const std::string written = temp_path("pbr.mtl");
  // The program's output is read in again by its own diff, which prints nothing and returns 0 only
  // if every compared field came back.
  std::ofstream(written, std::ios::binary) << run("mtl --write " + pbr).out;
  expect_run("mtl --diff " + pbr + " '" + written + "'", "", "", 0);
  remove_directory(dir);
}

// Each material of a JSON listing carries its glTF object, a classic one's by the rule.
TEST(Tool, JsonListingCarriesTheGltfObject) {
  const std::string data = OVGC_TEST_DATA;
  const Outcome pbr = run("mtl --json '" + data + "/mtl/pbr.mtl'");
  // Whether the glTF object is written depends on how the program was built, and its output tells:
  // without the key the test has nothing to check and is skipped.
  if (pbr.out.find("\"gltf\": ") == std::string::npos)
    GTEST_SKIP() << "this ovgc has no glTF writer (the asset library)";
  EXPECT_NE(pbr.out.find("\"roughnessFactor\": 0.25"), std::string::npos) << pbr.out;
  EXPECT_NE(pbr.out.find("\"normalTexture\": {\"uri\": \"normal.png\", \"scale\": 0.5}"),
            std::string::npos)
      << pbr.out;
  EXPECT_NE(pbr.out.find("\"alphaMode\": \"BLEND\""), std::string::npos) << pbr.out;
  const std::string cornell = "'" + data + "/mtl/CornellBox-Original.mtl'";
  const Outcome classic = run("mtl --json " + cornell);
  EXPECT_NE(classic.out.find("\"baseColorFactor\": [0.63, 0.065, 0.05, 1]"), std::string::npos)
      << classic.out;
  // A classic material is turned into a physically based one by a rule, so choosing another rule
  // must change the document. The same text twice would mean that the option is ignored here.
  EXPECT_NE(run("mtl --json --rule blender " + cornell).out, classic.out);
}

// Materials are matched by name and not by place, so a file in another order is equal. Where a
// name occurs twice, the first is compared with the first and the second with the second: the two
// "dup" with d 0.5 match, and the pair with 0.25 and 0.2 is reported.
TEST(Tool, DiffsPairMaterialsByName) {
  const std::string dir =
      make_directory("pairs", {{"a.mtl",
                                "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n"
                                "newmtl dup\nd 0.5\nnewmtl dup\nd 0.25\nnewmtl gone\n"},
                               {"b.mtl",
                                "newmtl blue\nKd 0 0 1\nnewmtl red\nKd 1 0 0.001\n"
                                "newmtl dup\nd 0.5\nnewmtl dup\nd 0.2\nnewmtl new\n"},
                               {"c.mtl",
                                "newmtl blue\nKd 0 0 1\nnewmtl dup\nd 0.5\nnewmtl red\nKd 1 0 0\n"
                                "newmtl gone\nnewmtl dup\nd 0.25\n"}});
  const std::string a = dir + "/a.mtl", b = dir + "/b.mtl", c = dir + "/c.mtl";
  const std::string changed_red = "changed 'red' (" + a + " 0, " + b +
                                  " 1)\n  diffuse color: #ff0000 1 0 0 1 -> #ff0003 1 0 0.001 1\n";
  const std::string rest = "changed 'dup' (" + a + " 3, " + b +
                           " 3), paired by position\n  transparency: 0.75 -> 0.8\n"
                           "removed 'gone' (" +
                           a + " 4)\nadded 'new' (" + b + " 4)\n";
  // The rising tolerances drop one difference after another: 0.01 hides the 0.001 in red, and 0.1
  // also the 0.05 in the transparency of dup. Materials present on one side only are reported at
  // any tolerance.
  const struct {
    std::string args, out;
    int status;
  } rows[] = {
      {"mtl --diff '" + a + "' '" + b + "'", changed_red + rest, 1},
      {"mtl --diff --tolerance 0.01 '" + a + "' '" + b + "'", rest, 1},
      {"mtl --diff --tolerance 0.1 '" + a + "' '" + b + "'",
       "removed 'gone' (" + a + " 4)\nadded 'new' (" + b + " 4)\n", 1},
      {"mtl --diff '" + a + "' '" + c + "'", "", 0},  // the same materials in another order
  };
  for (const auto& r : rows) expect_run(r.args, r.out, "", r.status);
  const Outcome json = run("mtl --diff --json '" + a + "' '" + c + "'");
  EXPECT_NE(json.out.find("\"materials\": [],\n  \"equal\": true\n}\n"), std::string::npos)
      << json.out;
  EXPECT_EQ(json.status, 0);
  remove_directory(dir);
}

// A mistyped command, option, target or colour is answered with the nearest known word, and with
// the general hint or list where nothing is close, as for "paint". The program only suggests: each
// of these rows still ends with status 2.
TEST(Tool, FollowsTheUsualCommandLineConventions) {
  const struct {
    const char* args;
    const char* out;
    const char* err;
    int status;
  } rows[] = {
      {"-V", "ovgc 1.0.0\n", "", 0},
      {"conver --to hls red", "", "ovgc: unknown command 'conver' (did you mean 'convert'?)\n", 2},
      {"hlep", "", "ovgc: unknown command 'hlep' (did you mean 'help'?)\n", 2},
      {"help paint", "", "ovgc: unknown command 'paint' (try ovgc --help)\n", 2},
      {"mtl --jsn x.mtl", "", "ovgc: unknown option '--jsn' (did you mean '--json'?)\n", 2},
      {"convert --to hex skyblu", "",
       "ovgc: 'skyblu' is not a colour (expected rgb, rgba or hls and components, #hex, rgb(), "
       "hsl() or a CSS colour name) (did you mean 'skyblue'?)\n",
       2},
      {"convert --to hx red", "",
       "ovgc: unknown target 'hx' (did you mean 'hex'?) (expected rgb, rgba, hls, hex, css-rgb, "
       "css-hsl or css-name; or a space (srgb, srgb-linear, hsl, hwb, lab, lch, oklab, oklch, "
       "xyz-d65, xyz-d50, display-p3, a98-rgb, prophoto-rgb, rec2020), css or css-SPACE)\n",
       2},
      {"convert --to oklhc red", "",
       "ovgc: unknown target 'oklhc' (did you mean 'oklch'?) (expected rgb, rgba, hls, hex, "
       "css-rgb, css-hsl or css-name; or a space (srgb, srgb-linear, hsl, hwb, lab, lch, oklab, "
       "oklch, xyz-d65, xyz-d50, display-p3, a98-rgb, prophoto-rgb, rec2020), css or "
       "css-SPACE)\n",
       2},
      {"convert --to OKLab 'oklab(0.5 0 0)'", "oklab 0.5 0 0\n", "", 0},
      {"convert --to CSS-Lab 'lab(50 0 0)'", "lab(50 0 0)\n", "", 0},
      {"convert --to HEX SkyBlue", "#87ceeb\n", "", 0},
      {"convert --to Css-Name '#87ceeb'", "skyblue\n", "", 0},
      {"convert --to hex red -o -", "#ff0000\n", "", 0},
      {"convert --to hex red -q --verbose", "", "ovgc: --quiet and --verbose: give one\n", 2},
  };
  for (const auto& r : rows) expect_run(r.args, r.out, r.err, r.status);
  const struct {
    const char* args;
    const char* same_as;
  } helps[] = {{"help", "--help"}, {"help compare", "compare --help"}};
  // The two spellings are compared with each other, so the help text itself is not repeated here.
  for (const auto& h : helps) {
    SCOPED_TRACE(h.args);
    const Outcome got = run(h.args);
    EXPECT_EQ(got.out, run(h.same_as).out);
    EXPECT_EQ(got.status, 0);
  }
}

// The option has three spellings, and the file written must be the same as what goes to standard
// output without it. -q is given to show that the warnings can be silenced without a change in the
// result.
TEST(Tool, WritesOutputToAFileNamedByOutput) {
  const std::string ship = std::string(OVGC_TEST_DATA) + "/mtl/ship.mtl";
  const std::string dir = make_directory("output", {{"kept.mtl", "precious"}});
  const std::string out = dir + "/out.mtl";
  for (const char* option : {"-o ", "--output ", "--output="}) {
    SCOPED_TRACE(option);
    // Deleting the file before each round makes sure the content compared below was written by
    // this spelling of the option.
    std::remove(out.c_str());
    const Outcome got = run("mtl --write '" + ship + "' -q " + option + "'" + out + "'");
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "");  // the warnings about Tf, quieted
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(slurp(out), run("mtl --write '" + ship + "'").out);
  }
  // An output that is also an input is refused, the file left as it was.
  const Outcome same = run("mtl --write '" + dir + "/kept.mtl' -o '" + dir + "/./kept.mtl'");
  // The path goes through "/./", so the refusal has to rest on which file it is and not on how its
  // name is written. The line after the next does the same with standard input, which has no name.
  EXPECT_NE(same.err.find("which mtl reads; give the output another name"), std::string::npos)
      << same.err;
  EXPECT_EQ(same.status, 2);
  EXPECT_EQ(run("mtl --write - -o '" + dir + "/kept.mtl'", "", "", dir + "/kept.mtl").status, 2);
  EXPECT_EQ(slurp(dir + "/kept.mtl"), "precious");
  // A read that fails leaves the file that was to be replaced as it was.
  EXPECT_EQ(run("mtl --write /nonexistent.mtl -o '" + dir + "/kept.mtl'").status, 3);
  EXPECT_EQ(slurp(dir + "/kept.mtl"), "precious");
  EXPECT_EQ(run("convert --to hex red -o /nonexistent/out.txt").status, 3);
  remove_directory(dir);
}

TEST(Tool, SaysAFewDiagnosticsOfEachKind) {
  std::string file = "newmtl m\n";
  for (int i = 0; i < 8; ++i) file += "Tf 1 1 1\n";
  file += "sharpness 60\n";
  const Outcome capped = run("mtl --write -", file);
  std::string said;
  for (int line = 2; line <= 6; ++line)
    said += "ovgc: <stdin>:" + std::to_string(line) +
            ": warning: 'Tf' cannot be held by the material, skipped\n";
  said += "ovgc: <stdin>:10: warning: 'sharpness' cannot be held by the material, skipped\n";
  EXPECT_EQ(capped.err, said +
                            "ovgc: <stdin>: 3 more warnings: 'Tf' cannot be held by the "
                            "material, skipped (--verbose shows them all)\n");
  EXPECT_EQ(capped.status, 0);
  const Outcome all = run("mtl --write - --verbose", file);
  EXPECT_NE(all.err.find("<stdin>:9: warning: 'Tf'"), std::string::npos) << all.err;
  EXPECT_EQ(all.err.find("more warnings"), std::string::npos);
  EXPECT_EQ(run("mtl --write - -q", file).err, "");
  // A file with errors before its first material is no material library.
  const Outcome obj = run("mtl -", "mtllib x.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1 2 3\n");
  // An OBJ file given by mistake would bring an error for nearly every line. One message says what
  // the file is not and which command reads it, and nothing is written to standard output.
  EXPECT_EQ(obj.out, "");
  EXPECT_NE(obj.err.find("ovgc: '<stdin>' is not a material library (5 errors before its first "
                         "newmtl); ovgc materials reads OBJ files and other assets\n"),
            std::string::npos)
      << obj.err;
  EXPECT_EQ(obj.status, 2);
}

// Collects one document from each command that can write JSON and checks them against the
// published schema, so that program and documentation change together. Some commands carry their
// own input redirection, and `run` would add a second one after it, so the shell is called
// directly.
TEST(Tool, JsonDocumentsFollowTheirSchema) {
  const std::string data = OVGC_TEST_DATA;
  const std::string cornell = "'" + data + "/mtl/CornellBox-Original.mtl'";
  std::vector<std::string> commands = {
      "mtl --json " + cornell,
      "mtl --json '" + data + "/mtl/sponza.mtl'",
      "mtl --diff --json " + cornell + " '" + data + "/mtl/sponza.mtl'",
      "mtl --json '" + data + "/mtl/pbr.mtl'",
      "mtl --diff --json '" + data + "/mtl/pbr.mtl' " + cornell,
      "mtl --diff --json --rule blender '" + data + "/mtl/pbr.mtl' '" + data + "/mtl/pbr.mtl'",
      "convert --to hls --json rgb 1 0.5 0",
      "convert --to hex --json < '" + data + "/../../examples/palette.txt'",
      "compare --json red -- '#fe0000'",
      "compare --json --delta-e 2000 --tolerance 1 red -- '#fe0000'",
      "convert --to oklch --json 'lab(50 20 -30)'",
      "convert --to css-lab --json < '" + data + "/../../examples/palette.txt'",
  };
#ifdef OVGC_ASSET_MODELS
  commands.push_back(std::string("materials --json '") + OVGC_ASSET_MODELS +
                     "/glTF2/BoxTextured-glTF/BoxTextured.gltf'");
  commands.push_back("materials --json '" + data + "/asset/extensions.gltf'");  // every extension
#endif
  std::string files;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(commands[i]);
    const std::string path = temp_path(std::to_string(i) + ".json");
    const std::string command =
        "'" + std::string(OVGC_TOOL) + "' " + commands[i] + " >'" + path + "' 2>/dev/null";
    const int raw = std::system(command.c_str());
    // A status of 1 or 2 is allowed because the document of a difference, or of input with faults,
    // has to be valid as well. Status 3 or 4 means that the document may be incomplete, and the
    // test stops.
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) <= 2);
    // The paths are gathered for a single call of the validator, which starts Python and loads the
    // schema once instead of once for each document.
    files += " '" + path + "'";
  }
  const int raw = std::system(("/usr/bin/python3 '" + data + "/../validate_json.py' '" + data +
                               "/../../docs/ovgc.schema.json'" + files)
                                  .c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  // 77 is the usual status of a test script that cannot run. The validator returns it when its
  // Python package is not there, which must not count as an invalid document.
  if (WEXITSTATUS(raw) == 77) GTEST_SKIP() << "python3-jsonschema is not installed";
  EXPECT_EQ(WEXITSTATUS(raw), 0);
}
