/*
 * Serves the commands that work on material files: it reads MTL text, says what was wrong with it,
 * and shows or compares the materials. parse_models comes first, because reading, writing and the
 * JSON header take the colour encoding and the rule from models(), which the whole program shares.
 * Reading pushes one material at a time to a sink, and its diagnostics pass through Diagnostics,
 * which thins out repeats. A Shower is then built once for a file, given its materials in order
 * and finished. Statuses are merged with std::max, so their numeric order must stay the order of
 * severity.
 */
#include "materialfiles.h"

#include <cerrno>
#include <fstream>
#include <iostream>

#include <ovjournal.h>

#include "diff.h"
#include "listing.h"
#include "output.h"
#include "ovgcfile.h"
#include "ovgctext.h"

namespace tool {
namespace {

/// The errors before the first material that make a file no material library.
constexpr long kErrorsOfANonMtl = 5;

// Reading and writing both take their options here, so colours decoded from sRGB on the way in are
// encoded again on the way out.
OvGcMtlOptions mtl_options() {
  return {models().srgb_files ? OvGcMtlColors::SRGB : OvGcMtlColors::LINEAR};
}

const char* colors_name() { return models().srgb_files ? "srgb" : "linear"; }

}  // namespace

// A warning yields DONE whatever its cause, so warnings alone never change the exit status.
Status status_of(const OvGcDiagnostic& diagnostic) {
  if (diagnostic.kind != OvGcDiagnostic::ERROR) return DONE;
  switch (diagnostic.cause) {
    case OvGcDiagnostic::UNREADABLE:
      return IO_FAILURE;
    case OvGcDiagnostic::OUT_OF_MEMORY:
      return OUT_OF_MEMORY;
    default:
      return BAD_INPUT;
  }
}

std::string material_place(const std::string& path, long index, std::string_view name) {
  std::string where = path;
  where.append(": material ").append(std::to_string(index)).append(" '").append(name).append("'");
  return where;
}

// The count is kept by kind and bare message, not by `text`, whose line number would make nearly
// every diagnostic look new. Warnings silenced by --quiet leave before they are counted, so
// finish() does not mention them either.
void Diagnostics::say(const OvGcDiagnostic& d, const std::string& text) {
  if (d.kind == OvGcDiagnostic::WARNING && voice().quiet) return;
  if (!voice().verbose) {
    const std::string kind =
        (d.kind == OvGcDiagnostic::ERROR ? "errors: " : "warnings: ") + d.message;
    // A new key starts at 0. The first five are said; the sixth enters the kind in counted_, and
    // the equality test keeps later ones from entering it again.
    long& seen = seen_[kind];
    if (++seen == kMostOfAKind + 1) counted_.push_back(kind);
    if (seen > kMostOfAKind) return;
  }
  tool::say(text);
}

// With 8 diagnostics of one kind seen, 5 were said and this reports 3 more. Under --verbose
// nothing is counted, so it says nothing.
void Diagnostics::finish() const {
  for (const std::string& kind : counted_)
    tool::say(source_ + ": " + std::to_string(seen_.at(kind) - kMostOfAKind) + " more " + kind +
              " (--verbose shows them all)");
}

// Problems inside the file are said as they are met, so the outcome carries a message only when
// the file cannot be opened or is refused.
Outcome read_mtl_each(const std::string& path, const OvGcMtlAnySink& take) {
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) return io_failure("cannot open '" + path + "'", errno);
  }
  const std::string source = path == "-" ? "<stdin>" : path;
  Status worst = DONE;
  long materials = 0, errors_before = 0;
  bool refused = false;
  Diagnostics said(source);
  const bool whole = OvGcMtl_read_each(
      path == "-" ? std::cin : file,
      [&](const OvGcAnyMaterial& m) {
        ++materials;
        // A refusal cannot stop the reader, which runs on to the end of the input; both callbacks
        // just ignore what still comes.
        if (!refused) take(m);
      },
      [&](const OvGcMtlDiagnostic& d) {
        if (refused) return;
        worst = std::max(worst, status_of(d));
        // The order of the tests matters: errors_before grows only for errors met while no
        // material has been read. The fifth such error, if malformed, sets the refusal but is
        // itself still said below.
        if (d.kind == OvGcMtlDiagnostic::ERROR && materials == 0 &&
            ++errors_before == kErrorsOfANonMtl && d.cause == OvGcDiagnostic::MALFORMED)
          refused = true;
        said.say(d, source + ":" + std::to_string(d.line) + ": " +
                        (d.kind == OvGcMtlDiagnostic::ERROR ? "error: " : "warning: ") + d.message);
      },
      mtl_options());
  said.finish();
  // Tested before `whole`, so a refused file is reported as such even if reading it also broke
  // off.
  if (refused)
    return bad_input("'" + source + "' is not a material library (" +
                     std::to_string(kErrorsOfANonMtl) +
                     " errors before its first newmtl); ovgc materials reads OBJ files and "
                     "other assets");
  return {whole ? worst : IO_FAILURE, {}};
}

