#include "ovgcgltf.h"

// glTF 2.0 materials read from the document's JSON and written as one, both through the
// physically based material's tables: each factor and texture is found where glTF keeps
// it (pbrMetallicRoughness, the material itself, or the extension it belongs to) by one
// rule, so reader and writer cannot disagree on a place.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "ovgcassetimpl.h"
#include "ovgcfile.h"
#include "ovgctext.h"

namespace {

using Json = nlohmann::ordered_json;
using P = OvGcPBRMaterial;

constexpr int kRepeat = 10497;
constexpr const char* kTransform = "KHR_texture_transform";
/// glTF's material model without a place in OvGcPBRMaterial; a document using it is read by
/// Assimp's mapping into the classic model.
constexpr const char* kSpecularGlossiness = "KHR_materials_pbrSpecularGlossiness";

// -- places -------------------------------------------------------------------------------

/// Whether the core factor or texture sits in pbrMetallicRoughness rather than in the
/// material itself.
bool in_block(std::uint32_t f) { return f == P::BASE_COLOR || f == P::METALLIC || f == P::ROUGHNESS; }
bool in_block(P::Texture t) {
  return t == P::BASE_COLOR_TEXTURE || t == P::METALLIC_ROUGHNESS_TEXTURE;
}

/// The object of `material` holding a field of `extension` (-1: the core), or null.
const Json* place(const Json& material, int extension, bool block) {
  const Json* at = &material;
  if (extension >= 0) {
    const auto extensions = material.find("extensions");
    if (extensions == material.end() || !extensions->is_object()) return nullptr;
    const auto it = extensions->find(P::extension_name(static_cast<P::Extension>(extension)));
    at = it == extensions->end() ? nullptr : &*it;
  } else if (block) {
    const auto it = material.find("pbrMetallicRoughness");
    at = it == material.end() ? nullptr : &*it;
  }
  return at && at->is_object() ? at : nullptr;
}

/// As above, made where missing.
Json& make_place(Json& material, int extension, bool block) {
  if (extension >= 0)
    return material["extensions"][P::extension_name(static_cast<P::Extension>(extension))];
  return block ? material["pbrMetallicRoughness"] : material;
}

/// Every factor, once, at its first component.
template <class Visit>
void for_each_factor(Visit visit) {
  for (std::uint32_t f = 0; f < P::FACTOR_COUNT;) {
    const P::FactorInfo& info = P::factor_info(static_cast<P::Factor>(f));
    visit(static_cast<P::Factor>(f), info);
    f += static_cast<std::uint32_t>(std::max(info.components, 1));
  }
}

constexpr const char* kAlphaModes[] = {"OPAQUE", "MASK", "BLEND"};

// -- base64 and data URIs ----------------------------------------------------------------

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= n ? kDigits[group >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

/// False on a character that is not base64 or padding before the end.
bool unbase64(std::string_view text, std::string& bytes) {
  std::uint32_t group = 0;
  int bits = 0;
  std::size_t padding = 0;
  for (const char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    const char* digit = std::strchr(kDigits, c);
    if (!digit || c == '\0' || padding) return false;
    group = group << 6 | static_cast<std::uint32_t>(digit - kDigits);
    if ((bits += 6) >= 8) bytes += static_cast<char>(group >> (bits -= 8) & 0xff);
  }
  return padding <= 2;
}

bool is_data_uri(const std::string& uri) { return uri.rfind("data:", 0) == 0; }

/// A data URI's bytes and media type; false when it is not base64 or not well formed.
bool data_of(const std::string& uri, std::string& bytes, std::string& mime) {
  const std::size_t comma = uri.find(',');
  if (comma == std::string::npos) return false;
  const std::string head = uri.substr(5, comma - 5);
  const std::size_t semicolon = head.find(';');
  mime = head.substr(0, semicolon);
  if (head.size() < 7 || head.compare(head.size() - 7, 7, ";base64") != 0) return false;
  return unbase64(std::string_view(uri).substr(comma + 1), bytes);
}

/// The extension of a media type as OvGcAssetImage gives formats: "jpg" for image/jpeg,
/// the subtype otherwise where it is a short word, else "bin".
std::string format_of(const std::string& mime) {
  std::string format = mime.substr(std::min(mime.find('/'), mime.size() - 1) + 1);
  for (char& c : format) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (format == "jpeg") return "jpg";
  const bool word = !format.empty() && format.size() <= 8 &&
                    std::all_of(format.begin(), format.end(), [](char c) {
                      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                    });
  return word ? format : "bin";
}

std::string mime_of(const std::string& format) {
  return format == "jpg" ? "image/jpeg" : "image/" + format;
}

std::string file_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// -- the numbers' text -------------------------------------------------------------------

/// Writes `value` with numbers as their shortest round-trip decimals, objects in their
/// keys' order, indented by `indent` blanks a level (0: on one line, ", " and ": ").
void dump(std::string& out, const Json& value, int indent, int depth) {
  const auto line = [&](int level) {
    if (indent) out.append(1, '\n').append(static_cast<std::size_t>(indent * level), ' ');
  };
  if (value.is_number_float()) {
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, value.get<double>()).ptr);
  } else if (value.is_object() || value.is_array()) {
    const bool object = value.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      out += first ? "" : indent ? "," : ", ";
      first = false;
      line(depth + 1);
      if (object) out += Json(it.key()).dump() + ": ";
      dump(out, *it, indent, depth + 1);
    }
    if (!first) line(depth);
    out += object ? '}' : ']';
  } else {
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

// -- writing -------------------------------------------------------------------------------

/// What a texture reference becomes in the document: its object with "index" or "uri", or
/// null to leave it out.
using Reference = std::function<Json(const OvGcTextureRef&, P::Texture)>;

/// The material's glTF object. Core factors are written where they differ from glTF's
/// default, an extension's all (but an infinite attenuation distance, glTF's default).
Json material_object(const P& m, const Reference& reference) {
  Json j = Json::object();
  j["name"] = std::string(m.get_name().view());
  for_each_factor([&](P::Factor f, const P::FactorInfo& info) {
    if (info.extension >= 0 && !m.has_extension(static_cast<P::Extension>(info.extension))) return;
    bool fallback = true;
    for (int k = 0; k < info.components; ++k) fallback &= m.get(f + k) == info.fallback[k];
    if ((info.extension < 0 && fallback) || !std::isfinite(m.get(f))) return;
    Json& at = make_place(j, info.extension, in_block(f))[info.gltf];
    if (info.components == 1) {
      at = m.get(f);
      return;
    }
    for (int k = 0; k < info.components; ++k) at.push_back(m.get(f + k));
  });
  for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
    if (m.has_extension(static_cast<P::Extension>(e))) make_place(j, static_cast<int>(e), false);
  for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t) {
    const auto texture = static_cast<P::Texture>(t);
    const P::TextureInfo& info = P::texture_info(texture);
    const OvGcTextureRef& ref = m.texture(texture);
    if (ref.empty() || (info.extension >= 0 && !m.has_extension(static_cast<P::Extension>(info.extension))))
      continue;
    Json object = reference(ref, texture);
    if (object.is_null() || !info.gltf) continue;
    if (ref.tex_coord) object["texCoord"] = ref.tex_coord;
    if (info.scale && ref.scale != 1.0) object[info.scale] = ref.scale;
    if (ref.has_transform) {
      Json& transform = object["extensions"][kTransform];
      transform = Json::object();
      if (ref.offset[0] != 0.0 || ref.offset[1] != 0.0)
        transform["offset"] = {ref.offset[0], ref.offset[1]};
      if (ref.rotation != 0.0) transform["rotation"] = ref.rotation;
      if (ref.transform_scale[0] != 1.0 || ref.transform_scale[1] != 1.0)
        transform["scale"] = {ref.transform_scale[0], ref.transform_scale[1]};
      if (ref.transform_tex_coord >= 0) transform["texCoord"] = ref.transform_tex_coord;
    }
    make_place(j, info.extension, in_block(texture))[info.gltf] = std::move(object);
  }
  if (m.get_alpha_mode() != P::OPAQUE) j["alphaMode"] = kAlphaModes[m.get_alpha_mode()];
  if (m.is_double_sided()) j["doubleSided"] = true;
  return j;
}

