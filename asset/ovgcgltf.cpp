/*
 * Turns glTF 2.0 documents into materials and materials back into such documents. On the way in,
 * read_gltf first decides whether the file is its own to read, then cuts a binary container into
 * its chunks, parses the JSON, lists the images, and lets a MaterialReader fill one material at a
 * time, leaving out a bad field with a warning. On the way out, document builds the material
 * objects first, while a Library numbers the textures, images and samplers they use, and only then
 * writes those lists. The parsed document, the file's text and the image list must outlive the
 * objects that read from them, which keep references and views.
 */
#include "ovgcgltf.h"

// glTF 2.0 materials read from the document's JSON and written as one, both through the
// physically based material's tables: each factor and texture is found where glTF keeps
// it (pbrMetallicRoughness, the material itself, or the extension it belongs to) by one
// rule, so reader and writer cannot disagree on a place.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <sstream>
#include <tuple>

#include "ovgcassetimpl.h"
#include "ovgccoding.h"
#include "ovgcfile.h"
#include "ovgcjson.h"
#include "ovgctext.h"

namespace {

using ovgc::json::Value;
using P = OvGcPBRMaterial;

// The wrap code taken as the default: it is not written into a sampler, and a texture with this
// code both ways and no filter codes gets no sampler at all.
constexpr int kRepeat = 10497;
constexpr const char* kTransform = "KHR_texture_transform";
/// glTF's material model without a place in OvGcPBRMaterial; a document using it is read by
/// Assimp's mapping into the classic model.
constexpr const char* kSpecularGlossiness = "KHR_materials_pbrSpecularGlossiness";

// -- places -------------------------------------------------------------------------------

/// The member `key` of `v`, null where `v` is null or has none.
const Value* member(const Value* v, std::string_view key) { return v ? v->get(key) : nullptr; }

/// The object of `material` holding a field of `extension` (-1: the core; there, `in_pbr`
/// for pbrMetallicRoughness), or null.
const Value* place(const Value& material, int extension, bool in_pbr) {
  // A negative extension means a core field, so only then does `in_pbr` matter. The lookup goes
  // through member() because a material without "extensions" gives null here.
  const Value* at = extension >= 0 ? member(material.get("extensions"),
                                            P::extension_name(static_cast<P::Extension>(extension)))
                    : in_pbr       ? material.get("pbrMetallicRoughness")
                                   : &material;
  // Anything but an object counts as missing, so the callers can look a field up in the result
  // without checking its kind; a malformed place makes its fields keep their defaults with no
  // warning.
  return at && at->is_object() ? at : nullptr;
}

/// As above, made where missing.
Value& make_place(Value& material, int extension, bool in_pbr) {
  if (extension >= 0) {
    // Indexing creates the missing members on the way. The place is turned into an object only
    // when it is not one yet, so fields written into the same extension earlier survive later
    // calls.
    Value& at = material["extensions"][P::extension_name(static_cast<P::Extension>(extension))];
    if (!at.is_object()) at = Value(Value::OBJECT);
    return at;
  }
  return in_pbr ? material["pbrMetallicRoughness"] : material;
}

/// Every factor, once, at its first component.
template <class Visit>
void for_each_factor(Visit visit) {
  // The table of factors ends with FACTOR_COUNT as its sentinel. A factor of several components
  // appears once; the visitor reaches the others by adding 1, 2 and so on to the value it is
  // given.
  for (const P::Factor* f = P::factors(); *f != P::FACTOR_COUNT; ++f) visit(*f, P::factor_info(*f));
}

// Indexed by the material's alpha mode when writing, while the reader turns a position in this
// array back into a mode, so the order must stay that of the enumerators.
constexpr const char* kAlphaModes[] = {"OPAQUE", "MASK", "BLEND"};

// -- base64 and data URIs ----------------------------------------------------------------

using ovgc::coding::base64;
using ovgc::coding::unbase64;

// Searching backwards from position 0 can match only at the start, so this is a prefix test that
// does not scan the whole of a long URI.
bool is_data_uri(const std::string& uri) { return uri.rfind("data:", 0) == 0; }

/// A data URI's bytes and media type; false when it is not base64 or not well formed.
bool data_of(const std::string& uri, std::string& bytes, std::string& mime) {
  // Expects a URI that is_data_uri accepted, since the 5 characters of "data:" are skipped
  // unchecked. For "data:image/png;base64,AAAA" the comma is at 21, the head is
  // "image/png;base64", the media type ends at its semicolon, and "AAAA" is decoded. The media
  // type is set even when the answer is false, provided there is a comma.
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
  // "image/PNG" gives "png", while "image/svg+xml" gives "bin" because of its '+', and so does a
  // text without a slash. The result has the form that decode demands of an image's format: 1 to 8
  // lower-case letters or digits.
  const std::size_t slash = mime.find('/');
  std::string format = slash == std::string::npos ? std::string() : mime.substr(slash + 1);
  for (char& c : format) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (format == "jpeg") return "jpg";
  const bool word = !format.empty() && format.size() <= 8 &&
                    std::all_of(format.begin(), format.end(), [](char c) {
                      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                    });
  return word ? format : "bin";
}

// Undoes format_of for the formats it gives: "jpg" becomes "image/jpeg", and "png" becomes
// "image/png". An image of unknown kind comes out as "image/bin", which format_of reads as "bin"
// again.
std::string mime_of(const std::string& format) {
  return format == "jpg" ? "image/jpeg" : "image/" + format;
}

/// Whether `uri` has the form of an image a file holds, "scene.glb#0".
bool names_held(const std::string& uri) {
  // The last '#' counts, so a file name may contain others. At least one character must stand
  // before it and only digits, at least one, after it: "a#1#20" passes, "#0", "a#" and "a#1b" do
  // not.
  const std::size_t hash = uri.rfind('#');
  return hash != std::string::npos && hash > 0 && hash + 1 < uri.size() &&
         uri.find_first_not_of("0123456789", hash + 1) == std::string::npos;
}

// -- writing -------------------------------------------------------------------------------

/// What a texture reference becomes in the document: its object with "index" or "uri", or
/// NONE to leave it out.
using Reference = std::function<Value(const OvGcTextureRef&, P::Texture)>;

Value pair_of(const double (&v)[2]) {
  Value pair(Value::ARRAY);
  pair.push(v[0]);
  pair.push(v[1]);
  return pair;
}

/// The material's glTF object. Core factors are written where they differ from glTF's
/// default, an extension's all (but an infinite attenuation distance, glTF's default).
Value material_object(const P& m, const Reference& reference) {
  Value j(Value::OBJECT);
  j["name"] = std::string(m.get_name().view());
  // Each extension the material has gets its object before any field is written. One whose fields
  // are all left out below still appears as an empty object, and the reader switches an extension
  // on by its key alone.
  for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
    if (m.has_extension(static_cast<P::Extension>(e))) make_place(j, static_cast<int>(e), false);
  for_each_factor([&](P::Factor f, const P::FactorInfo& info) {
    if (info.extension >= 0 && !m.has_extension(static_cast<P::Extension>(info.extension))) return;
    // All components must equal their defaults for the factor to count as default; one that
    // differs makes the whole array be written.
    bool fallback = true;
    for (int k = 0; k < info.components; ++k)
      fallback = fallback && m.get(f + static_cast<std::uint32_t>(k)) == info.fallback[k];
    // Only a core factor may be dropped for being the default; within an extension the value is
    // spelled out. JSON has no infinity, so an infinite single number has to be left out too.
    if ((info.extension < 0 && fallback) || !std::isfinite(m.get(f))) return;
    Value& at = make_place(j, info.extension, info.in_pbr)[info.gltf];
    if (info.components == 1) {
      at = m.get(f);
      return;
    }
    at = Value(Value::ARRAY);
    for (int k = 0; k < info.components; ++k) at.push(m.get(f + static_cast<std::uint32_t>(k)));
  });
  for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t) {
    const auto texture = static_cast<P::Texture>(t);
    const P::TextureInfo& info = P::texture_info(texture);
    const OvGcTextureRef& ref = m.texture(texture);
    if (ref.empty() ||
        (info.extension >= 0 && !m.has_extension(static_cast<P::Extension>(info.extension))))
      continue;
    // The callback is asked before the check for a place in glTF, so that Library can warn about a
    // texture that has none. An answer that is not an object drops the texture, with its scale and
    // transform.
    Value object = reference(ref, texture);
    if (!object.is_object() || !info.gltf) continue;
    if (ref.tex_coord) object["texCoord"] = ref.tex_coord;
    if (info.scale && ref.scale != 1.0) object[info.scale] = ref.scale;
    if (ref.has_transform) {
      // The object is made even if offset, rotation and scale all have their defaults, so a
      // transform that changes nothing still reads back as present. The coordinate set is written
      // from 0 up, since a negative one means that the transform names none.
      Value& transform = object["extensions"][kTransform];
      transform = Value(Value::OBJECT);
      if (ref.offset[0] != 0.0 || ref.offset[1] != 0.0) transform["offset"] = pair_of(ref.offset);
      if (ref.rotation != 0.0) transform["rotation"] = ref.rotation;
      if (ref.transform_scale[0] != 1.0 || ref.transform_scale[1] != 1.0)
        transform["scale"] = pair_of(ref.transform_scale);
      if (ref.transform_tex_coord >= 0) transform["texCoord"] = ref.transform_tex_coord;
    }
    make_place(j, info.extension, info.in_pbr)[info.gltf] = std::move(object);
  }
  if (m.get_alpha_mode() != P::OPAQUE) j["alphaMode"] = kAlphaModes[m.get_alpha_mode()];
  if (m.is_double_sided()) j["doubleSided"] = true;
  // Members seem to keep the order in which they were added, and "extensions" was created early by
  // make_place, so it is taken out and added again at the end.
  Value extensions = j.take("extensions");  // last, as glTF's own examples have them
  if (extensions.is_object()) j["extensions"] = std::move(extensions);
  return j;
}

