// The first step of the audit: the walk over the files, and the record of each.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>

#include <ovgcasset.h>
#include <ovgcmtl.h>
#include <ovgcnotation.h>
#include <ovgcpreview.h>

#include "ovgcaudit.h"
#include "ovgcauditprivate.h"
#include "ovgctext.h"
#include "ovgctexturefind.h"

namespace {

/// A format the audit reads: its name, the extensions that name it, and the bytes that a
/// file of it starts with (at `offset`), or that its first few kilobytes hold somewhere
/// (`anywhere`). Images are known so that a texture is not taken for an asset.
struct Format {
  // Two rows may share a name, as the binary and the text form of fbx do, so one format can be
  // known by different magics.
  const char* name;
  const char* extensions;  ///< blank-separated, lower case
  // A row without a magic can be matched by its extension alone.
  const char* magic;       ///< null for none
  // False when the magic must be the file's very first bytes; true when it may stand further in,
  // at the start of a line or after a brace.
  bool anywhere;
  bool image;
};

// clang-format off
constexpr Format kFormats[] = {
  {"png", "png", "\x89PNG", false, true},
  {"jpeg", "jpg jpeg", "\xff\xd8\xff", false, true},
  {"gif", "gif", "GIF8", false, true},
  {"bmp", "bmp", "BM", false, true},
  {"dds", "dds", "DDS ", false, true},
  {"ktx", "ktx ktx2", "\xabKTX", false, true},
  {"webp", "webp", "RIFF", false, true},
  {"tga", "tga", nullptr, false, true},
  {"tiff", "tif tiff", nullptr, false, true},
  {"glb", "glb", "glTF", false, false},
  {"fbx", "fbx", "Kaydara FBX Binary", false, false},
  {"blend", "blend", "BLENDER", false, false},
  {"x", "x", "xof ", false, false},
  {"ply", "ply", "ply", false, false},
  {"ms3d", "ms3d", "MS3D000000", false, false},
  {"md2", "md2", "IDP2", false, false},
  {"md3", "md3", "IDP3", false, false},
  {"md5", "md5mesh md5anim", "MD5Version", false, false},
  {"ase", "ase ask", "*3DSMAX_ASCIIEXPORT", false, false},
  {"ac", "ac acc ac3d", "AC3D", false, false},
  {"off", "off", "OFF", false, false},
  {"ifc", "ifc stp step", "ISO-10303-21", false, false},
  {"dae", "dae zae", "<COLLADA", true, false},
  {"mtl", "mtl", "newmtl", true, false},
  {"gltf", "gltf", "\"asset\"", true, false},
  {"fbx", "fbx", "FBXHeaderExtension", true, false},
  {"obj", "obj", nullptr, false, false},
  {"3ds", "3ds prj", nullptr, false, false},
  {"stl", "stl", nullptr, false, false},
  {"lwo", "lwo lxo lws", nullptr, false, false},
  {"b3d", "b3d", nullptr, false, false},
  {"cob", "cob scn", nullptr, false, false},
  {"3mf", "3mf", nullptr, false, false},
  {"amf", "amf", nullptr, false, false},
  {"bvh", "bvh", nullptr, false, false},
  {"smd", "smd vta", nullptr, false, false},
  {"irr", "irr irrmesh", nullptr, false, false},
  {"q3o", "q3o q3s", nullptr, false, false},
  {"xgl", "xgl zgl", nullptr, false, false},
  {"ogex", "ogex", nullptr, false, false},
  {"nff", "nff enff", nullptr, false, false},
  {"hmp", "hmp", nullptr, false, false},
  {"mdl", "mdl", nullptr, false, false},
  {"3d", "3d uc", nullptr, false, false},
  {"raw", "raw", nullptr, false, false},
  {"ter", "ter", nullptr, false, false},
  {"csm", "csm", nullptr, false, false},
  {"x3d", "x3d x3db", nullptr, false, false},
};
// clang-format on

/// The format of a file from its first bytes and its name; null for none.
const Format* format_of(const std::string& path, std::string_view head) {
  // Content is asked before the name, so a PNG saved as wood.obj is still a png. A head shorter
  // than the magic gives a shorter substr, which cannot match.
  for (const Format& f : kFormats)
    if (f.magic && !f.anywhere && head.substr(0, std::strlen(f.magic)) == f.magic) return &f;
  // A text format's keyword at the start of a line, after blanks or a JSON object's brace.
  for (const Format& f : kFormats) {
    if (!f.magic || !f.anywhere) continue;
    // Every occurrence is tried, since the first may sit in a comment: for "# newmtl" the step
    // back stops at '#', which rejects it, and the search moves on to the next one.
    for (std::size_t at = head.find(f.magic); at != std::string_view::npos;
         at = head.find(f.magic, at + 1)) {
      std::size_t before = at;
      // Stops after the nearest character that is not a blank, or at the line's start. In a head
      // that begins with { "asset" the match is at 3 - 1 = 2, `before` drops to 1, and head[0] is
      // the brace.
      while (before > 0 && (ovgc::text::blank(head[before - 1]) && head[before - 1] != '\n'))
        --before;
      if (before == 0 || head[before - 1] == '\n' || head[before - 1] == '{') return &f;
    }
  }
  // The last resort, reached with an empty head too, so a file that could not be read still gets a
  // format from its name. next_word takes words off `names` until none is left.
  const std::string_view extension = ovgc::text::extension(path);
  for (const Format& f : kFormats) {
    std::string_view names = f.extensions;
    for (std::string_view name; !(name = ovgc::text::next_word(names)).empty();)
      if (ovgc::text::same_letters(name, extension)) return &f;
  }
  return nullptr;
}

/// The first 4 KiB of a file; empty when it cannot be read.
std::string head_of(const std::string& path) {
  std::string head(4096, '\0');
  // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer; O_NOCTTY keeps a
  // terminal from becoming the process's controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  const ssize_t n = ::read(fd, &head[0], head.size());
  ::close(fd);
  // Cuts off the unused zeros, so a short file's head holds its own bytes only; a failed read
  // returns -1 and leaves the head empty.
  head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return head;
}

// Collects asset files depth first. One Walk serves all the paths of a call, so `entered` and
// `skipped` carry over from one path to the next.
struct Walk {
  // Directories by device and inode, not by path: stat follows links, so a link back to a parent
  // would otherwise recurse without end.
  std::set<std::pair<dev_t, ino_t>> entered;
  std::vector<std::string> files;
  // Counts what exists but is neither a directory nor a regular file of an asset format, images
  // included.
  long skipped = 0;