/// The document's textures, images and samplers, each made once as the materials use them.
class Library {
 public:
  Library(const std::vector<OvGcAssetImage>& held, const OvGcAssetReport& report)
      : held_(held), report_(report) {}

  /// The reference of material `index`'s texture.
  Json reference(const OvGcTextureRef& ref, P::Texture texture, long index, const std::string& name) {
    const P::TextureInfo& info = P::texture_info(texture);
    const auto warn = [&](const std::string& why) {
      if (report_)
        report_({OvGcAssetDiagnostic::WARNING, index, name,
                 std::string("the ") + info.name + " '" + ref.uri + "' " + why + "; left out"});
      return Json();
    };
    if (!info.gltf) return warn("has no place in glTF");
    long image = -1;
    for (std::size_t i = 0; i < held_.size() && image < 0; ++i)
      if (held_[i].name == ref.uri) image = static_cast<long>(i);
    if (image < 0 && ref.uri.find('#') != std::string::npos && !is_data_uri(ref.uri))
      return warn("names an image of its file whose bytes are not given");
    const auto image_key = std::make_tuple(image, image < 0 ? ref.uri : std::string(), ref.mime_type);
    const auto sampler_key = std::make_tuple(ref.mag_filter, ref.min_filter, ref.wrap_s, ref.wrap_t);
    const bool sampled = sampler_key != std::make_tuple(0, 0, kRepeat, kRepeat);
    const int image_at = at(images_, image_key);
    const int sampler_at = sampled ? at(samplers_, sampler_key) : -1;
    return Json{{"index", at(textures_, std::make_pair(image_at, sampler_at))}};
  }