/// The document's textures, images and samplers, each made once as the materials use them.
class Library {
 public:
  Library(const std::vector<OvGcAssetImage>& held, const OvGcAssetReport& report)
      : held_(held), report_(report) {}

  /// The reference of material `index`'s texture.
  Value reference(const OvGcTextureRef& ref, P::Texture texture, long index,
                  const std::string& name) {
    // Gives the object with the texture's "index", or an empty value after a warning. Numbers are
    // handed out as textures are met, so all materials must have passed through here before put
    // writes the lists.
    const P::TextureInfo& info = P::texture_info(texture);
    const auto leave_out = [&](const std::string& why) {
      if (report_)
        report_({OvGcAssetDiagnostic::WARNING, index, name,
                 std::string("the ") + info.name + " '" + ref.uri + "' " + why + "; left out"});
      return Value();
    };
    if (!info.gltf) return leave_out("has no place in glTF");
    long image = -1;
    // A reference to a held image is recognised by its name being exactly that of an entry in the
    // list; the first match wins, and -1 means that the reference is an outside file.
    for (std::size_t i = 0; i < held_.size() && image < 0; ++i)
      if (held_[i].name == ref.uri) image = static_cast<long>(i);
    // A name such as "scene.glb#0" that matched no held image cannot be written as a URI, because
    // it is not the name of a file that a reader could open.
    if (image < 0 && names_held(ref.uri))
      return leave_out("names an image of its file whose bytes are not given");
    // The URI is left empty for a held image, whose position already identifies it. The media type
    // is part of the key, so one picture used under two media types becomes two entries, each with
    // its own "mimeType".
    const ImageKey image_key{image, image < 0 ? ref.uri : std::string(), ref.mime_type};
    const SamplerKey sampler_key{ref.mag_filter, ref.min_filter, ref.wrap_s, ref.wrap_t};
    // Without filters and with both wraps at their default a sampler would say nothing, so -1
    // stands for none, and put then writes no "sampler" member.
    const bool sampled = sampler_key != SamplerKey{0, 0, kRepeat, kRepeat};
    const int image_at = number(images_, image_key);
    const int sampler_at = sampled ? number(samplers_, sampler_key) : -1;
    Value object(Value::OBJECT);
    // Textures are shared by their pair of image and sampler: two references with the same picture
    // and different wraps share the image entry but get two textures.
    object["index"] = number(textures_, std::make_pair(image_at, sampler_at));
    return object;
  }

