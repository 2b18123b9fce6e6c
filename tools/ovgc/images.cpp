/*
 * Turns the images held inside an asset into files and points the materials at them, or warns that
 * materials name images the asset holds. Extraction runs in stages: the folder is made, the target
 * names are checked against the inputs, the files are written, and only then are the map names
 * changed, so a refusal or failed write returns with the materials as they were. Extraction and
 * warning both reach the map names through one template, which hands a visitor each name with a
 * setter for it.
 */
#include "images.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "materialfiles.h"
#include "output.h"
#include "ovgcfile.h"
#include "ovgcmaterialfields.h"
#include "ovgctexturefind.h"

namespace tool {
namespace {

/// Calls `visit(name, set)` for each map file name of `material`: every text field but its
/// name; for a physically based one, every texture's image.
template <class Visit>
void each_map_name(OvGcAnyMaterial& any, Visit visit) {
  if (OvGcPBRMaterial* pbr = any.pbr()) {
    for (std::uint32_t t = 0; t < OvGcPBRMaterial::TEXTURE_COUNT; ++t) {
      const auto texture = static_cast<OvGcPBRMaterial::Texture>(t);
      // The setter copies the whole reference and replaces only its uri, so the texture's scale
      // and other settings survive the change of name.
      visit(pbr->texture(texture).uri, [&](const std::string& to) {
        OvGcTextureRef ref = pbr->texture(texture);
        ref.uri = to;
        pbr->set_texture(texture, ref);
      });
    }
    return;
  }
  OvGcRGBAMaterial& material = *any.classic();
  ovgc::material::for_each([&](const auto& field) {
    using Value = typename std::decay_t<decltype(field)>::Value;
    // The type is tested at compile time because the text calls inside would not compile for a
    // field of another type. The material's own name is text too, and is told apart by its getter.
    if constexpr (std::is_same_v<Value, OvString>)
      if (field.get != static_cast<ovgc::material::Access<OvString>::Get>(&OvGcMaterial::get_name))
        visit(std::string((material.*field.get)().view()),
              [&](const std::string& to) { (material.*field.set)(OvString(to)); });
  });
}

}  // namespace

// The last '#' separates the index, so one in the file's own name stays: "a#b.glb#2" of format
// "jpeg" gives "a#b_2.jpeg". A dot in first place starts a hidden name, not an extension, and the
// name is then kept whole.
std::string extracted_name(const OvGcAssetImage& image) {
  const std::size_t hash = image.name.rfind('#');
  const std::string file = image.name.substr(0, hash);
  const std::size_t dot = file.rfind('.');
  return file.substr(0, dot == 0 ? file.size() : dot) + "_" + image.name.substr(hash + 1) + "." +
         image.format;
}

std::vector<std::string> held_names(const OvGcAssetContents& asset) {
  std::vector<std::string> names;
  for (const OvGcAssetImage& image : asset.images) names.push_back(image.name);
  return names;
}

// The view points into the asset's own string, so it must not outlive that image. An image without
// bytes gives the same answer as an unknown name.
std::string_view image_bytes(const OvGcAssetContents& asset, std::string_view name) {
  for (const OvGcAssetImage& image : asset.images)
    if (image.name == name) return image.bytes;
  return {};
}

Outcome extract_images(OvGcAssetContents& asset, const std::string& path, const std::string& dir) {
  if (dir.empty()) return bad_input("--extract needs a folder");
  struct stat status;
  // mkdir() runs only after stat() has failed, so the errno reported is the one mkdir() left.
  if (stat(dir.c_str(), &status) != 0 && mkdir(dir.c_str(), 0777) != 0)
    return io_failure("--extract: cannot make the folder '" + dir + "'", errno);
  const std::string under = dir.back() == '/' ? dir : dir + "/";
  // What the asset is read from is never written over, whatever name it goes by.
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::vector<std::pair<std::string, std::string>> inputs = {{path, "the file read"}};
  for (OvGcAnyMaterial& m : asset.materials)
    each_map_name(m, [&](const std::string& name, auto) {
      // A name without bytes in the asset stands for a file outside it; the lookup finds which
      // file that is, so that it can be protected as well.
      if (!name.empty() && image_bytes(asset, name).empty())
        inputs.emplace_back(ovgc::texture::find(folder, name).path, "a texture of the file read");
    });
  // Gets one entry for each image in the asset's order; the write loop relies on this when it
  // pairs written[i] with asset.images[i].
  std::vector<std::pair<std::string, std::string>> written;  // image name, file
  for (const OvGcAssetImage& image : asset.images) {
    const std::string file = under + extracted_name(image);
    if (Outcome refused = refuse_input_as_output("--extract", file, inputs); refused.failed())
      return refused;
    written.emplace_back(image.name, file);
  }
  for (std::size_t i = 0; i < asset.images.size(); ++i) {
    const std::string& file = written[i].second;
    const std::string& bytes = asset.images[i].bytes;
    ovgc::file::Replacement out;
    if (!out.open(file) ||
        std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size() || !out.commit())
      return io_failure("--extract: cannot write '" + file + "'", errno);
  }
  for (OvGcAnyMaterial& m : asset.materials)
    each_map_name(m, [&](const std::string& name, auto set) {
      for (const auto& [image, file] : written)
        if (name == image) set(file);
    });
  return {};
}

void warn_of_held_images(const OvGcAssetContents& asset, const std::string& path) {
  std::set<std::string> said;
  // Each material is copied because the visitor template needs one it could change, while the
  // asset here is const.
  for (OvGcAnyMaterial m : asset.materials)
    each_map_name(m, [&](const std::string& name, auto) {
      if (!image_bytes(asset, name).empty() && said.insert(name).second)
        say(std::string(path)
                .append(": warning: '")
                .append(name)
                .append("' is an image the file holds, which no other program opens by that "
                        "name; --extract DIR writes it to a file"));
    });
}

}  // namespace tool