  /// Adds the textures, images and samplers to the document.
  void put(Json& doc) const {
    // The held images first, in the source's order, so that a file holding them gives
    // them the numbers they had.
    std::vector<std::pair<ImageKey, int>> images(images_.begin(), images_.end());
    std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
      const long ia = std::get<0>(a.first), ib = std::get<0>(b.first);
      return ia >= 0 && ib >= 0 ? ia < ib : ia >= 0 ? true : ib >= 0 ? false : a.second < b.second;
    });
    std::vector<int> renumbered(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) renumbered[images[i].second] = static_cast<int>(i);
    Json& textures = doc["textures"];
    for (const auto& [key, k] : sorted(textures_)) {
      Json texture{{"source", renumbered[key.first]}};
      if (key.second >= 0) texture["sampler"] = key.second;
      textures.push_back(std::move(texture));
    }
    if (textures.empty()) doc.erase("textures");
    for (const auto& [key, k] : images) {
      static_cast<void>(k);
      const auto& [held, uri, mime] = key;
      Json image = Json::object();
      if (held >= 0) {
        const OvGcAssetImage& source = held_[static_cast<std::size_t>(held)];
        const std::string type = mime.empty() ? mime_of(source.format) : mime;
        image["uri"] = "data:" + type + ";base64," + base64(source.bytes);
      } else {
        image["uri"] = uri;
      }
      if (!mime.empty()) image["mimeType"] = mime;
      doc["images"].push_back(std::move(image));
    }
    for (const auto& [key, k] : sorted(samplers_)) {
      static_cast<void>(k);
      const auto& [mag, min, s, t] = key;
      Json sampler = Json::object();
      if (mag) sampler["magFilter"] = mag;
      if (min) sampler["minFilter"] = min;
      if (s != kRepeat) sampler["wrapS"] = s;
      if (t != kRepeat) sampler["wrapT"] = t;
      doc["samplers"].push_back(std::move(sampler));
    }
  }

 private:
  using ImageKey = std::tuple<long, std::string, std::string>;

  /// The number of `key` in `table`, a new one for a key not seen before.
  template <class Key>
  static int at(std::map<Key, int>& table, const Key& key) {
    return table.emplace(key, static_cast<int>(table.size())).first->second;
  }

  /// The table's keys in the order they were numbered.
  template <class Key>
  static std::vector<std::pair<Key, int>> sorted(const std::map<Key, int>& table) {
    std::vector<std::pair<Key, int>> keys(table.begin(), table.end());
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return keys;
  }

  const std::vector<OvGcAssetImage>& held_;
  const OvGcAssetReport& report_;
  std::map<ImageKey, int> images_;
  std::map<std::pair<int, int>, int> textures_;
  std::map<std::tuple<int, int, int, int>, int> samplers_;
};

