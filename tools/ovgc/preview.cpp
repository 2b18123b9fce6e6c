// ovgc preview: each material of a file drawn as a sphere, on one sheet or alone.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

const Option kOptions[] = {{"--output", true, "-o"},  {"--size", true},     {"--all", false},
                           {"--material", true},      {"--shading", true},  {"--environment", true},
                           {"--tone-map", true},      {"--exposure", true}, {"--backdrop", true},
                           {"--texture-tile", false}, {"--jobs", true}};

/// The value of option `name` among `names`, `value` staying as it is when not given.
template <class T, std::size_t N>
Outcome parse_choice(const Arguments& parsed, const char* name,
                     const std::pair<const char*, T> (&names)[N], T& value) {
  const std::string* given = parsed.value(name);
  if (!given) return {};
  std::string known;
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
    if (!parse_number(*given, scene.exposure, error) || !std::isfinite(scene.exposure))
      return bad_input("--exposure: '" + *given + "' is not a number of stops");
  }
  if (const std::string* given = parsed.value("--environment")) {
    std::string problem;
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

/// Draws `count` pictures with `draw(i, cache, drawn)` on up to `jobs` threads, each with a
/// texture cache of its own.
void draw_all(std::size_t count, unsigned jobs,
              const std::function<void(std::size_t, OvGcTextureCache&, Drawn&)>& draw,
              std::vector<Drawn>& out) {
  out.assign(count, Drawn());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    OvGcTextureCache cache;
    for (std::size_t i; (i = next++) < count;) draw(i, cache, out[i]);
  };
  std::vector<std::thread> pool;
  for (unsigned j = 1; j < std::min<std::size_t>(jobs, count); ++j) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // as many as the system gives
    }
  }
  work();
  for (std::thread& thread : pool) thread.join();
}

Outcome run(const Arguments& parsed) {
  std::string out;
  int size = 0;
  if (Outcome refused = parse_sheet(parsed, "preview", out, size); refused.failed()) return refused;
  std::string path;
  if (Outcome refused = one_file(parsed, "preview", path); refused.failed()) return refused;
  OvGcPreviewScene scene;
  if (Outcome refused = parse_scene(parsed, scene); refused.failed()) return refused;
  long jobs = std::max(1u, std::thread::hardware_concurrency());
  if (Outcome refused =
          parse_integer(parsed, "--jobs", 1, 1024, jobs, "is not a whole number from 1 to 1024");
      refused.failed())
    return refused;
  const std::string* single = parsed.value("--material");
  if (single && !ovgc::text::same_letters(ovgc::text::extension(out), "png"))
    return bad_input("--material draws one picture: give -o a .png name");
  AssetOptions options;
  options.all_materials = parsed.has("--all");
  AssetContents asset;
  Outcome read = read_materials(path, asset, single ? SIZE_MAX : most_tiles(size), {}, options);
  std::vector<OvGcRGBAMaterial>& materials = asset.materials;
  if (read.status == IO_FAILURE || (read.failed() && materials.empty())) return read;
  if (materials.empty()) return bad_input("'" + path + "' holds no materials");
  if (single) {
    const auto named = std::find_if(materials.begin(), materials.end(),
                                    [&](const auto& m) { return m.get_name().view() == *single; });
    if (named == materials.end())
      return bad_input("'" + path + "' holds no material named '" + *single + "'");
    materials = {*named};
  }
  Status status = read.status;
  scene.directory = directory_of(path);
#ifdef OVGC_HAVE_ASSETS
  scene.embedded = [&asset](std::string_view name) { return image_bytes(asset, name); };
#endif
  // What the sheet is drawn from is never written over, whatever name it goes by.
  std::vector<std::pair<std::string, std::string>> inputs = {{path, "the file drawn"}};
  if (const std::string* environment = parsed.value("--environment"))
    inputs.emplace_back(*environment, "the environment");
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const std::string texture = OvGcPreview_texture_path(materials[i], scene);
    if (!texture.empty())
      inputs.emplace_back(
          texture, "the texture of " +
                       material_place(path, static_cast<long>(i), materials[i].get_name().view()));
  }
  if (Outcome refused = refuse_input_as_output(out, inputs); refused.failed()) return refused;
  if (single && !parsed.value("--backdrop")) scene.backdrop = OvGcBackdrop::NONE;
  const bool flat = parsed.has("--texture-tile") && !single;
  // Each material's sphere, then its flat texture where it has one.
  std::vector<Drawn> spheres, tiles;
  const auto problem_of = [&](std::size_t i, const OvGcDiagnostic& problem) {
    if (problem.cause == OvGcDiagnostic::NONE || problem.kind != OvGcDiagnostic::WARNING) return;
    say(material_place(path, static_cast<long>(i), materials[i].get_name().view())
            .append(": ")
            .append(problem.message));
    status = BAD_INPUT;
  };
  draw_all(
      materials.size(), static_cast<unsigned>(jobs),
      [&](std::size_t i, OvGcTextureCache& cache, Drawn& d) {
        d.ok = OvGcPreview_render_sphere(materials[i], size, d.image, d.problem, scene, cache);
      },
      spheres);
  if (flat)
    draw_all(
        materials.size(), static_cast<unsigned>(jobs),
        [&](std::size_t i, OvGcTextureCache& cache, Drawn& d) {
          d.ok = OvGcPreview_render_texture(materials[i], size, d.image, d.problem, scene, cache);
        },
        tiles);
  std::size_t count = 0;
  for (std::size_t i = 0; i < materials.size(); ++i) {
    if (!spheres[i].ok) return {status_of(spheres[i].problem), spheres[i].problem.message};
    problem_of(i, spheres[i].problem);
    if (flat && !tiles[i].ok && tiles[i].problem.kind == OvGcDiagnostic::ERROR)
      return {status_of(tiles[i].problem), tiles[i].problem.message};
    count += 1 + (flat && tiles[i].ok);
  }
  if (single) {
    std::string problem;
    if (OvGcPreview_save_png(spheres[0].image, out, problem)) return {status, {}};
    return problem == "out of memory" ? Outcome{OUT_OF_MEMORY, problem}
                                      : Outcome{IO_FAILURE, problem};
  }
  OvGcSheet sheet;
  if (Outcome refused = open_sheet(sheet, out, count, size, 2, OvGcSheet::BELOW); refused.failed())
    return refused;
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const std::string name(materials[i].get_name().view());
    if (!sheet.add(spheres[i].image, {name})) return sheet_failure(sheet);
    if (flat && tiles[i].ok && !sheet.add(tiles[i].image, {name + " (texture)"}))
      return sheet_failure(sheet);
  }
  return sheet.close() ? Outcome{status, {}} : sheet_failure(sheet);
}

}  // namespace

extern const Command kPreview("preview", "draw each material as a lit sphere",
                              "ovgc preview scene.mtl -o scene.png", kUsage, kOptions, run);

}  // namespace tool
