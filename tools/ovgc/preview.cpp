// ovgc preview: each material of a file drawn as a sphere, on one sheet or alone.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <ovgcpbrmaterial.h>
#include <ovgcpreview.h>

#include "command.h"
#ifdef OVGC_HAVE_ASSETS
#include "images.h"
#endif
#include "listing.h"
#include "materialfiles.h"
#include "notation.h"
#include "output.h"
#include "ovgctext.h"
#include "sheet.h"

namespace tool {
namespace {

// The default of 128 and the option names are repeated here by hand: parse_sheet sets the first
// and kOptions lists the second, so a change to either must be made in both places.
const char kUsage[] =
    "usage: ovgc preview [--size N] [--all] [--material NAME] [--shading physical|classic]\n"
    "                    [--environment FILE.hdr] [--tone-map neutral|aces|none]\n"
    "                    [--exposure EV] [--backdrop auto|checker|grey|none|environment]\n"
    "                    [--texture-tile] [--jobs N] FILE -o OUT\n"
    "\n"
    "Draws each material of FILE, a Wavefront .mtl file or (where ovgc reads assets) any 3D\n"
    "asset, as a sphere N pixels across (128 by default, at most 4096) with its name under\n"
    "it, on one sheet written as PNG, SVG or PDF as OUT's extension says. By default each is\n"
    "shaded physically (glTF's BRDF; a classic material through the default rule) under a\n"
    "studio of softboxes, or the equirectangular Radiance HDR image of --environment, and a\n"
    "key light from the upper left, then tone mapped (Khronos PBR Neutral; --exposure in\n"
    "stops); --shading classic draws the classic material's Blinn-Phong equation instead.\n"
    "The backdrop is neutral grey, the checkerboard behind a transparent material and the\n"
    "environment behind one that transmits light. --texture-tile adds each material's\n"
    "colour texture beside its sphere, flat. --material NAME draws that material alone into\n"
    "OUT, a PNG of exactly N pixels with alpha around the sphere (unless --backdrop says\n"
    "otherwise). --jobs N draws on N threads (every core by default). Texture files are\n"
    "looked up as named from FILE's folder, then by their file name there, in its textures/\n"
    "or maps/ folder, above it and in any case; images the asset holds are drawn as they\n"
    "are. A material that no mesh uses and that Assimp made up is left out unless --all is\n"
    "given. A texture that cannot be read shows as a magenta and black corner and is\n"
    "reported. Exit status: 2 when FILE holds no materials (or none named NAME) or a\n"
    "texture could not be shown (the sheet is still written), 3 when a file cannot be read\n"
    "or OUT cannot be written.\n"
    "\n"
    "example: ovgc preview scene.mtl -o scene.png --size 192\n";

// The flag says whether the option takes a value: --all and --texture-tile stand alone and are
// asked for with has().
const Option kOptions[] = {{"--output", true, "-o"},  {"--size", true},     {"--all", false},
                           {"--material", true},      {"--shading", true},  {"--environment", true},
                           {"--tone-map", true},      {"--exposure", true}, {"--backdrop", true},
                           {"--texture-tile", false}, {"--jobs", true}};

/// The value of option `name` among `names`, `value` staying as it is when not given.
template <class T, std::size_t N>
Outcome parse_choice(const Arguments& parsed, const char* name,
                     const std::pair<const char*, T> (&names)[N], T& value) {
  // A null pointer means the option was not given, and returning here leaves the caller's default
  // in `value`.
  const std::string* given = parsed.value(name);
  if (!given) return {};
  std::string known;
  // The comma expression below assigns the meaning first and then yields a successful outcome. The
  // list of known words is of use only when no word matches; for the tone maps it ends as
  // "neutral, aces, none".
  for (const auto& [word, meaning] : names) {
    if (*given == word) return value = meaning, Outcome{};
    known += (known.empty() ? "" : ", ") + std::string(word);
  }
  return bad_input(std::string(name) + ": '" + *given + "' is not one of " + known);
}

/// The scene the options ask for.
Outcome parse_scene(const Arguments& parsed, OvGcPreviewScene& scene) {
  static const std::pair<const char*, OvGcShading> kShadings[] = {
      {"physical", OvGcShading::PHYSICAL}, {"classic", OvGcShading::CLASSIC}};
  static const std::pair<const char*, OvGcToneMap> kCurves[] = {
      {"neutral", OvGcToneMap::NEUTRAL}, {"aces", OvGcToneMap::ACES}, {"none", OvGcToneMap::NONE}};
  // Both spellings of grey lead to the same backdrop, and both appear in the message that refuses
  // an unknown word.
  static const std::pair<const char*, OvGcBackdrop> kBackdrops[] = {
      {"auto", OvGcBackdrop::AUTO}, {"checker", OvGcBackdrop::CHECKER},
      {"grey", OvGcBackdrop::GREY}, {"gray", OvGcBackdrop::GREY},
      {"none", OvGcBackdrop::NONE}, {"environment", OvGcBackdrop::ENVIRONMENT}};
  if (Outcome refused = parse_choice(parsed, "--shading", kShadings, scene.shading);
      refused.failed())
    return refused;
  if (Outcome refused = parse_choice(parsed, "--tone-map", kCurves, scene.tone_map);
      refused.failed())
    return refused;
  if (Outcome refused = parse_choice(parsed, "--backdrop", kBackdrops, scene.backdrop);
      refused.failed())
    return refused;
  if (const std::string* given = parsed.value("--exposure")) {
    std::string error;
    // A number that parses but is infinite or NaN is refused too, since no exposure can be worked
    // out from it.
    if (!parse_number(*given, scene.exposure, error) || !std::isfinite(scene.exposure))
      return bad_input("--exposure: '" + *given + "' is not a number of stops");
  }
  if (const std::string* given = parsed.value("--environment")) {
    std::string problem;
    // A null environment is the sign of failure. The text of `problem` then decides the status:
    // "out of memory" gets its own, and anything else counts as bad input.
    scene.environment = OvGcEnvironment::read_hdr(*given, problem);
    if (!scene.environment)
      return problem == "out of memory" ? Outcome{OUT_OF_MEMORY, problem} : bad_input(problem);
  }
  return {};
}

/// A picture drawn, and what was met drawing it.
struct Drawn {
  OvGcImage image;
  OvGcDiagnostic problem;
  bool ok = false;
};

/// Draws `count` pictures with `draw(i, cache, drawn)` on up to `jobs` threads, each with
/// a texture cache of its own, and hands each to `take(i, drawn)` on the calling thread, in
/// order, as soon as it is drawn, so that the sheet is laid out while the rest are drawn. A
/// failed outcome of `take` stops the drawing and is the result.
Outcome draw_in_order(std::size_t count, unsigned jobs,
                      const std::function<void(std::size_t, OvGcTextureCache&, Drawn&)>& draw,
                      const std::function<Outcome(std::size_t, Drawn&)>& take) {
  // Sized once and never resized, so each worker can fill its own element without the lock while
  // the others fill theirs.
  std::vector<Drawn> drawn(count);
  // Written and read only under `lock`. Setting done[i] there after the drawing is what makes the
  // contents of drawn[i] visible to the calling thread.
  std::vector<char> done(count, 0);
  std::mutex lock;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  const auto work = [&] {
    OvGcTextureCache cache;
    // The atomic increment gives each index to one worker only. With a count of 3 and two workers,
    // indices 0, 1 and 2 are handed out, then each worker draws 3 or 4, fails the test and leaves.
    // `stop` is looked at before an index is claimed, so a picture already begun is finished.
    for (std::size_t i; !stop && (i = next++) < count;) {
      // Drawn outside the lock; holding it here would make the workers take turns.
      draw(i, cache, drawn[i]);
      const std::lock_guard<std::mutex> held(lock);
      done[i] = 1;
      ready.notify_all();
    }
  };
  std::vector<std::thread> pool;
  // More threads than pictures would find nothing to do, so the smaller of the two numbers is
  // started.
  for (unsigned j = 0; j < std::min<std::size_t>(jobs, count); ++j) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      // The threads already started share the whole count through `next`, so fewer of them still
      // draw every picture.
      break;  // as many as the system gives
    }
  }
  // With no thread at all, the calling thread draws everything before the first `take`, and the
  // waits below then return at once. A count of 0 also comes here and does nothing.
  if (pool.empty()) work();
  Outcome result;
  for (std::size_t i = 0; i < count && !result.failed(); ++i) {
    {
      std::unique_lock<std::mutex> held(lock);
      // The predicate is tested before sleeping, so a picture finished before the calling thread
      // got here is not missed, and a wake-up for another picture goes back to waiting.
      ready.wait(held, [&] { return done[i] != 0; });
    }
    // The lock is released by now, so the workers go on marking pictures done while this one is
    // laid out.
    result = take(i, drawn[i]);
    drawn[i] = Drawn();  // laid out: its memory goes back
  }
  // Reached after the last picture or after a failure; in the second case it keeps the workers
  // from claiming more. The joins must come before the return, because the workers use this
  // function's locals by reference and destroying a joinable std::thread ends the program.
  stop = true;
  for (std::thread& thread : pool) thread.join();
  return result;
}

