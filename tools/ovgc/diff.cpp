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
  bool by_position = false;
};

/// The pairs, in `a`'s order, then the materials only in `b`, in its order.
std::vector<Pair> pair_up(const std::vector<OvGcRGBAMaterial>& a,
                          const std::vector<OvGcRGBAMaterial>& b) {
  std::map<std::string_view, std::vector<long>> in_a, in_b;
  for (std::size_t i = 0; i < a.size(); ++i) in_a[a[i].get_name().view()].push_back(long(i));
  for (std::size_t i = 0; i < b.size(); ++i) in_b[b[i].get_name().view()].push_back(long(i));
  std::vector<Pair> pairs;
  std::vector<bool> paired_b(b.size());
  std::map<std::string_view, std::size_t> seen;  // occurrences in `a` so far, by name
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string_view name = a[i].get_name().view();
    const std::vector<long>& same = in_b[name];
    const std::size_t k = seen[name]++;
    Pair pair{long(i), k < same.size() ? same[k] : -1,
              name.empty() || same.size() > 1 || in_a[name].size() > 1};
    if (pair.b >= 0) paired_b[static_cast<std::size_t>(pair.b)] = true;
    pairs.push_back(pair);
  }
  for (std::size_t i = 0; i < b.size(); ++i)
    if (!paired_b[i]) pairs.push_back({-1, long(i), false});
  return pairs;
}

/// Calls `f(field)` for the row of the field table labelled `label`.
template <class F>
void with_field(const char* label, F f) {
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

/// The labels of the fields in which `a` and `b` differ.
std::vector<const char*> changes(const OvGcRGBAMaterial& a, const OvGcRGBAMaterial& b,
                                 double tolerance) {
  std::vector<const char*> labels;
  OvGc_material_differences(a, b, tolerance, [&](const char* label) { labels.push_back(label); });
  return labels;
}

std::string place(const char* side, long index) {
  return index < 0 ? std::string() : std::string(side) + " " + std::to_string(index);
}

}  // namespace

Outcome diff(const std::vector<OvGcRGBAMaterial>& a, const std::vector<OvGcRGBAMaterial>& b,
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
    const OvGcRGBAMaterial& one = p.a >= 0 ? a[std::size_t(p.a)] : b[std::size_t(p.b)];
    const std::vector<const char*> labels = p.a >= 0 && p.b >= 0
                                                ? changes(one, b[std::size_t(p.b)], tolerance)
                                                : std::vector<const char*>();
    const char* status = p.a < 0 ? "added" : p.b < 0 ? "removed" : labels.empty() ? "" : "changed";
    if (!*status) continue;
    differ = true;
    if (json) {
      Json& j = *document;
      j.object().key("status").text(status).key("name").text(one.get_name().view());
      p.a >= 0 ? j.key("a").integer(p.a) : j.key("a").null();
      p.b >= 0 ? j.key("b").integer(p.b) : j.key("b").null();
      j.key("paired").text(p.a < 0 || p.b < 0 ? "none" : p.by_position ? "position" : "name");
      j.key("fields").array();
      for (const char* label : labels)
        with_field(label, [&](const auto& field) {
          j.object().key("field").text(label);
          value_json(j.key("a"), field, a[std::size_t(p.a)]);
          value_json(j.key("b"), field, b[std::size_t(p.b)]);
          j.end();
        });
      j.end().end();
      continue;
    }
    std::string text = std::string(status) + " '" + escaped(one.get_name().view()) + "' (";
    text.append(place(a_name.c_str(), p.a));
    text.append(p.a >= 0 && p.b >= 0 ? ", " : "").append(place(b_name.c_str(), p.b)).append(")");
    if (p.a >= 0 && p.b >= 0 && p.by_position) text.append(", paired by position");
    for (const char* label : labels)
      with_field(label, [&](const auto& field) {
        text.append("\n  ").append(label).append(": ").append(
            value_text(field, a[std::size_t(p.a)]));
        text.append(" -> ").append(value_text(field, b[std::size_t(p.b)]));
      });
    if (!write_line(text)) return output_failure();
  }
  if (json) {
    document->end().key("equal").boolean(!differ).end();
    if (!std::cout) return output_failure();
  }
  return {differ ? UNEQUAL : DONE, {}};
}

}  // namespace tool