  /// Adds the textures, images and samplers to the document.
  void put(Value& doc) const {
    // The held images first, in the source's order, so that a file holding them numbers
    // them as the source did; then the others, as they were met.
    std::vector<std::pair<ImageKey, int>> images = in_order(images_);
    // Held images sort by their position in the source, all of them before the outside ones.
    // Outside images compare as equal to one another, so the sort must be stable to keep them in
    // the order they were met.
    std::stable_sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
      const long ia = std::get<0>(a.first), ib = std::get<0>(b.first);
      return ia >= 0 && (ib < 0 || ia < ib);
    });
    std::vector<int> renumbered(images.size());
    // Maps an image's first number to its final one. If "a.png" was met as 0, held image 1 as 1
    // and held image 0 as 2, the final order is held 0, held 1, "a.png", so a texture with image 0
    // gets source 2.
    for (std::size_t i = 0; i < images.size(); ++i)
      renumbered[static_cast<std::size_t>(images[i].second)] = static_cast<int>(i);
    for (const auto& [key, k] : in_order(textures_)) {
      Value& texture = doc["textures"].push(Value(Value::OBJECT));
      // Samplers are written in the order they were numbered, so their numbers hold as they are;
      // only image numbers need the mapping.
      if (key.second >= 0) texture["sampler"] = key.second;
      texture["source"] = renumbered[static_cast<std::size_t>(key.first)];
    }
    for (const auto& entry : images) {
      const auto& [held, uri, mime] = entry.first;
      Value& image = doc["images"].push(Value(Value::OBJECT));
      if (held >= 0) {
        const OvGcAssetImage& source = held_[static_cast<std::size_t>(held)];
        // The bytes go into the URI itself, so the document needs no buffer for its images. A
        // missing media type is derived from the format here, but "mimeType" below is written only
        // if the reference gave one.
        image["uri"] = "data:" + (mime.empty() ? mime_of(source.format) : mime) + ";base64," +
                       base64(source.bytes);
      } else {
        image["uri"] = uri;
      }
      if (!mime.empty()) image["mimeType"] = mime;
    }
    for (const auto& entry : in_order(samplers_)) {
      const auto& [mag, min, s, t] = entry.first;
      Value& sampler = doc["samplers"].push(Value(Value::OBJECT));
      if (mag) sampler["magFilter"] = mag;
      if (min) sampler["minFilter"] = min;
      if (s != kRepeat) sampler["wrapS"] = s;
      if (t != kRepeat) sampler["wrapT"] = t;
    }
  }

 private:
  using ImageKey = std::tuple<long, std::string, std::string>;
  using SamplerKey = std::tuple<int, int, int, int>;

  /// The number of `key` in `table`, the next one for a key not met before.
  template <class Key>
  static int number(std::map<Key, int>& table, const Key& key) {
    // The size is taken before the insertion, so a new key gets the next number from 0. A known
    // key inserts nothing and gives its old number: A, B, A gives 0, 1, 0.
    return table.emplace(key, static_cast<int>(table.size())).first->second;
  }

  /// The table's keys in the order they were numbered.
  template <class Key>
  static std::vector<std::pair<Key, int>> in_order(const std::map<Key, int>& table) {
    std::vector<std::pair<Key, int>> keys(table.begin(), table.end());
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    return keys;
  }

  // Held by reference, like the report below, so the caller's list must outlive the Library and
  // keep its order; the image keys store positions in it.
  const std::vector<OvGcAssetImage>& held_;
  const OvGcAssetReport& report_;
  std::map<ImageKey, int> images_;
  std::map<std::pair<int, int>, int> textures_;
  std::map<SamplerKey, int> samplers_;
};

