/*
 * Compares two lists of materials and reports what was added, removed or changed, as text or as
 * one JSON document. Materials are first paired by name and, among equal names, by order; each
 * full pair then goes through Compared, which brings both sides to the same kind of material and
 * asks the library for the labels of fields that differ. Those labels link to the output: each is
 * looked up again, in the classic field table or in pbr_field, to fetch both values. Equal pairs
 * are passed over in silence, and the status tells whether anything differed.
 */
#include "diff.h"

#include <iostream>
#include <map>
#include <optional>
#include <type_traits>

#include <ovgcmaterialdiff.h>

#include "json.h"
#include "listing.h"
#include "output.h"
#include "ovgcmaterialfields.h"

namespace tool {
namespace {

/// One pair of materials, or a material of one side only (the other index -1).
struct Pair {
  long a = -1, b = -1;
  // Set when the name alone did not settle the pair: it is empty or occurs more than once on a
  // side.
  bool by_position = false;
};

/// The pairs, in `a`'s order, then the materials only in `b`, in its order.
std::vector<Pair> pair_up(const std::vector<OvGcAnyMaterial>& a,
                          const std::vector<OvGcAnyMaterial>& b) {
  // The keys are views, so the names must stay where they are while the maps are used. Each list
  // holds indices in ascending order.
  std::map<std::string_view, std::vector<long>> in_a, in_b;
  for (std::size_t i = 0; i < a.size(); ++i) in_a[a[i].get().get_name().view()].push_back(long(i));
  for (std::size_t i = 0; i < b.size(); ++i) in_b[b[i].get().get_name().view()].push_back(long(i));
  std::vector<Pair> pairs;
  std::vector<bool> paired_b(b.size());
  std::map<std::string_view, std::size_t> seen;  // occurrences in `a` so far, by name
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string_view name = a[i].get().get_name().view();
    // A name missing from `b` gets an empty list here, so the index below becomes -1.
    const std::vector<long>& same = in_b[name];
    // The k-th occurrence in `a` meets the k-th in `b`: with three materials called x against two,
    // the first two pair up in order and the third is left without a partner.
    const std::size_t k = seen[name]++;
    Pair pair{long(i), k < same.size() ? same[k] : -1,
              name.empty() || same.size() > 1 || in_a[name].size() > 1};
    if (pair.b >= 0) paired_b[static_cast<std::size_t>(pair.b)] = true;
    pairs.push_back(pair);
  }
  // Picks up names unknown to `a` as well as surplus repeats of shared names.
  for (std::size_t i = 0; i < b.size(); ++i)
    if (!paired_b[i]) pairs.push_back({-1, long(i), false});
  return pairs;
}

/// Calls `f(field)` for the row of the field table labelled `label`.
template <class F>
void with_field(const char* label, F f) {
  // The fields have different types, so the loop hands each to a generic lambda and picks by label
  // at run time; with no match `f` is not called, and Compared::text then returns an empty string.
  ovgc::material::for_each([&](const auto& field) {
    if (std::string_view(field.label) == label) f(field);
  });
}

/// A field's value as the text output shows it.
template <class Field>
std::string value_text(const Field& field, const OvGcRGBAMaterial& m) {
  using Value = typename Field::Value;
  if constexpr (std::is_same_v<Field, ovgc::material::ColorField>) {
    const OvGcRGBAColor& c = (m.*field.get_rgba)();
    // The four numbers follow the hex form because values closer together than one of its steps
    // would look the same in it.
    std::string text = hex_of(c);
    for (double v : {c.r(), c.g(), c.b(), c.a()}) text.append(" ").append(shortest(v));
    return text;
  } else if constexpr (std::is_same_v<Value, OvString>) {
    return "'" + escaped((m.*field.get)().view()) + "'";
  } else if constexpr (std::is_same_v<Value, bool>) {
    return (m.*field.get)() ? "on" : "off";
  } else if constexpr (std::is_same_v<Value, double>) {
    return shortest((m.*field.get)());
  } else {
    // What is left is integers and enumerations; the cast serves both, as std::to_string takes no
    // scoped enumeration.
    return std::to_string(static_cast<long>((m.*field.get)()));
  }
}

/// A field's value in JSON.
template <class Field>
void value_json(Json& json, const Field& field, const OvGcRGBAMaterial& m) {
  using Value = typename Field::Value;
  if constexpr (std::is_same_v<Field, ovgc::material::ColorField>)
    json_color(json, (m.*field.get_rgba)());
  else if constexpr (std::is_same_v<Value, OvString>)
    json.text((m.*field.get)().view());
  else if constexpr (std::is_same_v<Value, bool>)
    json.boolean((m.*field.get)());
  else if constexpr (std::is_same_v<Value, double>)
    json.number((m.*field.get)());
  else
    json.integer(static_cast<long>((m.*field.get)()));
}

using P = OvGcPBRMaterial;

/// A field of the physically based material, as the difference labels it.
struct PbrField {
  enum Kind { NAME, ALPHA_MODE, DOUBLE_SIDED, EXTENSION, FACTOR, TEXTURE } kind;
  std::uint32_t index;  ///< the extension, factor or texture
};

PbrField pbr_field(std::string_view label) {
  if (label == "alpha_mode") return {PbrField::ALPHA_MODE, 0};
  if (label == "double_sided") return {PbrField::DOUBLE_SIDED, 0};
  for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
    if (label == P::extension_name(static_cast<P::Extension>(e))) return {PbrField::EXTENSION, e};
  for (const P::Factor* f = P::factors(); *f != P::FACTOR_COUNT; ++f)
    if (label == P::factor_info(*f).name) return {PbrField::FACTOR, *f};
  for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t)
    if (label == P::texture_info(t).name) return {PbrField::TEXTURE, t};
  // Anything unmatched counts as the name, so a new sort of field needs its own test above, or its
  // changes would be shown as two names.
  return {PbrField::NAME, 0};
}