  void visit(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {  // a dangling link, or gone: reported as a file
      // OvGcAudit_read calls stat again and turns such a path into a record with an error, so it
      // does not vanish from the results.
      files.push_back(path);
      return;
    }
    if (S_ISDIR(status.st_mode)) {
      if (!entered.insert({status.st_dev, status.st_ino}).second) return;
      // The names are gathered and the listing closed before the recursion, so a deep tree does
      // not hold one open directory per level.
      std::vector<std::string> names;
      if (DIR* listing = opendir(path.c_str())) {
        while (const dirent* entry = readdir(listing))
          if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        closedir(listing);
      }
      // readdir gives no particular order; sorting makes the order of the files repeatable.
      std::sort(names.begin(), names.end());
      const std::string prefix = !path.empty() && path.back() == '/' ? path : path + "/";
      for (const std::string& name : names) visit(prefix + name);
      return;
    }
    // The type is tested first, so OvGcAudit_format does not open pipes or devices.
    if (S_ISREG(status.st_mode) && !OvGcAudit_format(path).empty())
      files.push_back(path);
    else
      ++skipped;
  }
};

/// A hash of a file's content, read in blocks so that no file is held whole: two 64-bit
/// lanes of multiply-and-xor (not a cryptographic hash), with the size, as 32 hex digits.
class Hash {
 public:
  // The lanes carry over between calls, so the same bytes give the same hash however they are
  // split into blocks. That lets an image held in an asset match a file on disk.
  void add(const unsigned char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      a_ = (a_ ^ bytes[i]) * 0x100000001b3ull;
      b_ = (b_ ^ bytes[i]) * 0x9e3779b97f4a7c15ull;
      // A product's low bits depend only on the low bits of its factors; this shift brings high
      // bits down so that they count there too.
      b_ ^= b_ >> 29;
    }
    size_ += n;
  }
  std::string hex() const {
    // The product binds before the xor. With no bytes added the size is 0 and both lanes keep
    // their start values.
    const std::uint64_t lanes[] = {a_ ^ size_ * 0xff51afd7ed558ccdull, b_ ^ size_};
    std::string out;
    for (std::uint64_t lane : lanes)
      for (int shift = 60; shift >= 0; shift -= 4) out += "0123456789abcdef"[(lane >> shift) & 15];
    return out;
  }
  std::uint64_t size() const { return size_; }