std::string document(const std::vector<OvGcAnyMaterial>& materials,
                     const std::vector<OvGcAssetImage>& images, const OvGcAssetReport& report) {
  Library library(images, report);
  Value written(Value::ARRAY);
  std::uint32_t extensions = 0;
  bool transform = false;
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const P m = materials[i].as_pbr();
    const std::string name(m.get_name().view());
    extensions |= m.get_extensions();
    written.push(material_object(m, [&](const OvGcTextureRef& ref, P::Texture t) {
      Value object = library.reference(ref, t, static_cast<long>(i), name);
      // The transform extension is declared only if a texture that was really written has a
      // transform. One left out by the Library must not make the document claim an extension it
      // does not use.
      transform = transform || (object.is_object() && ref.has_transform);
      return object;
    }));
  }
  Value doc(Value::OBJECT);
  doc["asset"]["version"] = "2.0";
  doc["asset"]["generator"] = "OvGc";
  for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
    if (extensions >> e & 1u)
      doc["extensionsUsed"].push(P::extension_name(static_cast<P::Extension>(e)));
  // Kept apart from the bits above because it belongs to texture references, not to the materials'
  // own set of extensions.
  if (transform) doc["extensionsUsed"].push(kTransform);
  // The materials were built before the document was put together, so by the time put runs the
  // Library has met their textures.
  doc["materials"] = std::move(written);
  library.put(doc);
  std::string text;
  ovgc::json::dump(text, doc, 2);
  return text += '\n';
}

// -- reading -------------------------------------------------------------------------------

/// A document's images, as its materials name them.
struct Image {
  std::string name;  ///< the URI, or the file's name, '#' and its number among the held ones
  std::string mime;
  // Also true for an image whose URI is missing or not a text, which is then looked for in a
  // buffer view.
  bool held;  ///< in the document, by a buffer view or a data URI
};

/// Reads one material of the document into a physically based one, through its setters.
class MaterialReader {
 public:
  MaterialReader(const Value& doc, const std::string& path, const std::vector<Image>& images,
                 long index, std::string name, const OvGcAssetReport& report)
      : path_(path),
        textures_(doc.get("textures")),
        samplers_(doc.get("samplers")),
        images_(images),
        index_(index),
        name_(std::move(name)),
        report_(report) {}