std::string document(const std::vector<OvGcAnyMaterial>& materials,
                     const std::vector<OvGcAssetImage>& images, const OvGcAssetReport& report) {
  Library library(images, report);
  Json written = Json::array();
  std::uint32_t extensions = 0;
  bool transform = false;
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const P m = materials[i].as_pbr();
    const std::string name(m.get_name().view());
    extensions |= m.get_extensions();
    written.push_back(material_object(m, [&](const OvGcTextureRef& ref, P::Texture t) {
      Json object = library.reference(ref, t, static_cast<long>(i), name);
      transform |= !object.is_null() && ref.has_transform;
      return object;
    }));
  }
  Json doc = Json::object();
  doc["asset"] = {{"version", "2.0"}, {"generator", "OvGc"}};
  for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
    if (extensions >> e & 1u) doc["extensionsUsed"].push_back(P::extension_name(static_cast<P::Extension>(e)));
  if (transform) doc["extensionsUsed"].push_back(kTransform);
  doc["materials"] = std::move(written);
  library.put(doc);
  std::string text;
  dump(text, doc, 2, 0);
  return text += '\n';
}

// -- reading -------------------------------------------------------------------------------

/// A document's images, as its materials name them.
struct Image {
  std::string name;  ///< the URI, or the file's name, '#' and its number among the held ones
  std::string mime;
};

/// Reads one material of the document into a physically based one, through its setters.
class MaterialReader {
 public:
  MaterialReader(const Json& doc, const std::vector<Image>& images, long index, std::string name,
                 const OvGcAssetReport& report)
      : doc_(doc), images_(images), index_(index), name_(std::move(name)), report_(report) {}