const char* alpha_mode_name(P::alpha_mode_type mode) {
  return mode == P::MASK ? "MASK" : mode == P::BLEND ? "BLEND" : "OPAQUE";
}

/// A physically based field's value as the text output shows it.
std::string pbr_text(const P& m, std::string_view label) {
  const PbrField field = pbr_field(label);
  switch (field.kind) {
    case PbrField::NAME:
      return "'" + escaped(m.get_name().view()) + "'";
    case PbrField::ALPHA_MODE:
      return alpha_mode_name(m.get_alpha_mode());
    case PbrField::DOUBLE_SIDED:
      return m.is_double_sided() ? "on" : "off";
    case PbrField::EXTENSION:
      return m.has_extension(static_cast<P::Extension>(field.index)) ? "on" : "off";
    case PbrField::FACTOR: {
      const int components = P::factor_info(field.index).components;
      // A factor of several components starts with its hex form, so a blank goes before every
      // number; a single value stands alone, as in 0.5, without a leading blank.
      std::string text = components > 1 ? hex_of(m, field.index) : "";
      for (int k = 0; k < components; ++k)
        text.append(k > 0 || components > 1 ? " " : "").append(shortest(m.get(field.index + k)));
      return text;
    }
    case PbrField::TEXTURE:
      break;
  }
  const OvGcTextureRef& t = m.texture(static_cast<P::Texture>(field.index));
  std::string text = "'" + escaped(t.uri) + "' texCoord " + std::to_string(t.tex_coord);
  text.append(" scale ").append(shortest(t.scale));
  text.append(" wrap ")
      .append(std::to_string(t.wrap_s))
      .append(" ")
      .append(std::to_string(t.wrap_t));
  // Text leaves the transform out when there is none; the JSON form writes its numbers regardless
  // and says in `transform` whether there is one.
  if (t.has_transform) {
    text.append(" offset ").append(shortest(t.offset[0])).append(" ").append(shortest(t.offset[1]));
    text.append(" rotation ").append(shortest(t.rotation));
    text.append(" transform scale ").append(shortest(t.transform_scale[0]));
    text.append(" ").append(shortest(t.transform_scale[1]));
  }
  return text;
}

/// A physically based field's value in JSON.
void pbr_json(Json& json, const P& m, std::string_view label) {
  const PbrField field = pbr_field(label);
  switch (field.kind) {
    case PbrField::NAME:
      json.text(m.get_name().view());
      return;
    case PbrField::ALPHA_MODE:
      json.text(alpha_mode_name(m.get_alpha_mode()));
      return;
    case PbrField::DOUBLE_SIDED:
      json.boolean(m.is_double_sided());
      return;
    case PbrField::EXTENSION:
      json.boolean(m.has_extension(static_cast<P::Extension>(field.index)));
      return;
    case PbrField::FACTOR: {
      const int components = P::factor_info(field.index).components;
      if (components == 1) {
        json.number(m.get(field.index));
        return;
      }
      json.object().key("hex").text(hex_of(m, field.index)).key("rgba").row();
      // The row has four numbers even for fewer components: 0.2, 0.4 and 0.6 give 0.2, 0.4, 0.6,
      // 1.
      for (int k = 0; k < 4; ++k) json.number(k < components ? m.get(field.index + k) : 1.0);
      json.end().end();
      return;
    }
    case PbrField::TEXTURE:
      break;
  }
  const OvGcTextureRef& t = m.texture(static_cast<P::Texture>(field.index));
  json.object().key("uri").text(t.uri).key("tex_coord").integer(t.tex_coord);
  json.key("scale").number(t.scale).key("wrap").row().integer(t.wrap_s).integer(t.wrap_t).end();
  json.key("transform").boolean(t.has_transform);
  json.key("offset").row().number(t.offset[0]).number(t.offset[1]).end();
  json.key("rotation").number(t.rotation);
  json.key("transform_scale").row().number(t.transform_scale[0]).number(t.transform_scale[1]).end();
  json.end();
}

/// Two materials as they are compared: both classic, or both physically based (a classic
/// one through the rule).
struct Compared {
  const OvGcAnyMaterial& a;
  const OvGcAnyMaterial& b;
  // Either both are set or neither is, which is why text and json test `a_pbr` alone.
  std::optional<P> a_pbr, b_pbr;