// Counting goes on past `most` so that the message can give the true total: with `most` 2 and 3
// materials, two are kept, `seen` reaches 3, and the two are dropped again.
Outcome read_mtl(const std::string& path, std::vector<OvGcAnyMaterial>& materials,
                 std::size_t most) {
  std::size_t seen = 0;
  Outcome read = read_mtl_each(path, [&](const OvGcAnyMaterial& m) {
    if (++seen <= most) materials.push_back(m);
  });
  if (read.status == IO_FAILURE || seen <= most) return read;
  materials.clear();
  return bad_input("'" + path + "' holds " + std::to_string(seen) +
                   " materials; a sheet of tiles this size holds " + std::to_string(most));
}

namespace {

/// True when a read leaves nothing to compare: it could not finish, was refused, or failed
/// with no material read (a file the importer failed on). A malformed line leaves the rest.
bool unusable(const Outcome& read, const std::vector<OvGcAnyMaterial>& materials) {
  // A message marks a file that could not be opened or was refused. BAD_INPUT without one, and
  // with some materials read, still lets the comparison go ahead.
  return read.status == IO_FAILURE || read.status == OUT_OF_MEMORY || !read.message.empty() ||
         (read.failed() && materials.empty());
}

}  // namespace

Outcome run_diff(const Arguments& parsed, const char* command, MaterialReader read,
                 const ImportLimits& limits) {
  double tolerance = 0;
  if (Outcome refused = parse_tolerance(parsed, tolerance); refused.failed()) return refused;
  const std::vector<std::string> files = parsed.files();
  if (files.size() != 2) return bad_input(std::string(command) + " --diff takes two files");
  // Standard input can be read through only once, so the second file would find it already at its
  // end.
  if (files[0] == "-" && files[1] == "-")
    return bad_input(std::string(command) + " --diff reads standard input for one file only");
  if (parsed.has("--dump") || parsed.has("--mtl") || parsed.has("--write"))
    return bad_input("--diff shows differences; give it no --dump, --mtl or --write");
  std::vector<OvGcAnyMaterial> a, b;
  Outcome read_a = read(files[0], a, limits);
  if (unusable(read_a, a)) return read_a;
  Outcome read_b = read(files[1], b, limits);
  if (unusable(read_b, b)) return read_b;
  // A malformed file is bad input, whatever the rest of it says.
  Outcome differ = diff(a, b, files[0], files[1], tolerance, parsed.has("--json"));
  if (differ.status == IO_FAILURE) return differ;
  // Files that differ give 1, but if one of them also had a malformed line its BAD_INPUT, 2, wins.
  return {std::max({differ.status, read_a.status, read_b.status}), {}};
}