  P read(const Value& j) {
    P m;
    m.set_name(OvString(name_));
    if (const Value* extensions = j.get("extensions"); extensions && extensions->is_object()) {
      // An extension is set by its name alone, whatever its value is; if that value is not an
      // object, place finds no fields in it and the defaults stay.
      for (const auto& [key, value] : extensions->members()) {
        std::uint32_t e = 0;
        while (e < P::EXTENSION_COUNT && key != P::extension_name(static_cast<P::Extension>(e)))
          ++e;
        if (e < P::EXTENSION_COUNT)
          m.set_extension(static_cast<P::Extension>(e), true);
        else
          warn("the extension " + key + " is not held; left out");
      }
    }
    for_each_factor([&](P::Factor f, const P::FactorInfo& info) { factor(j, m, f, info); });
    for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t) texture(j, m, static_cast<P::Texture>(t));
    if (const Value* mode = j.get("alphaMode")) {
      const auto* found = std::find_if(std::begin(kAlphaModes), std::end(kAlphaModes),
                                       [mode](const char* name) { return mode->text() == name; });
      if (!mode->is_text() || found == std::end(kAlphaModes))
        warn("'alphaMode' is not OPAQUE, MASK or BLEND; left out");
      else
        m.set_alpha_mode(static_cast<P::alpha_mode_type>(found - std::begin(kAlphaModes)));
    }
    if (const Value* sides = j.get("doubleSided")) {
      if (sides->is_boolean())
        m.set_double_sided(sides->boolean());
      else
        warn("'doubleSided' is not true or false; left out");
    }
    return m;
  }

 private:
  void warn(const std::string& message) const {
    if (report_) report_({OvGcAssetDiagnostic::WARNING, index_, name_, message});
  }

  /// A finite number; otherwise false after a warning naming `key`.
  bool number(const Value& value, const std::string& key, double& out) const {
    if (!value.is_number()) return warn("'" + key + "' is not a number; left out"), false;
    if (!std::isfinite(value.number())) return warn("'" + key + "' is not finite; left out"), false;
    out = value.number();
    return true;
  }

  /// A whole number from `least` that an int holds; otherwise false after a warning.
  bool integer(const Value* value, const std::string& key, int least, int& out) const {
    // A null value fails with a warning as well. Required members such as "index" and "source"
    // rely on that, while callers with an optional member first check that it is there.
    if (value && value->is_integer() && value->integer() >= least && value->integer() <= INT32_MAX)
      return out = static_cast<int>(value->integer()), true;
    warn("'" + key + "' is not a whole number from " + std::to_string(least) + "; left out");
    return false;
  }

  /// Item `index` (a whole number) of the document's array `list`, an object, or null.
  const Value* item(const Value* list, const Value* index, const std::string& key) const {
    int at = -1;
    if (!integer(index, key, 0, at)) return nullptr;
    // An index past the end of the list, or a list that is missing, gives null without a warning
    // of its own; the caller says what is lost by it.
    const Value* found = list ? list->item(static_cast<std::size_t>(at)) : nullptr;
    return found && found->is_object() ? found : nullptr;
  }

  void factor(const Value& j, P& m, P::Factor f, const P::FactorInfo& info) const {
    const Value* at = member(place(j, info.extension, info.in_pbr), info.gltf);
    if (!at) return;
    if (info.components == 1) {
      double value = 0;
      if (number(*at, info.gltf, value)) m.set(f, value);
      return;
    }
    // The exact length is required, which also keeps the loop within `values`: a factor may
    // therefore have at most 4 components in the table.
    if (!at->is_array() || at->size() != static_cast<std::size_t>(info.components))
      return warn("'" + std::string(info.gltf) + "' is not " + std::to_string(info.components) +
                  " numbers; left out");
    double values[4];
    // The components are all read before the first is set, so one bad number leaves the whole
    // factor at its default instead of half of it changed.
    for (std::size_t k = 0; k < at->size(); ++k)
      if (!number(at->items()[k], info.gltf, values[k])) return;
    for (std::size_t k = 0; k < at->size(); ++k)
      m.set(f + static_cast<std::uint32_t>(k), values[k]);
  }

  void texture(const Value& j, P& m, P::Texture t) const {
    const P::TextureInfo& info = P::texture_info(t);
    if (!info.gltf) return;
    const Value* from = member(place(j, info.extension, info.in_pbr), info.gltf);
    if (!from) return;
    const std::string key = info.gltf;
    if (!from->is_object()) return warn("'" + key + "' is not an object; left out");
    const Value* texture = item(textures_, from->get("index"), key + ".index");
    if (!texture) return warn("'" + key + "' names no texture; left out");
    int source = -1;
    // The image must lie within the list made by images_of, which has one entry for each entry of
    // the document's array, so "source" can index it directly.
    if (!integer(texture->get("source"), key + " source", 0, source) ||
        static_cast<std::size_t>(source) >= images_.size())
      return warn("the texture of '" + key + "' names no image; left out");
    OvGcTextureRef ref;
    const Image& image = images_[static_cast<std::size_t>(source)];
    // The name of a held image is not a file and is used as it is. Other names are looked up on
    // disk here, not when the images are listed, so that the warning names the material that uses
    // them.
    ref.uri = image.held ? image.name
                         : ovgc::asset::texture_as_found(path_, image.name,
                                                         [this](const std::string& m) { warn(m); });
    ref.mime_type = images_[static_cast<std::size_t>(source)].mime;
    // From here on a bad member loses only itself: a failed read leaves the default in `ref`, and
    // the texture is still set at the end.
    if (from->get("texCoord")) integer(from->get("texCoord"), key + ".texCoord", 0, ref.tex_coord);
    if (info.scale && from->get(info.scale))
      number(*from->get(info.scale), key + "." + info.scale, ref.scale);
    if (texture->get("sampler")) sampler(*texture, key, ref);
    if (const Value* extensions = from->get("extensions"); extensions && extensions->is_object()) {
      for (const auto& [name, value] : extensions->members()) {
        // The transform is the only texture extension that is read; an unknown one, or a transform
        // that is not an object, is warned about and the texture kept.
        if (name == kTransform && value.is_object())
          transform(value, key, ref);
        else
          warn(std::string("the extension ")
                   .append(name)
                   .append(" of '")
                   .append(key)
                   .append("' is not held; left out"));
      }
    }
    m.set_texture(t, ref);
  }

  void sampler(const Value& texture, const std::string& key, OvGcTextureRef& ref) const {
    const Value* s = item(samplers_, texture.get("sampler"), key + " sampler");
    if (!s) return warn("the sampler of '" + key + "' is not there; left out");
    // Pairs each sampler member with the field it fills, so the loop below treats them alike.
    // Codes are checked only for being whole numbers from 0; an absent one keeps the default.
    const struct {
      const char* name;
      int OvGcTextureRef::*field;
    } fields[] = {{"magFilter", &OvGcTextureRef::mag_filter},
                  {"minFilter", &OvGcTextureRef::min_filter},
                  {"wrapS", &OvGcTextureRef::wrap_s},
                  {"wrapT", &OvGcTextureRef::wrap_t}};
    for (const auto& field : fields)
      if (s->get(field.name)) integer(s->get(field.name), field.name, 0, ref.*field.field);
  }

  void transform(const Value& t, const std::string& key, OvGcTextureRef& ref) const {
    // Set before any member is read, so even an empty transform object counts as one, matching the
    // writer, which keeps such an object.
    ref.has_transform = true;
    const std::string where = key + " " + kTransform + ".";
    const auto pair = [&](const char* name, double(&out)[2]) {
      const Value* value = t.get(name);
      if (!value) return;
      // Both numbers are read into a temporary first, so an offset or scale with one bad component
      // keeps both defaults.
      double read[2];
      if (!value->is_array() || value->size() != 2)
        return warn("'" + where + name + "' is not 2 numbers; left out");
      if (number(value->items()[0], where + name, read[0]) &&
          number(value->items()[1], where + name, read[1]))
        out[0] = read[0], out[1] = read[1];
    };
    pair("offset", ref.offset);
    pair("scale", ref.transform_scale);
    if (const Value* rotation = t.get("rotation"))
      number(*rotation, where + "rotation", ref.rotation);
    if (t.get("texCoord"))
      integer(t.get("texCoord"), where + "texCoord", 0, ref.transform_tex_coord);
  }

  const std::string& path_;
  const Value* const textures_;
  const Value* const samplers_;
  const std::vector<Image>& images_;
  const long index_;
  const std::string name_;
  const OvGcAssetReport& report_;
};

