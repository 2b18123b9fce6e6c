// Materials, records and the report as JSON.

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include <ovgcnotation.h>

#include "ovgcaudit.h"
#include "ovgcauditprivate.h"
#include "ovgccoding.h"
#include "ovgcmaterialfields.h"

namespace ovgc::audit {
namespace {

using Pbr = OvGcPBRMaterial;

/// A dump label as a JSON key: "is fresnel refl. enabled" is "is_fresnel_refl_enabled".
std::string key_of(const char* label) {
  // The general rule would make "material_name" of this label; "name" is the key that the
  // physically based model uses too.
  if (std::strcmp(label, "material Name") == 0) return "name";
  std::string key;
  for (const char* c = label; *c; ++c) {
    const bool word =
        (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    // Letters are lowered by arithmetic on their codes, so the locale plays no part. Any run of
    // other characters becomes a single underscore, and none is put at the start: in "refl.
    // enabled" the full stop adds "_" and the blank after it adds nothing.
    if (word)
      key += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    else if (!key.empty() && key.back() != '_')
      key += '_';
  }
  while (!key.empty() && key.back() == '_') key.pop_back();
  // Two labels that differ only in case or punctuation would give the same key and overwrite each
  // other in classic_json, so labels must stay distinct after this folding.
  return key;
}

/// A number; NaN, which JSON has not, as null, and the infinities as "inf" and "-inf".
Json number(double value) {
  // The library writes any number that is not finite as null, so the infinities need texts of
  // their own to be told from NaN when read back.
  if (std::isnan(value)) return nullptr;
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return value;
}

// The inverse of number(): null gives NaN, "inf" and "-inf" the infinities, and an integer is
// taken as a double. Any other text, a boolean, an array or an object gives false and leaves `out`
// as it was.
bool read_number(const Json& json, double& out) {
  if (json.is_null()) return out = std::numeric_limits<double>::quiet_NaN(), true;
  if (json.is_string() && (json == "inf" || json == "-inf"))
    return out = (json == "inf" ? 1 : -1) * std::numeric_limits<double>::infinity(), true;
  if (!json.is_number()) return false;
  out = json.get<double>();
  return true;
}

// Accepts only a number written as an integer: 3 passes, 3.0 does not.
bool read_integer(const Json& json, long long& out) {
  if (!json.is_number_integer()) return false;
  out = json.get<long long>();
  return true;
}

// Gives null both for a missing key and for a value that is no object, so callers can look up
// members before checking any type. A member whose value is JSON null still gives a pointer. The
// pointer is valid only while `object` lives unchanged.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

/// Calls `f(factor, info, components)` for each factor of the physically based material, a
/// colour once, in the table's order.
template <class F>
void each_factor(F&& f) {
  // Steps over a colour's further components: with 4 components at index f, the next call is for f
  // + 4. A count of 0 or less is taken as 1, without which the loop would stand still.
  for (std::uint32_t at = 0; at < Pbr::FACTOR_COUNT;) {
    const Pbr::FactorInfo& info = Pbr::factor_info(static_cast<Pbr::Factor>(at));
    const std::uint32_t n = info.components > 0 ? static_cast<std::uint32_t>(info.components) : 1;
    f(at, info, n);
    at += n;
  }
}

// Indexed by the numeric value of the alpha mode, both when writing and when reading, so the order
// must follow that of the enumeration.
constexpr const char* kAlphaModes[] = {"OPAQUE", "MASK", "BLEND"};

// The address to write comes in apart from `t`, because the caller may have renamed it; t.uri is
// not read here.
Json texture_json(const OvGcTextureRef& t, const std::string& uri) {
  Json json = Json::object();
  json["uri"] = uri;
  json["mime_type"] = t.mime_type;
  json["tex_coord"] = t.tex_coord;
  json["scale"] = number(t.scale);
  // The order of these four codes is fixed by texture_from_json, which assigns them by position:
  // magnifying filter, minifying filter, wrap in s, wrap in t.
  json["sampler"] = {t.mag_filter, t.min_filter, t.wrap_s, t.wrap_t};
  // The member is written only for a texture that has a transform, and its presence alone is what
  // the reader sets has_transform by.
  if (t.has_transform)
    json["transform"] = {{"offset", {number(t.offset[0]), number(t.offset[1])}},
                         {"rotation", number(t.rotation)},
                         {"scale", {number(t.transform_scale[0]), number(t.transform_scale[1])}},
                         {"tex_coord", t.transform_tex_coord}};
  return json;
}

// Fills `t` as it goes, so after false it may be half filled and must be dropped. The first five
// members are required and "transform" is optional.
bool texture_from_json(const Json& json, OvGcTextureRef& t) {
  const Json *uri = member(json, "uri"), *mime = member(json, "mime_type"),
             *set = member(json, "tex_coord"), *scale = member(json, "scale"),
             *sampler = member(json, "sampler");
  long long coord = 0;
  if (!uri || !uri->is_string() || !mime || !mime->is_string() || !set ||
      !read_integer(*set, coord) || !scale || !read_number(*scale, t.scale) || !sampler ||
      !sampler->is_array() || sampler->size() != 4)
    return false;
  t.uri = uri->get<std::string>();
  t.mime_type = mime->get<std::string>();
  t.tex_coord = static_cast<int>(coord);
  // Pointers in the order in which texture_json wrote the sampler; a change to one order needs the
  // same change to the other.
  int* const codes[] = {&t.mag_filter, &t.min_filter, &t.wrap_s, &t.wrap_t};
  for (std::size_t i = 0; i < 4; ++i) {
    long long code = 0;
    if (!read_integer((*sampler)[i], code)) return false;
    *codes[i] = static_cast<int>(code);
  }
  // Without a transform the remaining fields keep what `t` came with, which is why the caller
  // passes a fresh reference.
  const Json* transform = member(json, "transform");
  t.has_transform = transform != nullptr;
  if (!transform) return true;
  const Json *offset = member(*transform, "offset"), *rotation = member(*transform, "rotation"),
             *tscale = member(*transform, "scale"), *tcoord = member(*transform, "tex_coord");
  long long own = -1;
  if (!offset || !offset->is_array() || offset->size() != 2 || !tscale || !tscale->is_array() ||
      tscale->size() != 2 || !rotation || !read_number(*rotation, t.rotation) || !tcoord ||
      !read_integer(*tcoord, own))
    return false;
  t.transform_tex_coord = static_cast<int>(own);
  return read_number((*offset)[0], t.offset[0]) && read_number((*offset)[1], t.offset[1]) &&
         read_number((*tscale)[0], t.transform_scale[0]) &&
         read_number((*tscale)[1], t.transform_scale[1]);
}

// `rename`, when not null, maps each texture's address before it is written and receives `context`
// unchanged. With a null `rename` the addresses are written as the material has them.
Json pbr_json(const Pbr& m, std::string (*rename)(const std::string&, const void*),
              const void* context) {
  Json json = Json::object();
  json["model"] = "pbr";
  json["name"] = std::string(m.get_name().view());
  // A mode beyond BLEND would index past the end of the names, so it is written as "OPAQUE".
  json["alpha_mode"] = kAlphaModes[m.get_alpha_mode() <= Pbr::BLEND ? m.get_alpha_mode() : 0];
  json["double_sided"] = m.is_double_sided();
  Json extensions = Json::array();
  // Extensions are stored by name rather than by number, so the text does not depend on their
  // order in the enumeration.
  for (std::uint32_t e = 0; e < Pbr::EXTENSION_COUNT; ++e)
    if (m.has_extension(static_cast<Pbr::Extension>(e)))
      extensions.push_back(Pbr::extension_name(static_cast<Pbr::Extension>(e)));
  json["extensions"] = extensions;
  Json factors = Json::object();
  each_factor([&](std::uint32_t f, const Pbr::FactorInfo& info, std::uint32_t n) {
    // A factor with a single component is written as a bare number, a colour as an array.
    // pbr_from_json tells them apart by the same count n, so a one-element array would not be read
    // back.
    if (n == 1) return void(factors[info.name] = number(m.get(f)));
    Json components = Json::array();
    for (std::uint32_t k = 0; k < n; ++k) components.push_back(number(m.get(f + k)));
    factors[info.name] = components;
  });
  json["factors"] = factors;
  Json textures = Json::object();
  for (std::uint32_t t = 0; t < Pbr::TEXTURE_COUNT; ++t) {
    const OvGcTextureRef& ref = m.texture(static_cast<Pbr::Texture>(t));
    // An unset texture gets no key at all, and the reader leaves the slot of a missing key
    // untouched.
    if (ref.empty()) continue;
    textures[Pbr::texture_info(static_cast<Pbr::Texture>(t)).name] =
        texture_json(ref, rename ? rename(ref.uri, context) : ref.uri);
  }
  json["textures"] = textures;
  return json;
}

// Expects a newly made `m`: extensions are only switched on and absent textures are skipped, so
// whatever `m` held before would remain. After false, `m` may be partly filled and
// material_from_json discards it.
bool pbr_from_json(const Json& json, Pbr& m) {
  const Json *name = member(json, "name"), *mode = member(json, "alpha_mode"),
             *sided = member(json, "double_sided"), *extensions = member(json, "extensions"),
             *factors = member(json, "factors"), *textures = member(json, "textures");
  if (!name || !name->is_string() || !mode || !mode->is_string() || !sided ||
      !sided->is_boolean() || !extensions || !extensions->is_array() || !factors ||
      !factors->is_object() || !textures || !textures->is_object())
    return false;
  m.set_name(name->get<std::string>().c_str());
  bool known_mode = false;
  for (int k = 0; k < 3; ++k)
    if (mode->get<std::string>() == kAlphaModes[k]) {
      m.set_alpha_mode(static_cast<Pbr::alpha_mode_type>(k));
      known_mode = true;
    }
  // An unknown mode fails the whole material, as does an unknown extension below, instead of being
  // replaced by a default.
  if (!known_mode) return false;
  m.set_double_sided(sided->get<bool>());
  for (const Json& e : *extensions) {
    if (!e.is_string()) return false;
    bool known = false;
    for (std::uint32_t k = 0; k < Pbr::EXTENSION_COUNT; ++k)
      if (e.get<std::string>() == Pbr::extension_name(static_cast<Pbr::Extension>(k))) {
        m.set_extension(static_cast<Pbr::Extension>(k), true);
        known = true;
      }
    if (!known) return false;
  }
  // The walk over the factors cannot be stopped from inside the lambda, so the first failure is
  // kept here and each later call returns at once.
  bool read = true;
  each_factor([&](std::uint32_t f, const Pbr::FactorInfo& info, std::uint32_t n) {
    const Json* value = member(*factors, info.name);
    // Each factor of the table must be present, and a colour must have exactly n components: an
    // array of 3 for a colour of 4 is refused. Members that the table does not know are ignored.
    if (!read || !value || (n > 1 && (!value->is_array() || value->size() != n)))
      return void(read = false);
    for (std::uint32_t k = 0; k < n && read; ++k) {
      double v = 0;
      read = read_number(n == 1 ? *value : (*value)[k], v);
      m.set(f + k, v);
    }
  });
  if (!read) return false;
  for (std::uint32_t t = 0; t < Pbr::TEXTURE_COUNT; ++t) {
    const Json* value = member(*textures, Pbr::texture_info(static_cast<Pbr::Texture>(t)).name);
    if (!value) continue;
    OvGcTextureRef ref;
    if (!texture_from_json(*value, ref)) return false;
    m.set_texture(static_cast<Pbr::Texture>(t), ref);
  }
  return true;
}

// Writes each field that material::for_each visits under the key made from its label; the field's
// value type chooses the JSON form at compile time. `rename` and `context` work as in pbr_json.
Json classic_json(const OvGcRGBAMaterial& m, std::string (*rename)(const std::string&, const void*),
                  const void* context) {
  Json json = Json::object();
  json["model"] = "classic";
  material::for_each([&](const auto& field) {
    using T = typename std::decay_t<decltype(field)>::Value;
    const std::string key = key_of(field.label);
    if constexpr (std::is_same_v<T, OvGcColor>) {
      const OvGcRGBAColor& c = (m.*field.get_rgba)();
      json[key] = {number(c.r()), number(c.g()), number(c.b()), number(c.a())};
    } else if constexpr (std::is_same_v<T, OvString>) {
      const std::string text((m.*field.get)().view());
      // A text field counts as a texture's file when its label contains "filename"; only such a
      // field is renamed, and an empty one stays empty. A new texture field needs that word in its
      // label to take part.
      const bool file = std::strstr(field.label, "filename") != nullptr;
      json[key] = file && rename && !text.empty() ? rename(text, context) : text;
    } else if constexpr (std::is_same_v<T, double>) {
      json[key] = number((m.*field.get)());
    } else if constexpr (std::is_same_v<T, bool>) {
      json[key] = (m.*field.get)();
    } else {
      // The remaining types, integers and enumerations, travel as numbers and are cast back to the
      // field's type when read.
      json[key] = static_cast<long long>((m.*field.get)());
    }
  });
  return json;
}

// Visits the same fields with the same key_of as classic_json, so the two agree without a list of
// keys. Each field is required; after the first failure the remaining visits do nothing and `m` is
// to be dropped.
bool classic_from_json(const Json& json, OvGcRGBAMaterial& m) {
  bool ok = true;
  material::for_each([&](const auto& field) {
    using T = typename std::decay_t<decltype(field)>::Value;
    const Json* value = member(json, key_of(field.label).c_str());
    if (!ok || !value) return void(ok = false);
    if constexpr (std::is_same_v<T, OvGcColor>) {
      double c[4] = {0, 0, 0, 0};
      if (!value->is_array() || value->size() != 4) return void(ok = false);
      // Once a component fails, the && skips the rest, and the setter below runs only when all
      // four were read.
      for (std::size_t k = 0; k < 4; ++k) ok = ok && read_number((*value)[k], c[k]);
      if (ok) (m.*field.set_rgba)(OvGcRGBAColor(c[0], c[1], c[2], c[3], ""));
    } else if constexpr (std::is_same_v<T, OvString>) {
      if (!value->is_string()) return void(ok = false);
      (m.*field.set)(OvString(value->template get<std::string>().c_str()));
    } else if constexpr (std::is_same_v<T, double>) {
      double v = 0;
      if (!read_number(*value, v)) return void(ok = false);
      (m.*field.set)(v);
    } else if constexpr (std::is_same_v<T, bool>) {
      if (!value->is_boolean()) return void(ok = false);
      (m.*field.set)(value->template get<bool>());
    } else {
      long long v = 0;
      if (!read_integer(*value, v)) return void(ok = false);
      (m.*field.set)(static_cast<T>(v));
    }
  });
  return ok;
}

// Indexed by OvGcAuditTexture::How, so the order must follow the enumeration. These texts are also
// the "found_by" values by which a record is read back: rewording one makes records with the old
// text unreadable.
constexpr const char* kHowNames[] = {
    "as written",        "beside",          "in a textures or maps folder",
    "in a folder above", "in another case", "held by the file",
    "missing",           "unreadable"};

}  // namespace

// Every material is taken to be of one model or the other: when pbr() gives null, classic() is
// dereferenced without a check.
Json material_json(const OvGcAnyMaterial& material,
                   std::string (*rename)(const std::string&, const void*), const void* context) {
  if (const Pbr* pbr = material.pbr()) return pbr_json(*pbr, rename, context);
  return classic_json(*material.classic(), rename, context);
}

// The "model" member chooses the reader, and any other model gives nothing. Members that the
// readers do not ask for are ignored, so the "hex" that the report adds to a material does no
// harm.
std::optional<OvGcAnyMaterial> material_from_json(const Json& json) {
  const Json* model = member(json, "model");
  if (!model || !model->is_string()) return std::nullopt;
  if (model->get<std::string>() == "pbr") {
    Pbr pbr;
    if (!pbr_from_json(json, pbr)) return std::nullopt;
    return OvGcAnyMaterial(std::move(pbr));
  }
  OvGcRGBAMaterial classic;
  if (model->get<std::string>() != "classic" || !classic_from_json(json, classic))
    return std::nullopt;
  return OvGcAnyMaterial(std::move(classic));
}

const char* how_name(OvGcAuditTexture::How how) {
  // A value past the last way is shown as "missing" instead of reading beyond the table.
  return kHowNames[how <= OvGcAuditTexture::UNREADABLE ? how : OvGcAuditTexture::MISSING];
}

// The one colour that stands for a material in swatches, in the report's "hex" and as the first of
// its measures: the base colour factor or the diffuse colour, with textures not considered.
OvGcColorValue shown_color(const OvGcAnyMaterial& material) {
  if (const Pbr* pbr = material.pbr()) {
    // glTF's alpha is straight: the colour goes through the one rule opaque.
    const OvGcRGBAColor base(pbr->get(Pbr::BASE_COLOR), pbr->get(Pbr::BASE_COLOR + 1),
                             pbr->get(Pbr::BASE_COLOR + 2), 1.0, "");
    OvGcColorValue value = OvGc_material_color(base);
    value.alpha = pbr->get(Pbr::BASE_COLOR + 3);
    return value;
  }
  return OvGc_material_color(material.get().get_diffuse_color());
}

// Takes a linear colour and encodes it as sRGB before formatting. Alpha is set to 1, so colours
// that differ only in alpha give the same text.
std::string hex(const OvGcColorValue& linear) {
  OvGcColorValue opaque = OvGc_to_space(linear, OvGcSpace::SRGB);
  opaque.alpha = 1;
  return OvGc_format_value(opaque, OvGcNotation::HEX);
}

// Lays a material out as a list of colours and a list of numbers, the shown colour first. What
// goes where depends only on the model's table, so for two materials of one model the same
// position holds the same property. Materials of different models must not be compared by
// position.
Measures measures(const OvGcAnyMaterial& material) {
  Measures out;
  out.colors.push_back(shown_color(material));
  if (const Pbr* pbr = material.pbr()) {
    each_factor([&](std::uint32_t f, const Pbr::FactorInfo&, std::uint32_t n) {
      // The base colour is left out because shown_color has already put it first. Its alpha still
      // joins the numbers below when it has four components.
      if (n >= 3 && f != Pbr::BASE_COLOR)
        out.colors.push_back(OvGc_material_color(
            OvGcRGBAColor(pbr->get(f), pbr->get(f + 1), pbr->get(f + 2), 1.0, "")));
      if (n == 1) out.numbers.push_back(pbr->get(f));
      if (n == 4) out.numbers.push_back(pbr->get(f + 3));  // alpha
      // Must follow the push of the same factor: the last index is then the roughness's own. If it
      // is the third number pushed, the size is 3 and `spread` becomes 2.
      if (f == Pbr::ROUGHNESS) out.spread = out.numbers.size() - 1;
    });
    return out;
  }
  const OvGcRGBAMaterial& m = *material.classic();
  material::for_each([&](const auto& field) {
    using T = typename std::decay_t<decltype(field)>::Value;
    if constexpr (std::is_same_v<T, OvGcColor>) {
      const OvGcRGBAColor& c = (m.*field.get_rgba)();
      // Compares addresses, not values: only the diffuse field itself is skipped, and another
      // field of equal colour is still added. This needs both getters to return references to the
      // stored colour.
      if (&c != &m.get_diffuse_color_rgba()) out.colors.push_back(OvGc_material_color(c));
      out.numbers.push_back(c.a());
    } else if constexpr (std::is_same_v<T, double>) {
      out.numbers.push_back((m.*field.get)());
    }
  });
  return out;
}

}  // namespace ovgc::audit

using ovgc::audit::Json;

namespace {

// A path or a name may hold bytes that are not valid UTF-8, on which the library's default
// handling throws. Here they are written as U+FFFD, so such a text does not come back from JSON
// byte for byte.
constexpr auto kReplace = nlohmann::ordered_json::error_handler_t::replace;

Json texture_record(const OvGcAuditTexture& t) {
  Json json = Json::object();
  json["map"] = t.map;
  json["file"] = t.file;
  json["path"] = t.path;
  json["found_by"] = ovgc::audit::how_name(t.how);
  // Hash and size are known only for a texture that was read, so they are written together or not
  // at all.
  if (!t.hash.empty()) {
    json["hash"] = t.hash;
    json["bytes"] = t.bytes;
  }
  // The -1 of an unmeasured luminance is left out, and the reader's default restores it. A
  // measured 0, a black texture, is written.
  if (t.luminance >= 0) json["luminance"] = t.luminance;
  return json;
}

Json place_json(const OvGcAuditPlace& p) { return {{"file", p.file}, {"material", p.material}}; }

Json clusters_json(const std::vector<std::vector<OvGcAuditPlace>>& clusters) {
  Json json = Json::array();
  for (const auto& cluster : clusters) {
    Json members = Json::array();
    for (const OvGcAuditPlace& p : cluster) members.push_back(place_json(p));
    json.push_back(members);
  }
  return json;
}

Json texture_findings_json(const std::vector<OvGcAuditTextureFinding>& list) {
  Json json = Json::array();
  for (const OvGcAuditTextureFinding& f : list) {
    Json entry = place_json(f.place);
    // "texture" is the file as the material names it, while "path" is where the lookup ended, so
    // the two can differ for one found by a fallback.
    entry["texture"] = f.texture.file;
    entry["map"] = f.texture.map;
    entry["path"] = f.texture.path;
    entry["found_by"] = ovgc::audit::how_name(f.texture.how);
    json.push_back(entry);
  }
  return json;
}

}  // namespace

std::string OvGcAudit_record_json(const OvGcAuditFile& record) {
  Json json = Json::object();
  json["path"] = record.path;
  json["format"] = record.format;
  // The key is there only when reading failed, and the reader takes its absence as an empty error.
  if (!record.error.empty()) json["error"] = record.error;
  Json materials = Json::array();
  for (const OvGcAuditMaterial& m : record.materials) {
    Json entry = Json::object();
    entry["material"] = ovgc::audit::material_json(m.material);
    Json textures = Json::array();
    for (const OvGcAuditTexture& t : m.textures) textures.push_back(texture_record(t));
    entry["textures"] = textures;
    // The picture's bytes are not text and JSON strings cannot carry them as they are, hence
    // Base64.
    if (!m.thumbnail.empty()) entry["thumbnail"] = ovgc::coding::base64(m.thumbnail);
    materials.push_back(entry);
  }
  json["materials"] = materials;
  // An indent of -1 puts the whole record on one line, and `false` keeps characters beyond ASCII
  // as UTF-8 instead of escaping them.
  return json.dump(-1, ' ', false, kReplace);
}

// Builds the record in a local value and moves it out at the very end, so on false the caller's
// `record` is unchanged. `error` may be null.
bool OvGcAudit_record_from_json(std::string_view text, OvGcAuditFile& record, std::string* error) {
  using ovgc::audit::member;
  const auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  // The last argument turns the parser's exceptions off; a malformed text gives a discarded value
  // instead, tested on the next line.
  const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded()) return fail("not JSON");
  const Json *path = member(json, "path"), *format = member(json, "format"),
             *materials = member(json, "materials"), *problem = member(json, "error");
  if (!path || !path->is_string() || !format || !format->is_string() || !materials ||
      !materials->is_array() || (problem && !problem->is_string()))
    return fail("not an audit record");
  OvGcAuditFile out;
  out.path = path->get<std::string>();
  out.format = format->get<std::string>();
  if (problem) out.error = problem->get<std::string>();
  for (const Json& entry : *materials) {
    const Json *material = member(entry, "material"), *textures = member(entry, "textures"),
               *thumbnail = member(entry, "thumbnail");
    std::optional<OvGcAnyMaterial> read =
        material ? ovgc::audit::material_from_json(*material) : std::nullopt;
    if (!read || !textures || !textures->is_array())
      return fail("a material of the record is not one");
    OvGcAuditMaterial m{std::move(*read), {}, {}};
    // Decodes into m.thumbnail as part of the test. A missing thumbnail is fine and leaves it
    // empty.
    if (thumbnail && (!thumbnail->is_string() ||
                      !ovgc::coding::unbase64(thumbnail->get<std::string>(), m.thumbnail)))
      return fail("a thumbnail of the record is not Base64");
    for (const Json& t : *textures) {
      OvGcAuditTexture texture;
      const Json *map = member(t, "map"), *file = member(t, "file"), *where = member(t, "path"),
                 *how = member(t, "found_by"), *hash = member(t, "hash"),
                 *bytes = member(t, "bytes"), *luminance = member(t, "luminance");
      // The first four members are required; hash, bytes and luminance may be absent but must have
      // the right type when present. A negative or fractional byte count is refused.
      if (!map || !map->is_string() || !file || !file->is_string() || !where ||
          !where->is_string() || !how || !how->is_string() || (hash && !hash->is_string()) ||
          (bytes && !bytes->is_number_unsigned()) || (luminance && !luminance->is_number()))
        return fail("a texture of the record is not one");
      texture.map = map->get<std::string>();
      texture.file = file->get<std::string>();
      texture.path = where->get<std::string>();
      bool known = false;
      // Finds the way by comparing with the texts that texture_record writes. UNREADABLE must stay
      // the last value of the enumeration, or ways after it would not be recognised.
      for (int k = 0; k <= OvGcAuditTexture::UNREADABLE; ++k)
        if (how->get<std::string>() ==
            ovgc::audit::how_name(static_cast<OvGcAuditTexture::How>(k))) {
          texture.how = static_cast<OvGcAuditTexture::How>(k);
          known = true;
        }
      if (!known) return fail("a texture of the record was found in no known way");
      // Absent members leave the defaults of OvGcAuditTexture: an empty hash, 0 bytes and a
      // luminance of -1.
      if (hash) texture.hash = hash->get<std::string>();
      if (bytes) texture.bytes = bytes->get<std::uint64_t>();
      if (luminance) texture.luminance = luminance->get<double>();
      m.textures.push_back(std::move(texture));
    }
    out.materials.push_back(std::move(m));
  }
  record = std::move(out);
  return true;
}