 private:
  std::uint64_t a_ = 0xcbf29ce484222325ull, b_ = 0x84222325cbf29ce4ull, size_ = 0;
};

/// Hashes the file at `path` into `texture`; false when it is not a regular file that can
/// be read to its end.
bool hash_file(const std::string& path, OvGcAuditTexture& texture) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status;
  // Asks the open descriptor rather than the path, so the file checked is the file read even if
  // the path is replaced meanwhile.
  bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  Hash hash;
  unsigned char block[1 << 16];
  // `ok` is tested before each read, so a file that is not regular is not read at all and a failed
  // read ends the loop; 0 is the end of the file.
  for (ssize_t n; ok && (n = ::read(fd, block, sizeof block)) != 0;) {
    if (n < 0)
      ok = false;
    else
      hash.add(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return false;
  // `texture` is touched only after a complete read. On failure its hash stays empty, which
  // OvGcAudit_read relies on before it decodes an image.
  texture.hash = hash.hex();
  texture.bytes = hash.size();
  return true;
}

// Covers what the search on disk can answer; HELD and UNREADABLE are set by OvGcAudit_read itself.
OvGcAuditTexture::How how_of(ovgc::texture::How how) {
  switch (how) {
    case ovgc::texture::How::AS_WRITTEN:
      return OvGcAuditTexture::AS_WRITTEN;
    case ovgc::texture::How::BESIDE:
      return OvGcAuditTexture::BESIDE;
    case ovgc::texture::How::IN_FOLDER:
      return OvGcAuditTexture::IN_FOLDER;
    case ovgc::texture::How::ABOVE:
      return OvGcAuditTexture::ABOVE;
    case ovgc::texture::How::ANY_CASE:
      return OvGcAuditTexture::ANY_CASE;
    case ovgc::texture::How::MISSING:
      break;
  }
  return OvGcAuditTexture::MISSING;
}

/// The texture maps of a material that name a file: (map, file name).
std::vector<std::pair<std::string, std::string>> maps_of(const OvGcAnyMaterial& any) {
  std::vector<std::pair<std::string, std::string>> maps;
  if (const OvGcPBRMaterial* pbr = any.pbr()) {
    for (std::uint32_t t = 0; t < OvGcPBRMaterial::TEXTURE_COUNT; ++t) {
      const auto texture = static_cast<OvGcPBRMaterial::Texture>(t);
      if (!pbr->texture(texture).empty())
        maps.emplace_back(OvGcPBRMaterial::texture_info(texture).name, pbr->texture(texture).uri);
    }
    return maps;
  }
  const OvGcMaterial& m = any.get();
  const struct {
    const char* map;
    bool on;
    const OvString& file;
  } classic[] = {{"texture", m.is_texture_enabled(), m.get_texture_filename()},
                 {"bump map", m.is_bumpmap_enabled(), m.get_bumpmap_filename()},
                 {"reflection map", m.is_reflectionmap_enabled(), m.get_reflectionmap_filename()}};
  // A classic map must be switched on as well as named: a file name left on a disabled map is not
  // listed.
  for (const auto& map : classic)
    if (map.on && !map.file.view().empty())
      maps.emplace_back(map.map, std::string(map.file.view()));
  return maps;
}

/// The mean relative luminance in linear light of the image in `bytes`, or -1 when it
/// cannot be decoded.
double mean_luminance(const std::string& bytes) {
  int width = 0, height = 0, channels = 0;
  // The last argument asks for three channels whatever the file has, so the loop below can step by
  // 3 and must not use `channels`.
  unsigned char* texels =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), &width, &height, &channels, 3);
  if (!texels) return -1;
  // A channel has only 256 values, so each is converted once here instead of three times per
  // texel.
  double linear[256];
  for (int v = 0; v < 256; ++v) linear[v] = OvGc_srgb_to_linear(v / 255.0);
  double sum = 0;
  // Widened before the product, which could overflow an int for a large image.
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < count; ++i)
    sum += 0.2126 * linear[texels[3 * i]] + 0.7152 * linear[texels[3 * i + 1]] +
           0.0722 * linear[texels[3 * i + 2]];
  stbi_image_free(texels);
  // The weights add up to 1, so white gives 1, black 0 and pure red 0.2126; -1 therefore cannot be
  // a real mean. An image without texels gets it too, instead of a division by zero.
  return count ? sum / static_cast<double>(count) : -1;
}