constexpr std::uint32_t kGlbMagic = 0x46546c67;  // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4e4f534a;
constexpr std::uint32_t kBinChunk = 0x004e4942;

// Reads 4 bytes with the lowest first, whatever the machine's own order: 02 00 00 00 gives 2. The
// caller must make sure that at + 4 lies within the bytes. The cast keeps bytes from 0x80 up from
// being extended with their sign.
std::uint32_t u32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t k = 4; k-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

/// The whole file, or false.
bool slurp(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!(text << in.rdbuf())) return in.peek() == std::char_traits<char>::eof() && !in.bad();
  bytes = std::move(text).str();
  return !in.bad();
}

/// A .glb's JSON and binary chunks, checked to lie within the file; false with `why` set.
bool split_glb(std::string_view file, std::string_view& json, std::string_view& bin,
               std::string& why) {
  // The 20 bytes are the container's 12-byte header and the 8-byte head of the first chunk; the
  // fixed offsets 8, 12 and 16 below depend on this check.
  if (file.size() < 20) return why = "its header is cut short", false;
  const std::uint32_t length = u32(file, 8);
  if (length > file.size()) return why = "it says it is longer than the file", false;
  if (u32(file, 16) != kJsonChunk) return why = "its first chunk is not JSON", false;
  const std::uint32_t json_length = u32(file, 12);
  if (json_length > length - 20) return why = "its JSON chunk goes past the file's end", false;
  json = file.substr(20, json_length);
  const std::size_t at = 20 + static_cast<std::size_t>(json_length);
  // The binary chunk is optional: when there is no room for another chunk head, or the next chunk
  // is of another type, `bin` stays as the caller gave it and the split still succeeds.
  if (at + 8 <= length && u32(file, at + 4) == kBinChunk) {
    const std::uint32_t bin_length = u32(file, at);
    if (bin_length > length - at - 8)
      return why = "its binary chunk goes past the file's end", false;
    bin = file.substr(at + 8, bin_length);
  }
  return true;
}

/// The bytes of the document's buffer views: from a .glb's binary chunk, a data URI or a
/// file beside the document, each buffer read once.
class Buffers {
 public:
  Buffers(const Value& doc, const std::string& path, std::string_view bin)
      : doc_(doc), path_(path), bin_(bin) {}