  Compared(const OvGcAnyMaterial& x, const OvGcAnyMaterial& y) : a(x), b(y) {
    // One physically based side is enough to convert both; two classic materials stay as they are
    // and keep the classic fields.
    if (!x.pbr() && !y.pbr()) return;
    a_pbr.emplace(x.as_pbr(models().rule));
    b_pbr.emplace(y.as_pbr(models().rule));
  }
  const OvGcMaterial& first() const { return a_pbr ? *a_pbr : a.get(); }
  const OvGcMaterial& second() const { return b_pbr ? *b_pbr : b.get(); }

  /// The labels of the fields in which they differ.
  std::vector<const char*> changes(double tolerance) const {
    std::vector<const char*> labels;
    // Only the pointers are stored, so the labels must outlive the callback.
    OvGc_material_differences(first(), second(), tolerance,
                              [&](const char* label) { labels.push_back(label); });
    return labels;
  }

  /// "A -> B" for the field `label`.
  std::string text(const char* label) const {
    if (a_pbr) return pbr_text(*a_pbr, label) + " -> " + pbr_text(*b_pbr, label);
    std::string text;
    // Without `a_pbr` neither side is physically based, so both are read through classic().
    with_field(label, [&](const auto& field) {
      text = value_text(field, *a.classic()) + " -> " + value_text(field, *b.classic());
    });
    return text;
  }

  /// {"field": label, "a": A, "b": B}.
  void json(Json& j, const char* label) const {
    j.object().key("field").text(label);
    if (a_pbr) {
      pbr_json(j.key("a"), *a_pbr, label);
      pbr_json(j.key("b"), *b_pbr, label);
    } else {
      with_field(label, [&](const auto& field) {
        value_json(j.key("a"), field, *a.classic());
        value_json(j.key("b"), field, *b.classic());
      });
    }
    j.end();
  }
};

std::string place(const char* side, long index) {
  return index < 0 ? std::string() : std::string(side) + " " + std::to_string(index);
}

}  // namespace

Outcome diff(const std::vector<OvGcAnyMaterial>& a, const std::vector<OvGcAnyMaterial>& b,
             const std::string& a_name, const std::string& b_name, double tolerance, bool json) {
  const std::vector<Pair> pairs = pair_up(a, b);
  bool differ = false;
  std::optional<Json> document;
  if (json) {
    document.emplace(std::cout);
    document->object().key("a").text(a_name).key("b").text(b_name);
    document->key("tolerance").number(tolerance).key("materials").array();
  }
  for (const Pair& p : pairs) {
    const OvGcAnyMaterial& one = p.a >= 0 ? a[std::size_t(p.a)] : b[std::size_t(p.b)];
    std::optional<Compared> compared;
    if (p.a >= 0 && p.b >= 0) compared.emplace(a[std::size_t(p.a)], b[std::size_t(p.b)]);
    const std::vector<const char*> labels =
        compared ? compared->changes(tolerance) : std::vector<const char*>();
    // An empty status means a pair without differences, which is skipped and leaves `differ`
    // alone.
    const char* status = p.a < 0 ? "added" : p.b < 0 ? "removed" : labels.empty() ? "" : "changed";
    if (!*status) continue;
    differ = true;
    const std::string_view name = one.get().get_name().view();
    if (json) {
      Json& j = *document;
      j.object().key("status").text(status).key("name").text(name);
      p.a >= 0 ? j.key("a").integer(p.a) : j.key("a").null();
      p.b >= 0 ? j.key("b").integer(p.b) : j.key("b").null();
      // One-sided entries are tested first, since `by_position` can be set on a material of `a`
      // that found no partner.
      j.key("paired").text(p.a < 0 || p.b < 0 ? "none" : p.by_position ? "position" : "name");
      j.key("fields").array();
      // `labels` is empty whenever `compared` is, so the loop does not run for added or removed
      // materials.
      for (const char* label : labels) compared->json(j, label);
      j.end().end();
      continue;
    }
    // A changed pair reads like changed 'Red' (a.mtl 0, b.mtl 2); place yields nothing for a
    // missing side, so a removed one reads removed 'Red' (a.mtl 0).
    std::string text = std::string(status) + " '" + escaped(name) + "' (";
    text.append(place(a_name.c_str(), p.a));
    text.append(p.a >= 0 && p.b >= 0 ? ", " : "").append(place(b_name.c_str(), p.b)).append(")");
    if (p.a >= 0 && p.b >= 0 && p.by_position) text.append(", paired by position");
    for (const char* label : labels)
      text.append("\n  ").append(label).append(": ").append(compared->text(label));
    // Text is tested after each reported material, so a failed write stops the run at once; JSON
    // is tested when the document is complete.
    if (!write_line(text)) return output_failure();
  }
  if (json) {
    // The first end closes the materials array; `equal` comes after it because the verdict is
    // known only after the last pair.
    document->end().key("equal").boolean(!differ).end();
    if (!std::cout) return output_failure();
  }
  return {differ ? UNEQUAL : DONE, {}};
}

}  // namespace tool