std::string OvGcAudit_report_json(const OvGcAuditReport& report) {
  Json json = Json::object();
  json["options"] = {
      {"near", report.options.near},
      {"relative", report.options.relative},
      {"by_name", report.options.by_name},
      {"mtl_colors", report.options.mtl_colors == OvGcMtlColors::SRGB ? "srgb" : "linear"}};
  Json files = Json::array();
  for (const OvGcAuditFile& f : report.files) {
    Json entry = {{"path", f.path}, {"format", f.format}};
    // A file's entry has either "error" or "materials", never both, so a reader can tell an
    // unreadable file from one that holds no materials.
    if (!f.error.empty()) {
      entry["error"] = f.error;
    } else {
      Json materials = Json::array();
      for (const OvGcAuditMaterial& m : f.materials) {
        Json material = ovgc::audit::material_json(m.material);
        material["hex"] = ovgc::audit::hex(ovgc::audit::shown_color(m.material));
        Json textures = Json::array();
        for (const OvGcAuditTexture& t : m.textures) textures.push_back(texture_record(t));
        // The name differs from "textures" because a physically based material already has a
        // member of that name with its references, which this would overwrite.
        material["audit_textures"] = textures;
        materials.push_back(material);
      }
      entry["materials"] = materials;
    }
    files.push_back(entry);
  }
  json["files"] = files;
  json["duplicates"] = clusters_json(report.duplicates);
  json["near_duplicates"] = clusters_json(report.near_duplicates);
  json["missing_textures"] = texture_findings_json(report.missing_textures);
  json["fallback_textures"] = texture_findings_json(report.fallback_textures);
  Json findings = Json::array();
  for (const OvGcAuditFinding& f : report.findings) {
    Json entry = {{"rule", f.rule}};
    entry["file"] = f.place.file;
    entry["material"] = f.place.material;
    entry["message"] = f.message;
    findings.push_back(entry);
  }
  json["findings"] = findings;
  Json formats = Json::object();
  for (const OvGcAuditFile& f : report.files) {
    // Starts a format's count at 0 the first time it is met: files of "gltf", "mtl", "gltf" give 2
    // and 1.
    if (!formats.contains(f.format)) formats[f.format] = 0;
    formats[f.format] = formats[f.format].get<long>() + 1;
  }
  Json by_rule = Json::object();
  std::size_t count = 0;
  const OvGcAuditRule* rules = OvGcAudit_rules(count);
  for (std::size_t r = 0; r < count; ++r) {
    long n = 0;
    // The comparison adds 1 for each finding of this rule. Going by the list of rules rather than
    // by the findings gives a rule that flagged nothing its entry of 0.
    for (const OvGcAuditFinding& f : report.findings) n += f.rule == rules[r].name;
    by_rule[rules[r].name] = n;
  }
  // "duplicates" and "near_duplicates" count clusters: five equal materials in one cluster add 1.
  // "findings" is an object of counts by rule, not a total.
  json["summary"] = {{"files", report.files.size()},
                     {"unreadable_files", report.unreadable_files},
                     {"materials", report.materials},
                     {"formats", formats},
                     {"duplicates", report.duplicates.size()},
                     {"near_duplicates", report.near_duplicates.size()},
                     {"missing_textures", report.missing_textures.size()},
                     {"fallback_textures", report.fallback_textures.size()},
                     {"findings", by_rule},
                     {"duplicate_texture_bytes", report.duplicate_texture_bytes}};
  return json.dump(2, ' ', false, kReplace) + "\n";
}