// Checks every option before reading the file, and checks OUT against the inputs before opening
// it. Spheres and textures then become one list of pictures, which draw_in_order draws on the
// workers and hands back in order. `status` gathers the problems that do not stop the drawing and
// becomes the result if nothing worse happens.
Outcome run(const Arguments& parsed) {
  std::string out;
  int size = 0;
  if (Outcome refused = parse_sheet(parsed, "preview", out, size); refused.failed()) return refused;
  std::string path;
  if (Outcome refused = one_file(parsed, "preview", path); refused.failed()) return refused;
  OvGcPreviewScene scene;
  if (Outcome refused = parse_scene(parsed, scene); refused.failed()) return refused;
  // hardware_concurrency() may return 0 when the number is not known, hence the floor of 1.
  long jobs = std::max(1u, std::thread::hardware_concurrency());
  if (Outcome refused =
          parse_integer(parsed, "--jobs", 1, 1024, jobs, "is not a whole number from 1 to 1024");
      refused.failed())
    return refused;
  const std::string* single = parsed.value("--material");
  // A single picture goes through OvGcPreview_save_png and not through a sheet, so the other
  // formats that parse_sheet accepts are refused here.
  if (single && !ovgc::text::same_letters(ovgc::text::extension(out), "png"))
    return bad_input("--material draws one picture: give -o a .png name");
  AssetOptions options;
  options.all_materials = parsed.has("--all");
  AssetContents asset;
  // A sheet has use for no more materials than it has room for. With --material there is no such
  // limit, as the one named may come after any number of others.
  Outcome read = read_materials(path, asset, single ? SIZE_MAX : most_tiles(size), {}, options);
  // Each drawn in its own model: a physically based material as it is.
  std::vector<OvGcAnyMaterial>& materials = asset.materials;
  // An unreadable file ends the command. Any other failure does so only when it left no materials;
  // otherwise those that were read are drawn and the failure lives on in `status`.
  if (read.status == IO_FAILURE || (read.failed() && materials.empty())) return read;
  if (materials.empty()) return bad_input("'" + path + "' holds no materials");
  if (single) {
    // The name must match exactly, and where several materials share it the first one is drawn.
    const auto named = std::find_if(materials.begin(), materials.end(), [&](const auto& m) {
      return m.get().get_name().view() == *single;
    });
    if (named == materials.end())
      return bad_input("'" + path + "' holds no material named '" + *single + "'");
    // The braces copy the material before the vector is overwritten, so `named` pointing into that
    // same vector does no harm.
    materials = {*named};
  }
  Status status = read.status;
  scene.directory = directory_of(path);
#ifdef OVGC_HAVE_ASSETS
  // Holds `asset` by reference, so `asset` must outlive every drawing; draw_in_order joins its
  // threads before run returns.
  scene.embedded = [&asset](std::string_view name) { return image_bytes(asset, name); };
#endif
  // What the sheet is drawn from is never written over, whatever name it goes by.
  std::vector<std::pair<std::string, std::string>> inputs = {{path, "the file drawn"}};
  if (const std::string* environment = parsed.value("--environment"))
    inputs.emplace_back(*environment, "the environment");
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const std::string texture = OvGcPreview_texture_path(materials[i].get(), scene);
    if (!texture.empty())
      inputs.emplace_back(texture,
                          "the texture of " + material_place(path, static_cast<long>(i),
                                                             materials[i].get().get_name().view()));
  }
  // Has to come before open_sheet and the saving of a single picture.
  if (Outcome refused = refuse_input_as_output(out, inputs); refused.failed()) return refused;
  // A lone picture gets alpha around the sphere unless a backdrop was asked for; this must follow
  // parse_scene, whose result it overrides.
  if (single && !parsed.value("--backdrop")) scene.backdrop = OvGcBackdrop::NONE;
  const bool flat = parsed.has("--texture-tile") && !single;
  // Each material's sphere, then its colour texture flat where its map is on.
  std::vector<std::pair<std::size_t, bool>> pictures;
  // A flat tile directly follows its own sphere. With three materials of which only the second has
  // a colour texture, --texture-tile gives (0, false), (1, false), (1, true), (2, false): four
  // tiles, not three.
  for (std::size_t i = 0; i < materials.size(); ++i) {
    pictures.emplace_back(i, false);
    // Null for a classic material, which is asked about its texture through the classic interface
    // instead.
    const OvGcPBRMaterial* pbr = materials[i].pbr();
    const bool colour_texture = pbr ? !pbr->texture(OvGcPBRMaterial::BASE_COLOR_TEXTURE).empty()
                                    : materials[i].get().is_texture_enabled();
    if (flat && colour_texture) pictures.emplace_back(i, true);
  }
  OvGcSheet sheet;
  sheet.set_threads(static_cast<int>(jobs));
  // Counts pictures, not materials, so texture tiles can fill a sheet that the spheres alone would
  // fit on; open_sheet then has the last word.
  if (!single)
    if (Outcome refused = open_sheet(sheet, out, pictures.size(), size, 2, OvGcSheet::BELOW);
        refused.failed())
      return refused;
  // Runs on the workers: it only reads the shared list, materials and scene, and writes to the
  // picture and cache handed to it.
  const auto draw = [&](std::size_t k, OvGcTextureCache& cache, Drawn& d) {
    const auto [i, texture] = pictures[k];
    d.ok =
        texture
            ? OvGcPreview_render_texture(materials[i].get(), size, d.image, d.problem, scene, cache)
            : OvGcPreview_render_sphere(materials[i].get(), size, d.image, d.problem, scene, cache);
  };
  // Runs on the calling thread alone, which is why it may change `status` and add to the sheet
  // without a lock.
  const auto take = [&](std::size_t k, Drawn& d) -> Outcome {
    const auto [i, texture] = pictures[k];
    if (!d.ok) return {status_of(d.problem), d.problem.message};
    const std::string name(materials[i].get().get_name().view());
    // The picture was drawn, but with a problem: it is reported and kept, and the exit status
    // changes. A flat tile is passed over, as its material's sphere has already been through here.
    if (d.problem.cause != OvGcDiagnostic::NONE && !texture) {
      say(material_place(path, static_cast<long>(i), name).append(": ").append(d.problem.message));
      status = BAD_INPUT;
    }
    if (single) {
      std::string problem;
      if (OvGcPreview_save_png(d.image, out, problem)) return {};
      return problem == "out of memory" ? Outcome{OUT_OF_MEMORY, problem}
                                        : Outcome{IO_FAILURE, problem};
    }
    return sheet.add(d.image, {texture ? name + " (texture)" : name}) ? Outcome{}
                                                                      : sheet_failure(sheet);
  };
  if (Outcome failed = draw_in_order(pictures.size(), static_cast<unsigned>(jobs), draw, take);
      failed.failed())
    return failed;
  // The picture was already saved in `take`, and no sheet was ever opened.
  if (single) return {status, {}};
  return sheet.close() ? Outcome{status, {}} : sheet_failure(sheet);
}

}  // namespace

// A const object at namespace scope is private to its file unless declared extern, which lets
// other files refer to this one.
extern const Command kPreview("preview", "draw each material as a lit sphere",
                              "ovgc preview scene.mtl -o scene.png", kUsage, kOptions, run);

}  // namespace tool