  P read(const Json& j) {
    P m;
    m.set_name(OvString(name_));
    if (const auto it = j.find("extensions"); it != j.end() && it->is_object()) {
      for (auto e = it->begin(); e != it->end(); ++e) {
        std::uint32_t k = 0;
        while (k < P::EXTENSION_COUNT && e.key() != P::extension_name(static_cast<P::Extension>(k))) ++k;
        if (k < P::EXTENSION_COUNT)
          m.set_extension(static_cast<P::Extension>(k), true);
        else
          warn("the extension " + e.key() + " is not held; left out");
      }
    }
    for_each_factor([&](P::Factor f, const P::FactorInfo& info) { factor(j, m, f, info); });
    for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t) texture(j, m, static_cast<P::Texture>(t));
    if (const auto it = j.find("alphaMode"); it != j.end()) {
      const auto mode = std::find(std::begin(kAlphaModes), std::end(kAlphaModes),
                                  it->is_string() ? it->get<std::string>() : std::string());
      if (mode == std::end(kAlphaModes))
        warn("'alphaMode' is not OPAQUE, MASK or BLEND; left out");
      else
        m.set_alpha_mode(static_cast<P::alpha_mode_type>(mode - std::begin(kAlphaModes)));
    }
    if (const auto it = j.find("doubleSided"); it != j.end()) {
      if (it->is_boolean())
        m.set_double_sided(it->get<bool>());
      else
        warn("'doubleSided' is not true or false; left out");
    }
    return m;
  }

 private:
  void warn(const std::string& message) const {
    if (report_) report_({OvGcAssetDiagnostic::WARNING, index_, name_, message});
  }

  /// A finite number at `value`; otherwise false after a warning naming `key`.
  bool number(const Json& value, const std::string& key, double& out) const {
    if (!value.is_number()) return warn("'" + key + "' is not a number; left out"), false;
    out = value.get<double>();
    if (std::isfinite(out)) return true;
    return warn("'" + key + "' is not finite; left out"), false;
  }

  bool integer(const Json& value, const std::string& key, int least, int& out) const {
    if (value.is_number_integer() && value.get<long long>() >= least &&
        value.get<long long>() <= 0x7fffffff)
      return out = static_cast<int>(value.get<long long>()), true;
    return warn("'" + key + "' is not a whole number from " + std::to_string(least) +
                "; left out"),
           false;
  }

  void factor(const Json& j, P& m, P::Factor f, const P::FactorInfo& info) const {
    const Json* at = place(j, info.extension, in_block(f));
    const auto it = at ? at->find(info.gltf) : j.end();
    if (!at || it == at->end()) return;
    if (info.components == 1) {
      double value = 0;
      if (number(*it, info.gltf, value)) m.set(f, value);
      return;
    }
    if (!it->is_array() || it->size() != static_cast<std::size_t>(info.components))
      return warn("'" + std::string(info.gltf) + "' is not " + std::to_string(info.components) +
                  " numbers; left out");
    double values[4];
    for (int k = 0; k < info.components; ++k)
      if (!number((*it)[static_cast<std::size_t>(k)], info.gltf, values[k])) return;
    for (int k = 0; k < info.components; ++k) m.set(f + k, values[k]);
  }

  void texture(const Json& j, P& m, P::Texture t) const {
    const P::TextureInfo& info = P::texture_info(t);
    if (!info.gltf) return;
    const Json* at = place(j, info.extension, in_block(t));
    const auto it = at ? at->find(info.gltf) : j.end();
    if (!at || it == at->end()) return;
    const std::string key = info.gltf;
    OvGcTextureRef ref;
    const Json& from = *it;
    const Json* texture = nullptr;
    const Json& textures = doc_.contains("textures") ? doc_["textures"] : Json();
    int index = -1;
    if (!from.is_object() || !from.contains("index") || !integer(from["index"], key + ".index", 0, index) ||
        !textures.is_array() || static_cast<std::size_t>(index) >= textures.size() ||
        !(texture = &textures[static_cast<std::size_t>(index)])->is_object())
      return warn("'" + key + "' names no texture; left out");
    int source = -1;
    if (!texture->contains("source") || !integer((*texture)["source"], key + " source", 0, source) ||
        static_cast<std::size_t>(source) >= images_.size())
      return warn("the texture of '" + key + "' names no image; left out");
    ref.uri = images_[static_cast<std::size_t>(source)].name;
    ref.mime_type = images_[static_cast<std::size_t>(source)].mime;
    if (from.contains("texCoord")) integer(from["texCoord"], key + ".texCoord", 0, ref.tex_coord);
    if (info.scale && from.contains(info.scale)) number(from[info.scale], key + "." + info.scale, ref.scale);
    if (texture->contains("sampler")) sampler((*texture)["sampler"], key, ref);
    if (from.contains("extensions") && from["extensions"].is_object()) {
      for (auto e = from["extensions"].begin(); e != from["extensions"].end(); ++e) {
        if (e.key() == kTransform && e->is_object())
          transform(*e, key, ref);
        else
          warn("the extension " + e.key() + " of '" + key + "' is not held; left out");
      }
    }
    m.set_texture(t, ref);
  }

  void sampler(const Json& index, const std::string& key, OvGcTextureRef& ref) const {
    int at = -1;
    const Json& samplers = doc_.contains("samplers") ? doc_["samplers"] : Json();
    if (!integer(index, key + " sampler", 0, at) || !samplers.is_array() ||
        static_cast<std::size_t>(at) >= samplers.size() || !samplers[static_cast<std::size_t>(at)].is_object())
      return warn("the sampler of '" + key + "' is not there; left out");
    const Json& s = samplers[static_cast<std::size_t>(at)];
    const struct {
      const char* name;
      int OvGcTextureRef::*field;
    } fields[] = {{"magFilter", &OvGcTextureRef::mag_filter},
                  {"minFilter", &OvGcTextureRef::min_filter},
                  {"wrapS", &OvGcTextureRef::wrap_s},
                  {"wrapT", &OvGcTextureRef::wrap_t}};
    for (const auto& field : fields)
      if (s.contains(field.name)) integer(s[field.name], field.name, 0, ref.*field.field);
  }

  void transform(const Json& t, const std::string& key, OvGcTextureRef& ref) const {
    ref.has_transform = true;
    const std::string where = key + " " + kTransform + ".";
    const auto pair = [&](const char* name, double (&out)[2]) {
      if (!t.contains(name)) return;
      const Json& value = t[name];
      double read[2];
      if (!value.is_array() || value.size() != 2)
        return warn("'" + where + name + "' is not 2 numbers; left out");
      if (number(value[0], where + name, read[0]) && number(value[1], where + name, read[1]))
        out[0] = read[0], out[1] = read[1];
    };
    pair("offset", ref.offset);
    pair("scale", ref.transform_scale);
    if (t.contains("rotation")) number(t["rotation"], where + "rotation", ref.rotation);
    if (t.contains("texCoord")) integer(t["texCoord"], where + "texCoord", 0, ref.transform_tex_coord);
  }

  const Json& doc_;
  const std::vector<Image>& images_;
  const long index_;
  const std::string name_;
  const OvGcAssetReport& report_;
};