  /// The bytes of buffer view `index`; false with `why` set.
  bool view(const Value* index, std::string& bytes, std::string& why) {
    const Value* v =
        index && index->is_integer() && index->integer() >= 0 && member(&doc_, "bufferViews")
            ? doc_.get("bufferViews")->item(static_cast<std::size_t>(index->integer()))
            : nullptr;
    if (!v || !v->is_object()) return why = "its buffer view is not there", false;
    const Value *buffer = v->get("buffer"), *offset = v->get("byteOffset"),
                *length = v->get("byteLength");
    const auto whole = [](const Value* n) { return n && n->is_integer() && n->integer() >= 0; };
    if (!whole(buffer) || (offset && !whole(offset)) || !whole(length))
      return why = "its buffer view has no buffer, offset or length", false;
    const std::string* data = this->buffer(static_cast<std::size_t>(buffer->integer()), why);
    if (!data) return false;
    const auto start = static_cast<std::uint64_t>(offset ? offset->integer() : 0);
    const auto size = static_cast<std::uint64_t>(length->integer());
    // The start is tested first so that the subtraction cannot wrap, and the sum of the two is
    // never formed. With a buffer of 100 bytes, offset 90 and length 20 fail because 20 is more
    // than the 10 left.
    if (start > data->size() || size > data->size() - start)
      return why = "its buffer view goes past its buffer's end", false;
    bytes = data->substr(static_cast<std::size_t>(start), static_cast<std::size_t>(size));
    return true;
  }

 private:
  const std::string* buffer(std::size_t index, std::string& why) {
    if (const auto it = read_.find(index); it != read_.end()) return &it->second;
    const Value* b = member(&doc_, "buffers") ? doc_.get("buffers")->item(index) : nullptr;
    if (!b || !b->is_object()) return why = "its buffer is not there", nullptr;
    const Value* uri = b->get("uri");
    std::string bytes, mime;
    if (!uri) {
      // Only the first buffer may do without a URI, and only when there is a binary chunk. The
      // null pointer tells a missing chunk from an empty one, whose view still points into the
      // file.
      if (index != 0 || bin_.data() == nullptr) return why = "its buffer has no URI", nullptr;
      bytes = std::string(bin_);
    } else if (!uri->is_text()) {
      return why = "its buffer's URI is not a text", nullptr;
    } else if (is_data_uri(uri->text())) {
      if (!data_of(uri->text(), bytes, mime))
        return why = "its buffer's data URI is not base64", nullptr;
    } else {
      const std::size_t slash = path_.find_last_of('/');
      const std::string file =
          (slash == std::string::npos ? std::string() : path_.substr(0, slash + 1)) + uri->text();
      if (!slurp(file, bytes)) return why = "its buffer '" + file + "' cannot be read", nullptr;
    }
    // The pointer stays good while other buffers are added, since a map does not move its entries.
    // A buffer that failed is not stored, so the next view that uses it tries again.
    return &(read_[index] = std::move(bytes));
  }

  const Value& doc_;
  const std::string& path_;
  const std::string_view bin_;
  std::map<std::size_t, std::string> read_;
};

/// The document's images as its materials name them; the bytes of those it holds, in its
/// order, into `held`.
std::vector<Image> images_of(const Value& doc, const std::string& path, std::string_view bin,
                             std::vector<OvGcAssetImage>& held, const OvGcAssetReport& report) {
  Buffers buffers(doc, path, bin);
  std::vector<Image> images;
  const Value* listed = doc.get("images");
  for (std::size_t i = 0; listed && i < listed->size() && listed->is_array(); ++i) {
    const Value& image = listed->items()[i];
    const Value *uri = image.get("uri"), *mime = image.get("mimeType");
    Image named{{},
                mime && mime->is_text() ? mime->text() : std::string(),
                !(uri && uri->is_text() && !is_data_uri(uri->text()))};
    if (!named.held) {
      named.name = uri->text();
      images.push_back(std::move(named));
      continue;
    }
    named.name = ovgc::asset::image_name(path, held.size());
    OvGcAssetImage bytes{named.name, {}, {}};
    // Preset for the data URI, as data_of gives no reason; a failing buffer view replaces it with
    // its own.
    std::string why = "its data URI is not base64", type;
    const bool got = uri && uri->is_text()
                         ? data_of(uri->text(), bytes.bytes, type)
                         : buffers.view(image.get("bufferView"), bytes.bytes, why);
    // The media type that the image declares wins over that of its data URI. With a buffer view
    // `type` stays empty, so an undeclared type ends as the format "bin".
    if (named.mime.empty()) named.mime = type;
    bytes.format = format_of(named.mime);
    if (got)
      held.push_back(std::move(bytes));
    else if (report)
      report({OvGcAssetDiagnostic::WARNING,
              -1,
              {},
              "the image '" + named.name + "' is left out: " + why});
    // Added even when the bytes could not be had, because textures refer to images by their
    // position in the document and a gap would shift the later ones.
    images.push_back(std::move(named));
  }
  return images;
}

}  // namespace

