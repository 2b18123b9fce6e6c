// ovgc audit: every material of every asset and material file under some directories,
// read on every core, with duplicates, near duplicates, missing textures and suspicious
// values, summed up on standard output and written whole as JSON or one HTML page.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <ovgcaudit.h>

#include "command.h"
#include "listing.h"
#include "materialfiles.h"
#include "notation.h"
#include "output.h"
#include "ovgcfile.h"

namespace tool {
namespace {

const char kUsage[] =
    "usage: ovgc audit [--near D] [--relative R] [--by-name] [--jobs N] [--json OUT]\n"
    "                  [--html OUT] [--import-seconds S] [--mtl-colors linear|srgb] PATH...\n"
    "\n"
    "Reads every material of every asset and material file under each PATH (directories\n"
    "walked recursively, each entered once however links lead back; files recognised by\n"
    "their content, else their extension) and reports: exact duplicates (equal in every field,\n"
    "names aside unless --by-name, textures compared by their content), near duplicates\n"
    "(colours within a CIEDE2000 difference of D, 2 by default, and numbers within R of the\n"
    "larger, 0.02 by default, grouped into clusters), textures missing or unreadable and those\n"
    "found only by a fallback, and the findings of the rules of docs/audit.md. A summary goes\n"
    "to standard output; --json OUT writes the whole report as one JSON document\n"
    "(docs/audit.md), --html OUT as one page with the materials' pictures. Files are read by\n"
    "N threads (--jobs, the machine's cores by default), assets by the isolated importer\n"
    "(--import-seconds S for each); a progress line shows on a terminal unless --quiet.\n"
    "--mtl-colors srgb reads the colours of material files as sRGB encoded (linear by\n"
    "default). Exit status: 2 for a bad option, 3 when an output cannot be written.\n"
    "\n"
    "example: ovgc audit assets/ --html audit.html\n"
    "         ovgc audit --jobs 4 --json audit.json models/ materials/\n";

// The flag says whether a value follows the option; --by-name stands alone and is read with has().
const Option kOptions[] = {{"--near", true},           {"--relative", true},  {"--by-name", false},
                           {"--jobs", true},           {"--json", true},      {"--html", true},
                           {"--import-seconds", true}, {"--mtl-colors", true}};

// An absent option succeeds and leaves the caller's default in `value`. `zero` admits 0, so
// --relative 0 passes and --near 0 is refused; both stop at 1e6. The range test is written as a
// negated comparison so that a NaN is refused too.
Outcome parse_positive(const Arguments& parsed, const char* name, double& value, bool zero) {
  const std::string* given = parsed.value(name);
  if (!given) return {};
  std::string error;
  if (!parse_number(*given, value, error) || !(zero ? value >= 0 : value > 0) || value > 1e6)
    return bad_input(std::string(name) + ": '" + *given + "' is not a number " +
                     (zero ? "of 0 or more" : "above 0"));
  return {};
}

/// Reads the records of `files` on `jobs` threads, in the files' order, with a progress
/// line on standard error when it is a terminal.
std::vector<OvGcAuditFile> read_all(const std::vector<std::string>& files, long jobs,
                                    const OvGcAuditOptions& options, bool progress) {
  // Sized in full before a thread starts: each thread writes only the slots it has claimed, so the
  // records need no lock, keep the order of `files` and are not moved by a reallocation.
  std::vector<OvGcAuditFile> records(files.size());
  std::atomic<std::size_t> next{0}, done{0};
  std::vector<std::thread> threads;
  // Starts no more threads than there are files, and none for an empty list.
  for (long t = 0; t < jobs && static_cast<std::size_t>(t) < files.size(); ++t)
    threads.emplace_back([&] {
      // The shared counter hands each index to one thread, so a slow file holds up only the thread
      // reading it. `done` rises in the loop's increment, after the record is stored, so the
      // progress line counts finished files rather than claimed ones.
      for (std::size_t i; (i = next++) < files.size(); ++done)
        records[i] = OvGcAudit_read(files[i], options);
    });
  if (progress) {
    const auto start = std::chrono::steady_clock::now();
    // Polls until every file is counted; an empty list skips the loop. The final wait can outlast
    // the work by about one sleep of 200 ms.
    for (std::size_t seen = 0; seen < files.size();) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      seen = done.load();
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double rate = seconds > 0 ? static_cast<double>(seen) / seconds : 0;
      // Assumes that the remaining files go at the average rate so far: 40 of 100 files in 8 s is
      // 5 files/s, which leaves 60 / 5 = 12 s. Before the first file is done the rate is 0 and the
      // estimate shows 0 instead of dividing by it.
      const double left = rate > 0 ? static_cast<double>(files.size() - seen) / rate : 0;
      std::fprintf(stderr, "\r%zu of %zu files, %.1f files/s, %.0f s left   ", seen, files.size(),
                   rate, left);
    }
    // Returns to the start of the line and erases it, so that later output doesn't run into the
    // progress text.
    std::fprintf(stderr, "\r\033[K");
  }
  // The threads hold references to this function's locals, so all must end before it returns;
  // joining also makes their records visible to the caller.
  for (std::thread& thread : threads) thread.join();
  return records;
}

Outcome write(const char* option, const std::string& path, const std::string& text) {
  ovgc::file::Replacement out;
  // The steps run in order and stop at the first failure. A short fwrite counts as one, so a
  // partly written text is not committed.
  if (!out.open(path) || std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size() ||
      !out.commit())
    return io_failure(std::string(option) + ": cannot write '" + path + "'", errno);
  return {};
}

/// `n` and the noun, plural but for one.
std::string counted(std::size_t n, const char* noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Prints the summary line by line and returns false once a line fails; `ok` then short-circuits
// the later writes. It only reads the report, so the files written before it don't depend on it.
bool summarise(const OvGcAuditReport& report, long skipped) {
  std::map<std::string, long> formats;
  // A format's count starts at 0 when first met, and the map lists the formats in sorted order.
  for (const OvGcAuditFile& f : report.files) ++formats[f.format];
  std::string line = "files: " + std::to_string(report.files.size()) + " audited, " +
                     std::to_string(report.unreadable_files) + " of them unreadable; " +
                     counted(static_cast<std::size_t>(skipped), "other file") + " skipped";
  bool ok = write_line(line);
  line = "formats:";
  for (const auto& [format, count] : formats) line += " " + format + " " + std::to_string(count);
  ok = ok && write_line(line) && write_line("materials: " + std::to_string(report.materials));
  // Totals the members over all clusters: clusters of 3 and 2 materials read "2 clusters of 5
  // materials".
  const auto clusters = [](const char* what, const std::vector<std::vector<OvGcAuditPlace>>& list) {
    std::size_t members = 0;
    for (const auto& c : list) members += c.size();
    return std::string(what) + ": " + counted(list.size(), "cluster") + " of " +
           counted(members, "material");
  };
  ok = ok && write_line(clusters("duplicates", report.duplicates)) &&
       write_line(clusters("near duplicates", report.near_duplicates)) &&
       write_line("missing textures: " + std::to_string(report.missing_textures.size())) &&
       write_line("textures found by a fallback: " +
                  std::to_string(report.fallback_textures.size()));
  std::size_t count = 0;
  const OvGcAuditRule* rules = OvGcAudit_rules(count);
  line = "findings:";
  // Goes through the rules, not the findings, so a rule that found nothing still shows with 0.
  for (std::size_t r = 0; r < count; ++r) {
    long n = 0;
    for (const OvGcAuditFinding& f : report.findings) n += f.rule == rules[r].name;
    line += " " + std::string(rules[r].name) + " " + std::to_string(n);
  }
  return ok && write_line(line) &&
         write_line("texture bytes that keeping one copy of each would save: " +
                    std::to_string(report.duplicate_texture_bytes));
}

// Options and paths are checked before the reading, which is the long part. The records are then
// read, used to check the output paths, merged and written out, with the summary last.
Outcome run(const Arguments& parsed) {
  OvGcAuditOptions options;
  options.by_name = parsed.has("--by-name");
  // Has to come before models() is consulted on the next line.
  if (Outcome refused = parse_models(parsed); refused.failed()) return refused;
  options.mtl_colors = models().srgb_files ? OvGcMtlColors::SRGB : OvGcMtlColors::LINEAR;
  // The list is built in full first, so all three options are parsed; the first refusal in this
  // order is the one returned.
  for (Outcome refused :
       {parse_positive(parsed, "--near", options.near, false),
        parse_positive(parsed, "--relative", options.relative, true),
        parse_positive(parsed, "--import-seconds", options.import_seconds, false)})
    if (refused.failed()) return refused;
  long jobs = static_cast<long>(std::thread::hardware_concurrency());
  // hardware_concurrency() may return 0 when the number is unknown; without this no thread would
  // start and the records would stay empty.
  if (jobs < 1) jobs = 1;
  if (Outcome refused = parse_integer(parsed, "--jobs", 1, 1024, jobs,
                                      "is not a number of threads from 1 to 1024");
      refused.failed())
    return refused;
  const std::vector<std::string> paths = parsed.files();
  if (paths.empty()) return bad_input("audit needs a directory or a file");
  // A path given that is not there is the user's mistake, not a finding of the audit.
  for (const std::string& path : paths)
    if (struct stat st; stat(path.c_str(), &st) != 0)
      return io_failure("cannot read '" + path + "'", errno);
  const std::string* json = parsed.value("--json");
  const std::string* html = parsed.value("--html");
  // Must be set before read_all, which passes the options to each read; without --html the default
  // stands.
  if (html) options.thumbnail_size = 64;

  long skipped = 0;
  const std::vector<std::string> files = OvGcAudit_walk(paths, &skipped);
  const bool progress = !voice().quiet && isatty(STDERR_FILENO);
  std::vector<OvGcAuditFile> records = read_all(files, jobs, options, progress);

  // Gathers the paths that an output must not overwrite, each with the words that describe it. The
  // textures are known only from the records, so this follows the reading, and it must precede the
  // merge, which moves the records away.
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const OvGcAuditFile& f : records) {
    inputs.emplace_back(f.path, "an audited file");
    for (const OvGcAuditMaterial& m : f.materials)
      for (const OvGcAuditTexture& t : m.textures)
        if (!t.hash.empty() && t.how != OvGcAuditTexture::HELD)
          inputs.emplace_back(t.path, "a texture of an audited file");
  }
  if (json && html && *json == *html) return bad_input("--json and --html: give two files");
  if (json && html) inputs.emplace_back(*json, "the --json output");
  for (const auto& [option, out] : {std::pair{"--json", json}, std::pair{"--html", html}})
    if (out)
      if (Outcome refused = refuse_input_as_output(option, *out, inputs); refused.failed())
        return refused;

  const OvGcAuditReport report = OvGcAudit_merge(std::move(records), options);
  if (json)
    if (Outcome failed = write("--json", *json, OvGcAudit_report_json(report)); failed.failed())
      return failed;
  if (html)
    if (Outcome failed = write("--html", *html, OvGcAudit_report_html(report)); failed.failed())
      return failed;
  // By now the requested reports are on disk, so a failure of standard output changes the exit
  // status but not them.
  return summarise(report, skipped) ? Outcome{} : output_failure();
}

}  // namespace

// A const at namespace scope is local to its file by default; `extern` lets other files refer to
// this command.
extern const Command kAudit("audit", "audit the materials of a whole asset library",
                            "ovgc audit assets/ --html audit.html", kUsage, kOptions, run);

}  // namespace tool