// An option that is not given leaves its part of models() as it was. Call this before any material
// is read or shown.
Outcome parse_models(const Arguments& parsed) {
  if (const std::string* name = parsed.value("--rule")) {
    const OvGcPBRRule* rule = OvGc_pbr_rule(name->c_str());
    if (!rule || name->empty()) {
      std::string known;
      // The table of rules ends with a null pointer, which stops the loop.
      for (const OvGcPBRRule* const* r = OvGc_pbr_rules(); *r; ++r)
        known.append(known.empty() ? "" : ", ").append((*r)->name);
      return bad_input("--rule: '" + *name + "' is not a rule (expected one of " + known + ")");
    }
    models().rule = rule;
  }
  if (const std::string* colors = parsed.value("--mtl-colors")) {
    if (*colors != "linear" && *colors != "srgb")
      return bad_input("--mtl-colors: '" + *colors +
                       "' is not an encoding (expected linear or srgb)");
    models().srgb_files = *colors == "srgb";
  }
  return {};
}

Outcome parse_show(const Arguments& parsed, const char* mtl_flag, Show& show, int& level) {
  // Each has() adds 0 or 1, so --dump with --json makes 2 and is refused.
  const int given = parsed.has("--dump") + parsed.has("--json") + parsed.has(mtl_flag);
  if (given > 1) return bad_input(std::string("give one of --dump, --json and ") + mtl_flag);
  show = parsed.has("--dump")   ? Show::DUMP
         : parsed.has("--json") ? Show::JSON
         : parsed.has(mtl_flag) ? Show::MTL
                                : Show::LISTING;
  return parse_level(parsed, "--dump", level);
}

// Only JSON writes anything here: it opens the document and its array of materials, so a file
// without materials still gives a complete document once finish() has run.
Shower::Shower(Show show, int level, const std::string& path, std::vector<std::string> held)
    : show_(show), level_(level), directory_(directory_of(path)), held_(std::move(held)) {
  if (show != Show::JSON) return;
  // The glTF objects come from the asset library, through the module of the commands
  // that need it.
  for (const Command* entry : commands())
    if (entry->in_module && std::string_view(entry->name) == "materials") loaded(*entry);
  json_.emplace(std::cout);
  json_->object().key("file").text(path);
  json_->key("mtl_colors").text(colors_name()).key("rule").text(models().rule->name);
  json_->key("materials").array();
}

// Closes the array, then the object around it. The other forms have nothing to close and only
// report the state of the stream.
bool Shower::finish() {
  if (json_) json_->end().end();
  return static_cast<bool>(std::cout);
}

// Materials are numbered from 0 in the order they are shown, whatever the form.
bool Shower::show(const OvGcAnyMaterial& m) {
  const long index = index_++;
  switch (show_) {
    case Show::LISTING:
      return list_material(m, index, directory_, held_);
    case Show::DUMP: {
      // The braces end the journal's life before the stream's state is tested below.
      OvJournal journal(std::cout);
      m.get().debug(journal, static_cast<OvDebug>(level_), false, 0);
      break;
    }
    case Show::MTL:
      // Written once, ahead of the first material, so that a reader of the file knows which
      // --mtl-colors to give.
      if (!started_) std::cout << "# colours: " << colors_name() << " (ovgc --mtl-colors)\n";
      OvGcMtl_write(
          std::cout, m, [](const OvGcMtlDiagnostic& d) { warn("warning: " + d.message); },
          mtl_options());
      break;
    case Show::JSON:
      json_material(*json_, m, index, directory_, held_);
      break;
  }
  started_ = true;
  return static_cast<bool>(std::cout);
}

// The first match decides, and its `what` completes the sentence, as in "--gltf: 'a.mtl' is also
// the file read". Call it before the output is opened, since opening could already empty the
// input.
Outcome refuse_input_as_output(const char* option, const std::string& out,
                               const std::vector<std::pair<std::string, std::string>>& inputs) {
  for (const auto& [file, what] : inputs)
    if (ovgc::file::same_file(out, file)) {
      std::string message = std::string(option) + ": '" + out + "' is also ";
      return bad_input(message += what + "; give the output another name");
    }
  return {};
}

}  // namespace tool
