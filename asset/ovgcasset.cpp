#include "ovgcasset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <set>
#include <string_view>

#include <assimp/GltfMaterial.h>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include "ovgcassetimpl.h"
#include "ovgcmaterialfields.h"
#include "ovgctexturefind.h"

namespace {

/// Formats whose shininess Assimp passes on a scale of their own.
enum class Family { OBJ, MAX3DS, GLTF, BLENDER, OTHER };

Family family_of(const std::string& path) {
  std::string extension = path.substr(std::min(path.rfind('.'), path.size()));
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension == ".obj") return Family::OBJ;
  if (extension == ".3ds" || extension == ".prj") return Family::MAX3DS;
  if (extension == ".gltf" || extension == ".glb") return Family::GLTF;
  if (extension == ".blend") return Family::BLENDER;
  return Family::OTHER;
}

std::string file_name(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The folder of `path` with its final '/', or empty for the current one.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

using ovgc::asset::image_name;

/// Uncompressed texels, four bytes each in blue, green, red, alpha order as Assimp holds
/// them, as a TGA file (type 2, 32 bits, top row first).
std::string tga(const aiTexture& texture) {
  const auto u16 = [](unsigned value) {
    return std::string{static_cast<char>(value & 0xff), static_cast<char>(value >> 8 & 0xff)};
  };
  std::string file(2, '\0');
  file += '\2';
  file.append(9, '\0');
  file += u16(texture.mWidth) + u16(texture.mHeight);
  file += '\x20';  // bits a pixel
  file += '\x28';  // top row first, 8 bits of alpha
  file.append(reinterpret_cast<const char*>(texture.pcData),
              static_cast<std::size_t>(texture.mWidth) * texture.mHeight * 4);
  return file;
}

/// The image file of an embedded texture, or empty with `why` set when it cannot be given.
OvGcAssetImage image_of(const aiTexture& texture, std::string name, std::string& why) {
  OvGcAssetImage image{std::move(name), {}, {}};
  if (texture.mHeight) {
    if (texture.mWidth > 0xffff || texture.mHeight > 0xffff) {
      why = "it is " + std::to_string(texture.mWidth) + " x " + std::to_string(texture.mHeight) +
            " texels, more than a TGA file holds";
      return {};
    }
    image.format = "tga";
    image.bytes = tga(texture);
    return image;
  }
  for (const char c : texture.achFormatHint) {
    if (c == '\0') break;
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (!((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9'))) break;
    image.format += lower;
  }
  if (image.format.empty()) image.format = "bin";
  image.bytes.assign(reinterpret_cast<const char*>(texture.pcData), texture.mWidth);
  return image;
}

/// The texture types the material holds, and how the others are called in a message.
constexpr struct {
  aiTextureType type;
  const char* what;
} kUnheldTextures[] = {
    {aiTextureType_SPECULAR, "specular"},
    {aiTextureType_AMBIENT, "ambient"},
    {aiTextureType_EMISSIVE, "emissive"},
    {aiTextureType_SHININESS, "shininess"},
    {aiTextureType_OPACITY, "opacity"},
    {aiTextureType_DISPLACEMENT, "displacement"},
    {aiTextureType_LIGHTMAP, "light map"},
    {aiTextureType_EMISSION_COLOR, "emission"},
    {aiTextureType_METALNESS, "metalness"},
    {aiTextureType_DIFFUSE_ROUGHNESS, "roughness"},
    {aiTextureType_AMBIENT_OCCLUSION, "occlusion"},
    {aiTextureType_SHEEN, "sheen"},
    {aiTextureType_CLEARCOAT, "clearcoat"},
    {aiTextureType_TRANSMISSION, "transmission"},
    {aiTextureType_UNKNOWN, "unknown"},
};

/// Assimp holds single-precision numbers: each is taken as the shortest decimal that reads
/// back into the same float, so that 0.2 in a file is 0.2 in the material, not
/// 0.20000000298023224.
double decimal(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double result = value;
  std::from_chars(text, end, result);
  return result;
}

using P = OvGcPBRMaterial;

/// Assimp's physically based numbers, with the factor each gives (a colour's first
/// component) and the extension that holds it (-1: the core material).
constexpr struct {
  const char* key;
  unsigned type, index;
  P::Factor factor;
  int extension;
} kPbrFactors[] = {
    {AI_MATKEY_BASE_COLOR, P::BASE_COLOR, -1},
    {AI_MATKEY_METALLIC_FACTOR, P::METALLIC, -1},
    {AI_MATKEY_ROUGHNESS_FACTOR, P::ROUGHNESS, -1},
    {AI_MATKEY_EMISSIVE_INTENSITY, P::EMISSIVE_STRENGTH_FACTOR, P::EMISSIVE_STRENGTH},
    {AI_MATKEY_SHEEN_COLOR_FACTOR, P::SHEEN_COLOR, P::SHEEN},
    {AI_MATKEY_SHEEN_ROUGHNESS_FACTOR, P::SHEEN_ROUGHNESS, P::SHEEN},
    {AI_MATKEY_CLEARCOAT_FACTOR, P::CLEARCOAT_FACTOR, P::CLEARCOAT},
    {AI_MATKEY_CLEARCOAT_ROUGHNESS_FACTOR, P::CLEARCOAT_ROUGHNESS, P::CLEARCOAT},
    {AI_MATKEY_TRANSMISSION_FACTOR, P::TRANSMISSION_FACTOR, P::TRANSMISSION},
    {AI_MATKEY_VOLUME_THICKNESS_FACTOR, P::THICKNESS, P::VOLUME},
    {AI_MATKEY_VOLUME_ATTENUATION_DISTANCE, P::ATTENUATION_DISTANCE, P::VOLUME},
    {AI_MATKEY_VOLUME_ATTENUATION_COLOR, P::ATTENUATION_COLOR, P::VOLUME},
};

/// Assimp's texture types of the physically based model, and the textures they give.
constexpr struct {
  aiTextureType type;
  unsigned index;
  P::Texture texture;
} kPbrTextures[] = {
    {aiTextureType_BASE_COLOR, 0, P::BASE_COLOR_TEXTURE},
    {aiTextureType_METALNESS, 0, P::METALLIC_TEXTURE},
    {aiTextureType_DIFFUSE_ROUGHNESS, 0, P::ROUGHNESS_TEXTURE},
    {AI_MATKEY_SHEEN_COLOR_TEXTURE, P::SHEEN_COLOR_TEXTURE},
    {AI_MATKEY_SHEEN_ROUGHNESS_TEXTURE, P::SHEEN_ROUGHNESS_TEXTURE},
    {AI_MATKEY_CLEARCOAT_TEXTURE, P::CLEARCOAT_TEXTURE},
    {AI_MATKEY_CLEARCOAT_ROUGHNESS_TEXTURE, P::CLEARCOAT_ROUGHNESS_TEXTURE},
    {AI_MATKEY_CLEARCOAT_NORMAL_TEXTURE, P::CLEARCOAT_NORMAL_TEXTURE},
    {AI_MATKEY_TRANSMISSION_TEXTURE, P::TRANSMISSION_TEXTURE},
    {AI_MATKEY_VOLUME_THICKNESS_TEXTURE, P::THICKNESS_TEXTURE},
    // The classic types that the physically based model has too; only where one of those
    // above makes the material physically based.
    {aiTextureType_DIFFUSE, 0, P::BASE_COLOR_TEXTURE},
    {aiTextureType_NORMALS, 0, P::NORMAL_TEXTURE},
    {aiTextureType_NORMAL_CAMERA, 0, P::NORMAL_TEXTURE},
    {aiTextureType_AMBIENT_OCCLUSION, 0, P::OCCLUSION_TEXTURE},
    {aiTextureType_EMISSION_COLOR, 0, P::EMISSIVE_TEXTURE},
    {aiTextureType_EMISSIVE, 0, P::EMISSIVE_TEXTURE},
};
/// The rows of kPbrTextures that make a material physically based.
constexpr std::size_t kPbrOwnTextures = 10;

/// Maps one Assimp material into a physically based material where Assimp gives it
/// physically based properties, else an RGBA material.
class Mapper {
 public:
  Mapper(const aiScene& scene, const aiMaterial& from, long index, const std::string& name,
         const std::string& path, const OvGcAssetReport& report)
      : scene_(scene), from_(from), index_(index), path_(path), report_(report), name_(name) {}

  OvGcAnyMaterial map() {
    const Family family = family_of(path_);
    if (family != Family::GLTF && physically_based()) return map_pbr();
    to_.set_name(OvString(name_));
    color(AI_MATKEY_COLOR_DIFFUSE, &OvGcRGBAMaterial::set_diffuse_color_rgba);
    color(AI_MATKEY_COLOR_AMBIENT, &OvGcRGBAMaterial::set_ambient_color_rgba);
    color(AI_MATKEY_COLOR_SPECULAR, &OvGcRGBAMaterial::set_specular_color_rgba);
    color(AI_MATKEY_COLOR_EMISSIVE, &OvGcRGBAMaterial::set_emissive_color_rgba);
    shininess(family);
    double value = 0;
    if (number(AI_MATKEY_OPACITY, value))
      to_.set_transparency(1.0 - value);
    else if (number(AI_MATKEY_TRANSPARENCYFACTOR, value))
      to_.set_transparency(value);
    if (number(AI_MATKEY_REFRACTI, value)) to_.set_refraction(value);
    if (number(AI_MATKEY_REFLECTIVITY, value)) to_.set_reflection(value);
    if (family == Family::GLTF && has(AI_MATKEY_GLOSSINESS_FACTOR))
      specular_glossiness();
    else if (family == Family::GLTF && has(AI_MATKEY_METALLIC_FACTOR))
      metallic_roughness();
    maps();
    int two_sided = 0;
    if (from_.Get(AI_MATKEY_TWOSIDED, two_sided) == AI_SUCCESS && two_sided) to_.set_backface(2);
    to_.set_emitting_light_state(ovgc::material::emission_of(to_));
    return to_;
  }

 private:
  /// Any of Assimp's physically based properties but the roughness, which its FBX reader
  /// derives from every Phong material's exponent.
  bool physically_based() {
    for (const auto& key : kPbrFactors)
      if (key.factor != P::ROUGHNESS && has(key.key, key.type, key.index)) return true;
    for (std::size_t i = 0; i < kPbrOwnTextures; ++i)
      if (!texture(kPbrTextures[i].type, kPbrTextures[i].index).empty()) return true;
    return false;
  }

  /// The physically based material, each property through its setter; a textures of an
  /// extension, as a number of it, turns the extension on.
  OvGcPBRMaterial map_pbr() {
    P m;
    m.set_name(OvString(name_));
    Rgba c{};
    if (!has(AI_MATKEY_BASE_COLOR) && color4(AI_MATKEY_COLOR_DIFFUSE, c))
      for (int k = 0; k < 3; ++k) m.set(P::BASE_COLOR + k, (&c.r)[k]);
    if (color4(AI_MATKEY_COLOR_EMISSIVE, c))
      for (int k = 0; k < 3; ++k) m.set(P::EMISSIVE + k, (&c.r)[k]);
    const auto on = [&m](int extension) {
      if (extension >= 0) m.set_extension(static_cast<P::Extension>(extension), true);
    };
    for (const auto& key : kPbrFactors) {
      const int components = P::factor_info(key.factor).components;
      double value = 0;
      if (components == 1 && number(key.key, key.type, key.index, value)) {
        m.set(key.factor, value);
        on(key.extension);
      } else if (components > 1 && color4(key.key, key.type, key.index, c)) {
        for (int k = 0; k < components; ++k) m.set(key.factor + k, (&c.r)[k]);
        on(key.extension);
      }
    }
    double value = 0;
    if (number(AI_MATKEY_OPACITY, value) && value < 1) {
      m.set(P::BASE_COLOR + 3, value);
      m.set_alpha_mode(P::BLEND);
    }
    if (number(AI_MATKEY_REFRACTI, value)) {
      m.set(P::IOR_FACTOR, value);
      on(P::IOR);
    }
    int two_sided = 0;
    if (from_.Get(AI_MATKEY_TWOSIDED, two_sided) == AI_SUCCESS) m.set_double_sided(two_sided != 0);
    std::set<std::pair<aiTextureType, unsigned>> held;
    for (const auto& row : kPbrTextures) {
      held.insert({row.type, row.index});
      OvGcTextureRef ref;
      ref.uri = texture(row.type, row.index);
      if (ref.uri.empty() || !m.texture(row.texture).empty()) continue;
      if (!number(AI_MATKEY_GLTF_TEXTURE_SCALE(row.type, row.index), ref.scale) &&
          row.texture == P::NORMAL_TEXTURE)
        number(AI_MATKEY_BUMPSCALING, ref.scale);
      m.set_texture(row.texture, ref);
      on(P::texture_info(row.texture).extension);
    }
    for (const auto& unheld : kUnheldTextures) {
      const std::string name = texture(unheld.type);
      if (!name.empty() && !held.count({unheld.type, 0u}))
        warn(std::string("the ") + unheld.what + " texture '" + name +
             "' cannot be held by the material; left out");
    }
    return m;
  }

  void warn(const std::string& message) {
    if (report_) report_({OvGcAssetDiagnostic::WARNING, index_, name_, message});
  }

  bool has(const char* key, unsigned type, unsigned index) {
    const aiMaterialProperty* property = nullptr;
    return aiGetMaterialProperty(&from_, key, type, index, &property) == AI_SUCCESS;
  }

  /// A finite number of the material; a value that is not is left out with a warning.
  bool number(const char* key, unsigned type, unsigned index, double& value) {
    float read = 0;
    if (from_.Get(key, type, index, read) != AI_SUCCESS) return false;
    if (std::isfinite(read)) return value = decimal(read), true;
    warn(std::string("'") + key + "' is not finite; left out");
    return false;
  }

  struct Rgba {
    double r, g, b, a;
  };

  bool color4(const char* key, unsigned type, unsigned index, Rgba& c) {
    aiColor4D read;
    if (from_.Get(key, type, index, read) != AI_SUCCESS) return false;
    if (std::isfinite(read.r) && std::isfinite(read.g) && std::isfinite(read.b) &&
        std::isfinite(read.a)) {
      c = {decimal(read.r), decimal(read.g), decimal(read.b), decimal(read.a)};
      return true;
    }
    warn(std::string("'") + key + "' is not finite; left out");
    return false;
  }

  void color(const char* key, unsigned type, unsigned index,
             void (OvGcRGBAMaterial::*set)(const OvGcRGBAColor&)) {
    Rgba c{};
    if (color4(key, type, index, c)) (to_.*set)(OvGcRGBAColor(c.r, c.g, c.b, 1.0, ""));
  }

  /// Shininess from the format's exponent, on the material's scale.
  void shininess(Family family) {
    double value = 0;
    int hardness = 0;
    switch (family) {
      case Family::OBJ:  // Ns, 0 to 1000
        if (number(AI_MATKEY_SHININESS, value))
          to_.set_shininess(ovgc::material::kNs.to_material(value));
        break;
      case Family::MAX3DS:  // the shininess percentage, 0 to 100
        if (number(AI_MATKEY_SHININESS, value))
          to_.set_shininess(ovgc::material::kPercent.to_material(value));
        break;
      case Family::BLENDER:  // hardness, 1 to 511
        if (from_.Get("$mat.blend.specular.hardness", 0, 0, hardness) == AI_SUCCESS)
          to_.set_shininess(ovgc::material::kHardness.to_material(hardness));
        break;
      case Family::GLTF:  // from the roughness, below
        break;
      case Family::OTHER:  // a Phong exponent, clamped
        if (number(AI_MATKEY_SHININESS, value)) to_.set_shininess(value);
        break;
    }
  }

  /// glTF 2.0's metallic-roughness model in this material's terms (docs/assets.md).
  void metallic_roughness() {
    Rgba base{1, 1, 1, 1};
    color4(AI_MATKEY_BASE_COLOR, base);
    double metallic = 1, roughness = 1;
    number(AI_MATKEY_METALLIC_FACTOR, metallic);
    number(AI_MATKEY_ROUGHNESS_FACTOR, roughness);
    const double m = std::clamp(metallic, 0.0, 1.0);
    const double rgb[3] = {base.r, base.g, base.b};
    double diffuse[3], specular[3];
    for (int i = 0; i < 3; ++i) {
      diffuse[i] = rgb[i] * (1.0 - m);
      specular[i] = 0.04 * (1.0 - m) + rgb[i] * m;  // a dielectric reflects 4 % head on
    }
    to_.set_diffuse_color_rgba(OvGcRGBAColor(diffuse[0], diffuse[1], diffuse[2], 1.0, ""));
    to_.set_specular_color_rgba(OvGcRGBAColor(specular[0], specular[1], specular[2], 1.0, ""));
    to_.set_reflection(m);
    gltf_common(roughness, base.a);
    warn(
        "metallic-roughness material: diffuse, specular, shininess, reflection and "
        "transparency approximated from it");
  }

  /// KHR_materials_pbrSpecularGlossiness: Assimp gives its diffuse and specular factors
  /// as the diffuse and specular colours, which stay; the roughness is 1 - glossiness.
  void specular_glossiness() {
    Rgba diffuse{1, 1, 1, 1};
    color4(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    double glossiness = 1;
    number(AI_MATKEY_GLOSSINESS_FACTOR, glossiness);
    gltf_common(1.0 - std::clamp(glossiness, 0.0, 1.0), diffuse.a);
    warn("specular-glossiness material: shininess and transparency approximated from it");
  }

  /// What both glTF models share: shininess from the roughness, emission, transparency from
  /// the alpha mode and the base alpha, refraction.
  void gltf_common(double roughness, double alpha_of_base) {
    // The Blinn-Phong exponent of a microfacet roughness: alpha = roughness², n = 2/alpha² - 2.
    const double alpha = roughness * roughness;
    to_.set_shininess(alpha > 0 ? 2.0 / (alpha * alpha) - 2.0 : OvGcMaterial::SHININESS_MAX_);
    double strength = 1, cutoff = 0.5, transmission = 0, ior = 1.5;
    Rgba emissive{};
    if (number(AI_MATKEY_EMISSIVE_INTENSITY, strength) &&
        color4(AI_MATKEY_COLOR_EMISSIVE, emissive))
      to_.set_emissive_color_rgba(OvGcRGBAColor(emissive.r * strength, emissive.g * strength,
                                                emissive.b * strength, 1.0, ""));
    aiString mode;
    double transparency = 0;
    if (from_.Get(AI_MATKEY_GLTF_ALPHAMODE, mode) == AI_SUCCESS) {
      const std::string_view text(mode.C_Str(), mode.length);
      number(AI_MATKEY_GLTF_ALPHACUTOFF, cutoff);
      if (text == "BLEND") transparency = 1.0 - alpha_of_base;
      if (text == "MASK") transparency = alpha_of_base < cutoff ? 1.0 : 0.0;
    }
    if (number(AI_MATKEY_TRANSMISSION_FACTOR, transmission))
      transparency = std::max(transparency, transmission);
    to_.set_transparency(transparency);
    if (!number(AI_MATKEY_REFRACTI, ior)) to_.set_refraction(ior);  // glTF's default
  }

  /// The name of the texture of `type`, or empty: a file name as written, or as found where
  /// it is not where it is named; for an image embedded in the asset, its image_name.
  std::string texture(aiTextureType type, unsigned index = 0) {
    aiString file;
    if (from_.GetTexture(type, index, &file) != AI_SUCCESS) return {};
    std::string name(file.C_Str(), file.length);
    const aiTexture* embedded = scene_.GetEmbeddedTexture(file.C_Str());
    if (embedded) {
      for (unsigned i = 0; i < scene_.mNumTextures; ++i)
        if (scene_.mTextures[i] == embedded) return image_name(path_, i);
      return file_name(path_) + "#" + name;
    }
    return ovgc::asset::texture_as_found(path_, name, [this](const std::string& m) { warn(m); });
  }

  void maps() {
    std::string file = texture(aiTextureType_BASE_COLOR);
    if (file.empty()) file = texture(aiTextureType_DIFFUSE);
    if (!file.empty()) to_.set_texture_properties(true, OvString(file), to_.get_texture_mode());
    aiTextureType bump = aiTextureType_NORMALS;
    file = texture(bump);
    if (file.empty()) file = texture(bump = aiTextureType_HEIGHT);
    if (!file.empty()) {
      double scale = 1;
      if (!number(AI_MATKEY_GLTF_TEXTURE_SCALE(bump, 0), scale))
        number(AI_MATKEY_BUMPSCALING, scale);
      to_.set_bumpmap_properties(true, OvString(file), scale, to_.get_bump_softness());
    }
    file = texture(aiTextureType_REFLECTION);
    if (!file.empty()) {
      to_.set_reflectionmap_state(true);
      to_.set_reflectionmap_filename(OvString(file));
    }
    for (const auto& unheld : kUnheldTextures) {
      const std::string name = texture(unheld.type);
      if (!name.empty())
        warn(std::string("the ") + unheld.what + " texture '" + name +
             "' cannot be held by the material; left out");
    }
  }

  const aiScene& scene_;
  const aiMaterial& from_;
  const long index_;
  const std::string& path_;
  const OvGcAssetReport& report_;
  const std::string name_;
  OvGcRGBAMaterial to_;
};

/// The names of the scene's materials, as ovgc::asset::unique_names makes them.
std::vector<std::string> material_names(const aiScene& scene) {
  std::vector<std::string> names(scene.mNumMaterials);
  for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
    aiString name;
    if (scene.mMaterials[i]->Get(AI_MATKEY_NAME, name) == AI_SUCCESS)
      names[i].assign(name.C_Str(), name.length);
  }
  ovgc::asset::unique_names(names);
  return names;
}

/// Whether material `index`, named `name`, is one Assimp made up: the one named
/// AI_DEFAULT_MATERIAL_NAME, or a glTF file's last material when it has no name of its own,
/// which is where Assimp's glTF readers put theirs.
bool made_up(const aiScene& scene, unsigned index, const std::string& name,
             const std::string& path) {
  if (name == AI_DEFAULT_MATERIAL_NAME) return true;
  aiString own;
  return family_of(path) == Family::GLTF && index + 1 == scene.mNumMaterials &&
         (scene.mMaterials[index]->Get(AI_MATKEY_NAME, own) != AI_SUCCESS || own.length == 0);
}

}  // namespace

namespace ovgc::asset {

std::string texture_as_found(const std::string& path, const std::string& name,
                             const std::function<void(const std::string&)>& warn) {
  ovgc::texture::Found found = ovgc::texture::find(folder_of(path), name);
  if (found.how == ovgc::texture::How::MISSING || found.name == name) return name;
  if (found.how != ovgc::texture::How::AS_WRITTEN)
    warn("the texture '" + name + "' is not where the file names it; '" + found.name +
         "' is taken");
  return std::move(found.name);
}

std::string image_name(const std::string& path, std::size_t index) {
  return file_name(path) + "#" + std::to_string(index);
}

void unique_names(std::vector<std::string>& names) {
  std::set<std::string> taken(names.begin(), names.end());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].empty()) continue;
    names[i] = "unnamed_" + std::to_string(i);
    while (taken.count(names[i])) names[i] += '_';
    taken.insert(names[i]);
  }
}

bool probe(const std::string& path, const OvGcAssetReport& report, std::uintmax_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char byte = 0;
  struct stat status {};
  ssize_t got = -1;
  if (fd >= 0) {
    do got = ::read(fd, &byte, 1);
    while (got < 0 && errno == EINTR);
  }
  const int error = errno;
  if (fd >= 0) {
    if (::fstat(fd, &status) == 0) size = static_cast<std::uintmax_t>(status.st_size);
    ::close(fd);
  }
  return got >= 0 || file_error(report, "cannot read '" + path + "': " + std::strerror(error),
                                OvGcAssetDiagnostic::UNREADABLE);
}

bool file_error(const OvGcAssetReport& report, const std::string& message,
                OvGcAssetDiagnostic::Cause cause) {
  if (report) report({OvGcAssetDiagnostic::ERROR, -1, {}, message, cause});
  return false;
}

}  // namespace ovgc::asset