constexpr std::uint32_t kGlbMagic = 0x46546c67;  // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4e4f534a;
constexpr std::uint32_t kBinChunk = 0x004e4942;

std::uint32_t u32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
  return value;
}

/// The whole file, or false.
bool slurp(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  bytes = std::move(text).str();
  return !in.bad() && in;
}

/// A .glb's JSON and binary chunks; an empty string with `why` set when it is malformed.
bool split_glb(const std::string& file, std::string& json, std::string& bin, std::string& why) {
  if (file.size() < 20) return why = "its header is cut short", false;
  const std::uint32_t length = u32(file, 8);
  if (u32(file, 4) != 2) return why = "its container is not version 2", false;
  if (length > file.size()) return why = "it says it is longer than the file", false;
  const std::uint32_t json_length = u32(file, 12);
  if (u32(file, 16) != kJsonChunk) return why = "its first chunk is not JSON", false;
  if (json_length > length - 20) return why = "its JSON chunk is longer than the file", false;
  json = file.substr(20, json_length);
  std::size_t at = 20 + static_cast<std::size_t>(json_length);
  if (at + 8 <= length && u32(file, at + 4) == kBinChunk) {
    const std::uint32_t bin_length = u32(file, at);
    if (bin_length > length - at - 8) return why = "its binary chunk is longer than the file", false;
    bin = file.substr(at + 8, bin_length);
  }
  return true;
}

/// The bytes of buffer `index`: a .glb's binary chunk, a data URI or a file beside `path`.
class Buffers {
 public:
  Buffers(const Json& doc, const std::string& path, const std::string& bin)
      : doc_(doc), path_(path), bin_(bin) {}