/// The bytes of a file of at most `most` bytes; empty otherwise.
std::string file_bytes(const std::string& path, std::uint64_t most) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A file that did not open fails here as well, since the seek leaves the stream in a failed
  // state.
  if (!in || size <= 0 || static_cast<std::uint64_t>(size) > most) return bytes;
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(&bytes[0], size);
  // A file that shrank since it was measured gives nothing rather than a part padded with zeros.
  if (!in) bytes.clear();
  return bytes;
}

// The callback for stbi_write_png_to_func; `context` must point to the std::string that receives
// the PNG.
void write_png(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}

// Keeps the slash so that a name can be appended directly: "models/a.mtl" gives "models/", and
// "a.mtl" gives an empty string.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

// Empty for an image as for an unknown file, which is how the walk leaves textures out.
std::string OvGcAudit_format(const std::string& path) {
  const Format* format = format_of(path, head_of(path));
  return format && !format->image ? format->name : "";
}

std::vector<std::string> OvGcAudit_walk(const std::vector<std::string>& paths, long* skipped) {
  Walk walk;
  for (const std::string& path : paths) walk.visit(path);
  if (skipped) *skipped = walk.skipped;
  // The move is needed: a member of a local is not moved implicitly on return, so the list would
  // be copied.
  return std::move(walk.files);
}