void ovgc::asset::classic_views(const OvGcAssetContents& asset,
                                std::vector<OvGcRGBAMaterial>& materials) {
  materials.clear();
  materials.reserve(asset.materials.size());
  for (const OvGcAnyMaterial& m : asset.materials) materials.push_back(m.as_classic());
}

bool OvGcAsset_read(const std::string& path, std::vector<OvGcRGBAMaterial>& materials,
                    const OvGcAssetReport& report) {
  OvGcAssetContents asset;
  const bool read = OvGcAsset_read(path, asset, report);
  ovgc::asset::classic_views(asset, materials);
  return read;
}

bool OvGcAsset_read(const std::string& path, OvGcAssetContents& asset,
                    const OvGcAssetReport& report, const OvGcAssetOptions& options) {
  const auto error = [&report](const std::string& message, OvGcAssetDiagnostic::Cause cause) {
    return ovgc::asset::file_error(report, message, cause);
  };
  try {
    asset = OvGcAssetContents();
    std::uintmax_t size = 0;
    if (!ovgc::asset::probe(path, report, size)) return false;
    bool taken = false;
    const bool read = ovgc::asset::read_gltf(path, asset, report, taken);
    if (taken) return read;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    // Assimp turns an exception into its error text, std::bad_alloc's included.
    if (!scene && std::strcmp(importer.GetErrorString(), std::bad_alloc().what()) == 0)
      throw std::bad_alloc();
    if (!scene)
      return error("cannot read '" + path + "': " + importer.GetErrorString(),
                   OvGcAssetDiagnostic::MALFORMED);
    const std::vector<std::string> names = material_names(*scene);
    if (std::all_of(names.begin(), names.end(),
                    [](const std::string& name) { return name == AI_DEFAULT_MATERIAL_NAME; }))
      return error("'" + path + "' holds no materials" +
                       (names.empty() ? "" : " (only the default one Assimp adds)"),
                   OvGcAssetDiagnostic::MALFORMED);
    std::vector<bool> used(scene->mNumMaterials);
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
      if (scene->mMeshes[i]->mMaterialIndex < used.size())
        used[scene->mMeshes[i]->mMaterialIndex] = true;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
      if (!options.all_materials && !used[i] && made_up(*scene, i, names[i], path)) continue;
      const long index = static_cast<long>(asset.materials.size());
      asset.materials.push_back(
          Mapper(*scene, *scene->mMaterials[i], index, names[i], path, report).map());
    }
    for (unsigned i = 0; i < scene->mNumTextures; ++i) {
      std::string why;
      OvGcAssetImage image = image_of(*scene->mTextures[i], image_name(path, i), why);
      if (image.name.empty()) {
        if (report)
          report({OvGcAssetDiagnostic::WARNING,
                  -1,
                  {},
                  "the image '" + image_name(path, i) + "' is left out: " + why});
        continue;
      }
      asset.images.push_back(std::move(image));
    }
    return true;
  } catch (const std::bad_alloc&) {
    asset = OvGcAssetContents();
    return error("out of memory", OvGcAssetDiagnostic::OUT_OF_MEMORY);
  }
}