  /// The bytes of buffer view `view`, or false with `why` set.
  bool view(const Json& index, std::string& bytes, std::string& why) {
    const Json& views = doc_.contains("bufferViews") ? doc_["bufferViews"] : Json();
    if (!index.is_number_unsigned() || !views.is_array() || index.get<std::size_t>() >= views.size())
      return why = "its buffer view is not there", false;
    const Json& v = views[index.get<std::size_t>()];
    const Json buffer = v.value("buffer", Json()), offset = v.value("byteOffset", Json(0)),
               length = v.value("byteLength", Json());
    if (!buffer.is_number_unsigned() || !offset.is_number_unsigned() || !length.is_number_unsigned())
      return why = "its buffer view has no buffer, offset or length", false;
    const std::string* data = this->buffer(buffer.get<std::size_t>(), why);
    if (!data) return false;
    if (offset.get<std::uint64_t>() > data->size() ||
        length.get<std::uint64_t>() > data->size() - offset.get<std::uint64_t>())
      return why = "its buffer view goes past its buffer's end", false;
    bytes = data->substr(offset.get<std::size_t>(), length.get<std::size_t>());
    return true;
  }

 private:
  const std::string* buffer(std::size_t index, std::string& why) {
    if (const auto it = read_.find(index); it != read_.end()) return &it->second;
    const Json& buffers = doc_.contains("buffers") ? doc_["buffers"] : Json();
    if (!buffers.is_array() || index >= buffers.size() || !buffers[index].is_object())
      return why = "its buffer is not there", nullptr;
    const Json& b = buffers[index];
    std::string bytes, mime;
    if (!b.contains("uri")) {
      if (index != 0) return why = "its buffer has no URI", nullptr;
      bytes = bin_;
    } else if (!b["uri"].is_string()) {
      return why = "its buffer's URI is not a text", nullptr;
    } else if (is_data_uri(b["uri"].get<std::string>())) {
      if (!data_of(b["uri"].get<std::string>(), bytes, mime))
        return why = "its buffer's data URI is not base64", nullptr;
    } else {
      const std::size_t slash = path_.find_last_of('/');
      const std::string file =
          (slash == std::string::npos ? std::string() : path_.substr(0, slash + 1)) +
          b["uri"].get<std::string>();
      if (!slurp(file, bytes)) return why = "its buffer '" + file + "' cannot be read", nullptr;
    }
    return &(read_[index] = std::move(bytes));
  }

  const Json& doc_;
  const std::string& path_;
  const std::string& bin_;
  std::map<std::size_t, std::string> read_;
};

}  // namespace