// Reads the materials, then resolves, hashes and where needed measures their textures, and last
// renders thumbnails. A failure to read the file returns early with `error` set and no materials;
// a texture or thumbnail problem does not stop the record.
OvGcAuditFile OvGcAudit_read(const std::string& path, const OvGcAuditOptions& options) {
  OvGcAuditFile record;
  record.path = path;
  const std::string head = head_of(path);
  const Format* format = format_of(path, head);
  record.format = format ? format->name : "unknown";
  struct stat status;
  const bool exists = stat(path.c_str(), &status) == 0;
  if (!exists || !S_ISREG(status.st_mode)) {
    record.error =
        std::string("cannot be read: ") + (exists ? "not a regular file" : std::strerror(errno));
    return record;
  }
  OvGcAssetContents asset;
  std::vector<OvGcAnyMaterial> materials;
  if (record.format == "mtl") {
    std::ifstream in(path, std::ios::binary);
    // Set by a failed open or by an UNREADABLE error; other diagnostics leave the materials that
    // were read in place.
    bool failed = !in;
    OvGcMtlOptions mtl;
    mtl.colors = options.mtl_colors;
    materials = OvGcMtl_read_any(
        in,
        [&](const OvGcDiagnostic& d) {
          if (d.kind == OvGcDiagnostic::ERROR && d.cause == OvGcDiagnostic::UNREADABLE)
            failed = true;
        },
        mtl);
    if (failed) {
      record.error = "cannot be read";
      return record;
    }
  } else {
    OvGcImportLimits limits;
    limits.seconds = options.import_seconds;
    std::string error;
    const bool ok = OvGcAsset_read_isolated(
        path, asset,
        [&](const OvGcDiagnostic& d) {
          // Keeps the first error only; it is used just when the import as a whole fails.
          if (d.kind == OvGcDiagnostic::ERROR && error.empty()) error = d.message;
        },
        limits);
    if (!ok) {
      record.error = error.empty() ? "cannot be read" : error;
      return record;
    }
    // Only the materials are moved out. `asset` must live on, since its images are used until the
    // end.
    for (auto& m : asset.materials) materials.emplace_back(std::move(m));
  }
  const std::string directory = directory_of(path);
  // In the order of asset.images, so that a position found here is also the index of the image's
  // bytes.
  std::vector<std::string> held;
  for (const OvGcAssetImage& image : asset.images) held.push_back(image.name);
  OvGcPreviewScene scene;
  scene.directory = directory;
  // Returns a view into `asset` without a copy. The first image of a name wins, as in the
  // std::find below, so thumbnail and hash use the same one.
  scene.embedded = [&asset](std::string_view name) -> std::string_view {
    for (const OvGcAssetImage& image : asset.images)
      if (image.name == name) return image.bytes;
    return {};
  };
  OvGcTextureCache cache;
  for (OvGcAnyMaterial& material : materials) {
    OvGcAuditMaterial m{std::move(material), {}, {}};
    for (const auto& [map, file] : maps_of(m.material)) {
      OvGcAuditTexture texture;
      texture.map = map;
      texture.file = file;
      // An image inside the asset takes precedence over a file of that name on disk.
      const auto image = std::find(held.begin(), held.end(), file);
      if (image != held.end()) {
        texture.how = OvGcAuditTexture::HELD;
        texture.path = file;
        Hash hash;
        const std::string& bytes =
            asset.images[static_cast<std::size_t>(image - held.begin())].bytes;
        hash.add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        texture.hash = hash.hex();
        texture.bytes = hash.size();
      } else {
        const ovgc::texture::Found found = ovgc::texture::find(directory, file);
        texture.path = found.path;
        texture.how = how_of(found.how);
        // A file that was found but cannot be hashed keeps its path, so the record can still say
        // where it is.
        if (texture.how != OvGcAuditTexture::MISSING && !hash_file(found.path, texture))
          texture.how = OvGcAuditTexture::UNREADABLE;
      }
      const OvGcPBRMaterial* pbr = m.material.pbr();
      // Luminance is measured only for the base colour map of a material with a metallic factor of
      // 0.5 or more, and only when a hash shows that the bytes could be read.
      if (pbr && pbr->get(OvGcPBRMaterial::METALLIC) >= ovgc::audit::kMetal &&
          !texture.hash.empty() &&
          map == OvGcPBRMaterial::texture_info(OvGcPBRMaterial::BASE_COLOR_TEXTURE).name) {
        // 256 · 2^20 = 268,435,456 bytes. A larger file on disk comes back empty from file_bytes,
        // and its luminance is -1.
        constexpr std::uint64_t kMostBytes = std::uint64_t{256} << 20;
        texture.luminance =
            mean_luminance(texture.how == OvGcAuditTexture::HELD
                               ? asset.images[static_cast<std::size_t>(image - held.begin())].bytes
                               : file_bytes(texture.path, kMostBytes));
      }
      m.textures.push_back(std::move(texture));
    }
    if (options.thumbnail_size > 0) {
      OvGcImage picture;
      OvGcDiagnostic problem;
      // A failed render leaves the thumbnail empty and `problem` unused. The PNG has four bytes
      // per pixel and no padding between rows, hence the stride of width * 4.
      if (OvGcPreview_render_sphere(m.material.get(), options.thumbnail_size, picture, problem,
                                    scene, cache))
        stbi_write_png_to_func(write_png, &m.thumbnail, picture.width, picture.height, 4,
                               picture.pixels.data(), picture.width * 4);
    }
    record.materials.push_back(std::move(m));
  }
  return record;
}