namespace ovgc::asset {

bool read_gltf(const std::string& path, OvGcAssetContents& asset, const OvGcAssetReport& report,
               bool& taken) {
  const std::string_view extension = ovgc::text::extension(path);
  // From here `taken` decides what false means: still true, it is an error that was reported; set
  // back to false, the caller goes on to Assimp. Each return that sets it back must come before
  // anything is reported or put into `asset`.
  taken = ovgc::text::same_letters(extension, "gltf") || ovgc::text::same_letters(extension, "glb");
  if (!taken) return false;
  const auto malformed = [&](const std::string& why) {
    return file_error(report, "cannot read '" + path + "': not a glTF document: " + why,
                      OvGcAssetDiagnostic::MALFORMED);
  };
  std::string file, why;
  if (!slurp(path, file))
    return file_error(report, "cannot read '" + path + "': " + std::strerror(errno),
                      OvGcAssetDiagnostic::UNREADABLE);
  // Both are views into `file`, which must therefore stay unchanged until the images are read. For
  // a plain .gltf the whole text is the JSON, and `bin` keeps its null pointer, which Buffers
  // relies on.
  std::string_view json = file, bin;
  // The content decides, not the extension: a file named .glb without the magic number is parsed
  // as plain JSON.
  const bool glb = file.size() >= 8 && u32(file, 0) == kGlbMagic;
  if (glb && u32(file, 4) != 2) return taken = false;  // glTF 1.0's container
  if (glb && !split_glb(file, json, bin, why)) return malformed(why);
  Value doc;
  if (!ovgc::json::parse(json, doc, why)) return malformed(why);
  if (!doc.is_object()) return malformed("it is not a JSON object");
  const Value* version = member(doc.get("asset"), "version");
  const Value* materials = doc.get("materials");
  bool glossy = false;
  // One such material is enough to hand over the whole document, so the materials of a file come
  // from a single reader.
  for (std::size_t i = 0; materials && materials->is_array() && i < materials->size(); ++i)
    glossy = glossy || member(materials->items()[i].get("extensions"), kSpecularGlossiness);
  if (!version || !version->is_text() || version->text().rfind("2.", 0) != 0 || glossy)
    return taken = false;
  if (!materials || !materials->is_array() || materials->size() == 0)
    return file_error(report, "'" + path + "' holds no materials", OvGcAssetDiagnostic::MALFORMED);
  // The images come first because the materials refer to them by position; their bytes go straight
  // into the asset.
  const std::vector<Image> images = images_of(doc, path, bin, asset.images, report);
  std::vector<std::string> names;
  for (const Value& m : materials->items()) {
    const Value* name = m.get("name");
    names.push_back(name && name->is_text() ? name->text() : std::string());
  }
  // Done for all the names at once before any material is read, since a made-up name must not
  // clash with a later one and the warnings already use the final names.
  unique_names(names);
  const Value none(Value::OBJECT);
  for (std::size_t i = 0; i < materials->size(); ++i) {
    const Value& m = materials->items()[i];
    MaterialReader reader(doc, path, images, static_cast<long>(i), names[i], report);
    // An entry that is not an object is read as an empty one, giving a default material, so the
    // indices still match the document's.
    asset.materials.emplace_back(reader.read(m.is_object() ? m : none));
  }
  return true;
}

}  // namespace ovgc::asset

bool OvGcGltf_write(std::ostream& out, const std::vector<OvGcAnyMaterial>& materials,
                    const std::vector<OvGcAssetImage>& images, const OvGcAssetReport& report) {
  try {
    const std::string text = document(materials, images, report);
    // The flush is part of the test, so an error that shows only when buffered bytes are passed on
    // is reported too.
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
    // The whole text is made before the file is opened, so running out of memory while building it
    // never touches the target.
    const std::string text = document(materials, images, report);
    ovgc::file::Replacement file;
    // The order matters: commit is reached only after the file opened and took every byte, so a
    // short write is never committed.
    if (!file.open(path) ||
        std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size() || !file.commit())
      return ovgc::asset::file_error(report, "cannot write '" + path + "': " + std::strerror(errno),
                                     OvGcAssetDiagnostic::UNREADABLE);
    return true;
  } catch (const std::bad_alloc&) {
    return ovgc::asset::file_error(report, "out of memory", OvGcAssetDiagnostic::OUT_OF_MEMORY);
  }
}

std::string OvGcGltf_material_json(const OvGcAnyMaterial& material) {
  // With no Library there are no lists to point into, so each texture carries its URI in place of
  // an index. Held images appear under their names, nothing is warned about, and sampler codes and
  // media types are not part of the result.
  const Value object =
      material_object(material.as_pbr(), [](const OvGcTextureRef& ref, P::Texture) {
        Value reference(Value::OBJECT);
        reference["uri"] = ref.uri;
        return reference;
      });
  std::string text;
  ovgc::json::dump(text, object, 0);
  return text;
}