namespace ovgc::asset {

bool read_gltf(const std::string& path, OvGcAssetContents& asset, const OvGcAssetReport& report,
               bool& taken) {
  const std::string_view extension = ovgc::text::extension(path);
  taken = ovgc::text::same_letters(extension, "gltf") || ovgc::text::same_letters(extension, "glb");
  if (!taken) return false;
  const auto malformed = [&](const std::string& why) {
    asset = OvGcAssetContents();
    return file_error(report, "not a glTF document: " + why, OvGcAssetDiagnostic::MALFORMED);
  };
  std::string file, text, bin, why;
  if (!slurp(path, file))
    return file_error(report, "cannot read '" + path + "'", OvGcAssetDiagnostic::UNREADABLE);
  const bool glb = file.size() >= 4 && u32(file, 0) == kGlbMagic;
  if (glb && !split_glb(file, text, bin, why)) return malformed(why);
  const std::string& json = glb ? text : file;
  Json doc;
  try {
    doc = Json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    return malformed(e.what());
  }
  if (!doc.is_object()) return malformed("it is not a JSON object");
  const Json version = doc.contains("asset") && doc["asset"].is_object()
                           ? doc["asset"].value("version", Json())
                           : Json();
  const Json& materials = doc.contains("materials") ? doc["materials"] : Json();
  const bool glossy =
      materials.is_array() && std::any_of(materials.begin(), materials.end(), [](const Json& m) {
        return m.is_object() && m.contains("extensions") &&
               m["extensions"].is_object() && m["extensions"].contains(kSpecularGlossiness);
      });
  if (!version.is_string() || version.get<std::string>().rfind("2.", 0) != 0 || glossy)
    return taken = false;
  if (!materials.is_array() || materials.empty())
    return file_error(report, "'" + path + "' holds no materials", OvGcAssetDiagnostic::MALFORMED);
  try {
    asset = OvGcAssetContents();
    Buffers buffers(doc, path, bin);
    std::vector<Image> images;
    const Json& listed = doc.contains("images") && doc["images"].is_array() ? doc["images"] : Json::array();
    for (const Json& image : listed) {
      Image named;
      const Json uri = image.is_object() ? image.value("uri", Json()) : Json();
      named.mime = image.is_object() && image.value("mimeType", Json()).is_string()
                       ? image["mimeType"].get<std::string>()
                       : std::string();
      if (uri.is_string() && !is_data_uri(uri.get<std::string>())) {
        named.name = uri.get<std::string>();
        images.push_back(std::move(named));
        continue;
      }
      named.name = file_name(path) + "#" + std::to_string(asset.images.size());
      OvGcAssetImage held{named.name, {}, {}};
      std::string mime;
      bool got = false;
      if (uri.is_string()) {
        got = data_of(uri.get<std::string>(), held.bytes, mime);
        why = "its data URI is not base64";
        if (named.mime.empty()) named.mime = mime;
      } else {
        got = buffers.view(image.is_object() ? image.value("bufferView", Json()) : Json(), held.bytes, why);
      }
      held.format = format_of(named.mime);
      if (got)
        asset.images.push_back(std::move(held));
      else if (report)
        report({OvGcAssetDiagnostic::WARNING, -1, {}, "the image '" + named.name + "' is left out: " + why});
      images.push_back(std::move(named));
    }
    std::vector<std::string> names;
    for (const Json& m : materials)
      names.push_back(m.is_object() && m.value("name", Json()).is_string() ? m["name"].get<std::string>()
                                                                          : std::string());
    unique_names(names);
    for (std::size_t i = 0; i < materials.size(); ++i) {
      MaterialReader reader(doc, images, static_cast<long>(i), names[i], report);
      asset.materials.emplace_back(reader.read(materials[i].is_object() ? materials[i] : Json::object()));
    }
    return true;
  } catch (const nlohmann::json::exception& e) {
    return malformed(e.what());
  }
}

}  // namespace ovgc::asset

bool OvGcGltf_write(std::ostream& out, const std::vector<OvGcAnyMaterial>& materials,
                    const std::vector<OvGcAssetImage>& images, const OvGcAssetReport& report) {
  try {
    const std::string text = document(materials, images, report);
    if (out.write(text.data(), static_cast<std::streamsize>(text.size())).flush()) return true;
    return ovgc::asset::file_error(report, "cannot write the glTF document",
                                   OvGcAssetDiagnostic::UNREADABLE);
  } catch (const std::bad_alloc&) {
    return ovgc::asset::file_error(report, "out of memory", OvGcAssetDiagnostic::OUT_OF_MEMORY);
  }
}

bool OvGcGltf_write_file(const std::string& path, const std::vector<OvGcAnyMaterial>& materials,
                         const std::vector<OvGcAssetImage>& images, const OvGcAssetReport& report) {
  try {
    const std::string text = document(materials, images, report);
    ovgc::file::Replacement file;
    if (!file.open(path) || std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size() ||
        !file.commit())
      return ovgc::asset::file_error(report, "cannot write '" + path + "': " + std::strerror(errno),
                                     OvGcAssetDiagnostic::UNREADABLE);
    return true;
  } catch (const std::bad_alloc&) {
    return ovgc::asset::file_error(report, "out of memory", OvGcAssetDiagnostic::OUT_OF_MEMORY);
  }
}

std::string OvGcGltf_material_json(const OvGcAnyMaterial& material) {
  const Json object = material_object(material.as_pbr(), [](const OvGcTextureRef& ref, P::Texture) {
    return Json{{"uri", ref.uri}};
  });
  std::string text;
  dump(text, object, 0, 0);
  return text;
}
