// Materials: the classic material and the physically based one, with a property for every
// field, generated from the library's tables of fields, factors and textures, their
// differences, conversions by the named rules, and JSON.

#include <pybind11/stl.h>

#include <ovgcmaterialdiff.h>
#include <ovgcpbrmaterial.h>
#include <ovgcrgbamaterial_i.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "materials.h"
#include "module.h"
#include "ovgcmaterialfields.h"

namespace ovgc::python {

namespace {

using M = OvGcMaterial;
using R = OvGcRGBAMaterial;
using P = OvGcPBRMaterial;

/// The Python name of each field of the material's table, in its order: the member's name.
constexpr const char* kClassicNames[] = {"name",
                                         "emitting_light",
                                         "shininess",
                                         "transparency",
                                         "texture_enabled",
                                         "texture_filename",
                                         "texture_mode",
                                         "bumpmap_enabled",
                                         "bumpmap_filename",
                                         "bump_intensity",
                                         "bump_softness",
                                         "reflection",
                                         "reflectionmap_enabled",
                                         "reflectionmap_filename",
                                         "fresnel_reflection_enabled",
                                         "refraction",
                                         "backface",
                                         "casting_shadows",
                                         "receiving_shadows",
                                         "special_material_id",
                                         "diffuse_color",
                                         "specular_color",
                                         "ambient_color",
                                         "emissive_color"};
// A field added to the table without a name here stops the build. The check covers the count
// alone: the order of the names has to be kept in step with the table by hand, as classic_fields()
// pairs them by index.
static_assert(std::size(kClassicNames) == material::kCount, "a Python name for every field");

/// A number in JSON: a finite one as it is, the others as "inf", "-inf" and "nan", which
/// JSON has not as numbers.
py::object json_number(double v) {
  if (std::isfinite(v)) return py::float_(v);
  // NaN is the one value that differs from itself, so it is told apart first; what is left is an
  // infinity, and its sign decides.
  return py::str(v != v ? "nan" : v > 0 ? "inf" : "-inf");
}

// The inverse of json_number(): the three spellings it writes are read back, and any other text,
// even '1.5', is a ValueError. What is not a text goes through pybind11's conversion, whose
// cast_error assign() turns into a TypeError.
double number_of(const py::handle& h) {
  if (PyUnicode_Check(h.ptr())) {
    const std::string s = h.cast<std::string>();
    if (s == "inf") return std::numeric_limits<double>::infinity();
    if (s == "-inf") return -std::numeric_limits<double>::infinity();
    if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
    throw py::value_error("'" + s + "' is not a number");
  }
  return h.cast<double>();
}

// `v` must hold at least `n` numbers. Each goes through json_number(), so an infinite component
// becomes a text inside the list.
py::list json_numbers(const double* v, int n) {
  py::list out;
  for (int i = 0; i < n; ++i) out.append(json_number(v[i]));
  return out;
}

/// One field as Python sees it: its getter for a property, its value in JSON, and one
/// setter that takes either.
struct PyField {
  // The property's name, the keyword of the constructor and the key in JSON. field_named() finds a
  // field by this or by its label.
  std::string name;
  std::string label;  // the dump's, which the difference list gives
  // What the property returns. It may be an object tied to the material, as the classic colours
  // are, so it is not fit for JSON in general.
  std::function<py::object(const py::object& self)> get;
  // Must give just what json.dumps can write, with non-finite numbers already turned into texts.
  // It must not be left empty, since to_json() calls it for each field.
  std::function<py::object(const py::object& self)> plain;
  // Takes what `get` returns as well as what `plain` returns, which is what lets from_json() and
  // the properties share one setter.
  std::function<void(py::object& self, const py::handle& value)> set;
  std::string doc;
};

/// A colour given as a colour of any model, four numbers (RGBA) or {"rgba": [...], "name"}.
OvGcRGBAColor rgba_of(const py::handle& value) {
  // The colour test comes first, so a colour object is converted by the assignment to RGBA and is
  // not tried as a dict or a sequence.
  if (py::isinstance<OvGcColor>(value)) {
    OvGcRGBAColor out;
    out = value.cast<const OvGcColor&>();
    return out;
  }
  if (py::isinstance<py::dict>(value)) {
    const py::dict d = py::reinterpret_borrow<py::dict>(value);
    // A dict without 'rgba' raises KeyError here. The name is optional, and without it the colour
    // keeps the one it was constructed with.
    const py::sequence c = d["rgba"];
    OvGcRGBAColor out;
    out.set_rgba(number_of(c[0]), number_of(c[1]), number_of(c[2]), number_of(c[3]));
    if (d.contains("name")) out.set_name(OvString(bytes(d["name"])));
    return out;
  }
  // reinterpret_borrow makes no check of its own: a value without a length is refused by py::len
  // with a TypeError, and a wrong count by the test after it.
  const py::sequence c = py::reinterpret_borrow<py::sequence>(value);
  if (py::len(c) != 4) throw py::value_error("a colour of four numbers, red, green, blue, alpha");
  return OvGcRGBAColor(number_of(c[0]), number_of(c[1]), number_of(c[2]), number_of(c[3]), "");
}

// The dict form that rgba_of() reads back, with the numbers in the order red, green, blue, alpha
// and the name kept beside them, because the name is stored with the colour.
py::dict plain_color(const OvGcRGBAColor& c) {
  py::dict d;
  const double v[4] = {c.r(), c.g(), c.b(), c.a()};
  d["rgba"] = json_numbers(v, 4);
  d["name"] = text(c.get_name());
  return d;
}

// The type of the field picks the branch at compile time: text, number, texture mode, and last the
// flags and whole numbers. The accessors are member pointers called on the classic material, so
// `self` must be one; any other object makes the cast throw.
template <class T>
void add_classic(std::vector<PyField>& out, const material::Field<T>& f, const char* name) {
  PyField p{name, f.label, nullptr, nullptr, nullptr, ""};
  // The member pointers are copied so that the lambdas capture them by value and do not depend on
  // the table entry `f`.
  const auto get = f.get;
  const auto set = f.set;
  if constexpr (std::is_same_v<T, OvString>) {
    p.get = [get](const py::object& self) -> py::object {
      return text((self.cast<const R&>().*get)());
    };
    // A text is the same in JSON as in Python, so one function serves both.
    p.plain = p.get;
    p.set = [set](py::object& self, const py::handle& v) {
      (self.cast<R&>().*set)(OvString(bytes(v)));
    };
    p.doc = "A text; a file name does not switch its map on.";
  } else if constexpr (std::is_same_v<T, double>) {
    p.get = [get](const py::object& self) -> py::object {
      return py::float_((self.cast<const R&>().*get)());
    };
    // JSON needs its own getter here: the property gives an infinity as a float, which json.dumps
    // would refuse under allow_nan=False.
    p.plain = [get](const py::object& self) { return json_number((self.cast<const R&>().*get)()); };
    p.set = [set](py::object& self, const py::handle& v) { (self.cast<R&>().*set)(number_of(v)); };
    p.doc = "A number, clamped into the range of the class constants; a NaN is kept.";
  } else if constexpr (std::is_same_v<T, M::texture_mode_type>) {
    p.get = [get](const py::object& self) { return py::cast((self.cast<const R&>().*get)()); };
    // The mode goes into JSON as its number, because a TextureMode object is not something
    // json.dumps can write.
    p.plain = [get](const py::object& self) -> py::object {
      return py::int_(static_cast<int>((self.cast<const R&>().*get)()));
    };
    // Casting to int takes both the number found in JSON and a TextureMode, which pybind11's
    // enumerations convert through __index__.
    p.set = [set](py::object& self, const py::handle& v) {
      (self.cast<R&>().*set)(static_cast<M::texture_mode_type>(v.cast<int>()));
    };
    p.doc = "Stored, copied and compared, never interpreted.";
  } else {
    // Flags and whole numbers are JSON values already, so `plain` is the same getter. A value of
    // the wrong type fails in the cast to the field's own type.
    p.get = [get](const py::object& self) { return py::cast((self.cast<const R&>().*get)()); };
    p.plain = p.get;
    p.set = [set](py::object& self, const py::handle& v) { (self.cast<R&>().*set)(v.cast<T>()); };
    p.doc = std::is_same_v<T, bool> ? "A flag, independent of any file name."
                                    : "At least 1: 0 becomes 1.";
  }
  out.push_back(std::move(p));
}

// The getter and the JSON form differ in kind: the first hands out the colour inside the material,
// so a change made through it changes the material, while the second builds an independent dict.
void add_classic_color(std::vector<PyField>& out, const material::ColorField& f, const char* name) {
  const auto get = f.get_rgba;
  const auto set = f.set;
  out.push_back(
      PyField{name, f.label,
              [get](const py::object& self) {
                // The stored colour itself, which keeps the material alive.
                return py::cast(&(self.cast<const R&>().*get)(),
                                py::return_value_policy::reference_internal, self);
              },
              [get](const py::object& self) -> py::object {
                return plain_color((self.cast<const R&>().*get)());
              },
              [set](py::object& self, const py::handle& v) { (self.cast<R&>().*set)(rgba_of(v)); },
              "The stored RGBAColor itself; set from a colour of any model, which is converted, "
              "four numbers, or a dict of 'rgba' and 'name'."});
}

// Built on the first call and kept until the program ends. The properties made by add_fields() and
// the pointers from field_named() lead into this vector, so it must not be changed or rebuilt once
// it is returned.
const std::vector<PyField>& classic_fields() {
  static const std::vector<PyField> fields = [] {
    std::vector<PyField> out;
    material::for_each([&](const auto& f, auto index) {
      using Fd = std::decay_t<decltype(f)>;
      // for_each passes the index as a type, so the name is looked up with a compile-time
      // constant. Entry 0 of the table gets 'name', entry 1 'emitting_light', and so on.
      const char* name = kClassicNames[decltype(index)::value];
      if constexpr (std::is_same_v<Fd, material::ColorField>)
        add_classic_color(out, f, name);
      else
        add_classic(out, f, name);
    });
    return out;
  }();
  return fields;
}

/// A texture given as a TextureRef, a dict of its fields, a URI, or None for none.
OvGcTextureRef texture_of(const py::handle& value);

// The keys are the ones texture_of() accepts, and all are written, defaults included. A key added
// here must be added there too, or from_json() would refuse what to_json() wrote.
py::dict plain_texture(const OvGcTextureRef& t) {
  py::dict d;
  d["uri"] = text(t.uri);
  d["mime_type"] = text(t.mime_type);
  d["tex_coord"] = t.tex_coord;
  d["scale"] = json_number(t.scale);
  d["mag_filter"] = t.mag_filter;
  d["min_filter"] = t.min_filter;
  d["wrap_s"] = t.wrap_s;
  d["wrap_t"] = t.wrap_t;
  d["has_transform"] = t.has_transform;
  d["offset"] = json_numbers(t.offset, 2);
  d["rotation"] = json_number(t.rotation);
  d["transform_scale"] = json_numbers(t.transform_scale, 2);
  d["transform_tex_coord"] = t.transform_tex_coord;
  return d;
}

OvGcTextureRef texture_of(const py::handle& value) {
  // The forms are told apart from the most specific on: None gives a default reference, a
  // TextureRef is copied, a text becomes the URI with defaults for the rest. Anything else must be
  // a dict, or the cast throws and assign() reports a TypeError.
  if (value.is_none()) return {};
  if (py::isinstance<OvGcTextureRef>(value)) return value.cast<OvGcTextureRef>();
  if (PyUnicode_Check(value.ptr())) {
    OvGcTextureRef t;
    t.uri = bytes(value);
    return t;
  }
  const py::dict d = value.cast<py::dict>();
  OvGcTextureRef t;
  for (const auto& item : d) {
    // Keys that are absent leave the defaults of `t` in place. A misspelt key is not passed over
    // but ends in the ValueError below.
    const std::string key = item.first.cast<std::string>();
    const py::handle v = item.second;
    if (key == "uri")
      t.uri = bytes(v);
    else if (key == "mime_type")
      t.mime_type = bytes(v);
    else if (key == "tex_coord")
      t.tex_coord = v.cast<int>();
    else if (key == "scale")
      t.scale = number_of(v);
    else if (key == "mag_filter")
      t.mag_filter = v.cast<int>();
    else if (key == "min_filter")
      t.min_filter = v.cast<int>();
    else if (key == "wrap_s")
      t.wrap_s = v.cast<int>();
    else if (key == "wrap_t")
      t.wrap_t = v.cast<int>();
    else if (key == "has_transform")
      t.has_transform = v.cast<bool>();
    else if (key == "rotation")
      t.rotation = number_of(v);
    else if (key == "transform_tex_coord")
      t.transform_tex_coord = v.cast<int>();
    else if (key == "offset" || key == "transform_scale") {
      // Both pairs share this code: {'offset': [0.5, 0.25]} puts 0.5 into offset[0] and 0.25 into
      // offset[1], and 'transform_scale' does the same to its own array. A sequence of fewer than
      // two raises IndexError.
      double* pair = key == "offset" ? t.offset : t.transform_scale;
      const py::sequence s = py::reinterpret_borrow<py::sequence>(v);
      pair[0] = number_of(s[0]);
      pair[1] = number_of(s[1]);
    } else {
      throw py::value_error("a texture has no field '" + key + "'");
    }
  }
  return t;
}

// The comparison is of whole names, case included. The position found is the extension's number,
// which the 'extensions' setter uses as a bit position.
P::Extension extension_named(const std::string& name) {
  for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
    if (name == P::extension_name(static_cast<P::Extension>(e)))
      return static_cast<P::Extension>(e);
  throw py::value_error("'" + name + "' is not a material extension of the library");
}

// The mode is used as an index, so OPAQUE, MASK and BLEND must stay 0, 1 and 2. The range test
// keeps another value from reading past the array; such a value is written as OPAQUE.
py::object alpha_mode_json(P::alpha_mode_type mode) {
  static const char* const kNames[] = {"OPAQUE", "MASK", "BLEND"};
  return py::str(mode >= 0 && mode <= 2 ? kNames[mode] : "OPAQUE");
}

// The order in which fields are added is the order of the keys in to_json(): name, alpha mode,
// sidedness, extensions, then factors and textures. from_json() sets them in the order of the
// text, so the extensions of a written material are set before its factors. Like the classic list,
// it is built once and must stay unchanged.
const std::vector<PyField>& pbr_fields() {
  static const std::vector<PyField> fields = [] {
    std::vector<PyField> out;
    out.push_back(PyField{
        "name", "name",
        [](const py::object& self) -> py::object { return text(self.cast<const P&>().get_name()); },
        nullptr,
        [](py::object& self, const py::handle& v) { self.cast<P&>().set_name(OvString(bytes(v))); },
        "The name, part of the material's value."});
    // The null given above is filled in here, since the JSON value equals the property's. Left
    // null, to_json() would call an empty std::function, which throws.
    out.back().plain = out.back().get;
    out.push_back(PyField{
        "alpha_mode", "alpha_mode",
        [](const py::object& self) { return py::cast(self.cast<const P&>().get_alpha_mode()); },
        [](const py::object& self) {
          // JSON gets the name rather than the AlphaMode object, which json.dumps cannot write.
          // The setter below reads that name back.
          return alpha_mode_json(self.cast<const P&>().get_alpha_mode());
        },
        [](py::object& self, const py::handle& v) {
          P& p = self.cast<P&>();
          // A text is checked against all three names before anything is set, so a wrong one
          // leaves the mode as it was. Without that check the chain of conditions would take an
          // unknown name for BLEND.
          if (PyUnicode_Check(v.ptr())) {
            const std::string s = v.cast<std::string>();
            if (s != "OPAQUE" && s != "MASK" && s != "BLEND")
              throw py::value_error("'" + s + "' is not an alpha mode (OPAQUE, MASK or BLEND)");
            p.set_alpha_mode(s == "OPAQUE" ? P::OPAQUE : s == "MASK" ? P::MASK : P::BLEND);
          } else {
            p.set_alpha_mode(v.cast<P::alpha_mode_type>());
          }
        },
        "glTF's alphaMode: AlphaMode.OPAQUE, MASK or BLEND (or its name)."});
    out.push_back(PyField{"double_sided", "double_sided",
                          [](const py::object& self) -> py::object {
                            return py::bool_(self.cast<const P&>().is_double_sided());
                          },
                          nullptr,
                          [](py::object& self, const py::handle& v) {
                            self.cast<P&>().set_double_sided(v.cast<bool>());
                          },
                          "glTF's doubleSided."});
    out.back().plain = out.back().get;
    out.push_back(PyField{
        "extensions", "extensions",
        [](const py::object& self) -> py::object {
          py::list names;
          const P& p = self.cast<const P&>();
          // Walking by number gives the library's order whatever order the names were set in, so
          // equal sets of extensions give equal lists.
          for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
            if (p.has_extension(static_cast<P::Extension>(e)))
              names.append(P::extension_name(static_cast<P::Extension>(e)));
          return std::move(names);
        },
        nullptr,
        [](py::object& self, const py::handle& v) {
          P& p = self.cast<P&>();
          // The names are gathered into a mask first, so an unknown one raises before any flag is
          // changed. Extensions that are not named are switched off: names numbered 0 and 3 give 1
          // | 8 = 9, where bit 3 reads 1 and bit 1 reads 0. One bit each means that the extensions
          // may number at most 32.
          std::uint32_t on = 0;
          for (const py::handle name : v) on |= 1u << extension_named(name.cast<std::string>());
          for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
            p.set_extension(static_cast<P::Extension>(e), (on >> e) & 1u);
        },
        "The glTF names of the extensions that are on, in the library's order; set from any "
        "iterable of names. An extension is written with its fields where it is on."});
    out.back().plain = out.back().get;
    // The list ends with FACTOR_COUNT as its marker. An entry stands for a whole property and is
    // the number of its first component; the others follow it directly, so a colour of three uses
    // first, first + 1 and first + 2.
    for (const P::Factor* f = P::factors(); *f != P::FACTOR_COUNT; ++f) {
      const P::Factor first = *f;
      const P::FactorInfo& info = P::factor_info(first);
      const int n = info.components;
      std::string doc = "glTF's " + std::string(info.gltf);
      // A negative number marks a factor that belongs to no extension. It must be tested before it
      // is used to look up a name.
      if (info.extension >= 0)
        doc +=
            " (" + std::string(P::extension_name(static_cast<P::Extension>(info.extension))) + ")";
      doc += n == 1 ? ": a number" : ": " + std::to_string(n) + " numbers";
      doc += ", clamped into its range; colours are linear.";
      // The lambdas capture the first number and the count by value, since the loop variables are
      // gone by the time a property is used.
      out.push_back(PyField{info.name, info.name,
                            [first, n](const py::object& self) -> py::object {
                              const P& p = self.cast<const P&>();
                              if (n == 1) return py::float_(p.get(first));
                              // Several components come as a tuple, which cannot be changed in
                              // place: setting one component means assigning the whole property.
                              py::tuple t(n);
                              for (int k = 0; k < n; ++k)
                                t[k] = py::float_(p.get(first + static_cast<std::uint32_t>(k)));
                              return std::move(t);
                            },
                            [first, n](const py::object& self) -> py::object {
                              const P& p = self.cast<const P&>();
                              if (n == 1) return json_number(p.get(first));
                              // Room for four components, of which the first n are filled and
                              // read. A factor with more would need a larger array here.
                              double v[4];
                              for (int k = 0; k < n; ++k)
                                v[k] = p.get(first + static_cast<std::uint32_t>(k));
                              return json_numbers(v, n);
                            },
                            [first, n](py::object& self, const py::handle& v) {
                              P& p = self.cast<P&>();
                              if (n == 1) return p.set(first, number_of(v));
                              const py::sequence s = py::reinterpret_borrow<py::sequence>(v);
                              // The length is compared before any component is set, so a sequence
                              // of the wrong length leaves the factor untouched.
                              if (static_cast<int>(py::len(s)) != n)
                                throw py::value_error("expected " + std::to_string(n) + " numbers");
                              for (int k = 0; k < n; ++k)
                                p.set(first + static_cast<std::uint32_t>(k), number_of(s[k]));
                            },
                            doc});
    }
    // `which` is the position in the texture table and is captured by value. Every texture gets
    // the same three functions, which differ in that number alone.
    for (std::uint32_t t = 0; t < P::TEXTURE_COUNT; ++t) {
      const auto which = static_cast<P::Texture>(t);
      const P::TextureInfo& info = P::texture_info(t);
      std::string doc = info.gltf ? "glTF's " + std::string(info.gltf) : "the material file's map";
      doc += info.srgb ? " (sRGB texels)" : " (linear texels)";
      doc += ": a TextureRef, or None for none.";
      out.push_back(PyField{info.name, info.name,
                            [which](const py::object& self) -> py::object {
                              // An empty reference shows as None, so callers can test for it.
                              // Otherwise py::cast copies the reference: changing the TextureRef
                              // that comes back does not change the material until it is assigned
                              // again. The classic colours behave the other way.
                              const OvGcTextureRef& ref = self.cast<const P&>().texture(which);
                              return ref.empty() ? py::none() : py::cast(ref);
                            },
                            [which](const py::object& self) -> py::object {
                              const OvGcTextureRef& ref = self.cast<const P&>().texture(which);
                              // The two branches have different types, none and dict, so both are
                              // wrapped as objects to give the conditional one type.
                              return ref.empty() ? py::object(py::none())
                                                 : py::object(plain_texture(ref));
                            },
                            [which](py::object& self, const py::handle& v) {
                              self.cast<P&>().set_texture(which, texture_of(v));
                            },
                            doc});
    }
    return out;
  }();
  return fields;
}

// Constructors and JSON look fields up by property name, diff by label, and this serves both. It
// is a plain scan in which the first match wins. Null means no such field, which the callers turn
// into an error or another lookup.
const PyField* field_named(const std::vector<PyField>& fields, const std::string& name) {
  for (const PyField& f : fields)
    if (f.name == name || f.label == name) return &f;
  return nullptr;
}

/// Sets a field; TypeError naming it for a value of the wrong type.
void assign(const PyField& f, py::object& self, const py::handle& value) {
  // pybind11 would surface a cast_error as RuntimeError, which says nothing of the field. Other
  // exceptions pass unchanged, such as the ValueError of number_of() or texture_of().
  try {
    f.set(self, value);
  } catch (const py::cast_error&) {
    throw py::type_error(f.name + " cannot be set from a " +
                         std::string(py::str(value.get_type().attr("__name__"))));
  }
}

/// Sets the fields that `values` names; TypeError for a name that is not a field.
void set_fields(const std::vector<PyField>& fields, py::object& self, const py::dict& values,
                const char* cls) {
  for (const auto& item : values) {
    const std::string key = item.first.cast<std::string>();
    // to_json() writes this key beside the fields, and from_json() has compared it before calling
    // here. It is not a field, so without the skip each written material would be refused.
    if (key == "model") continue;
    const PyField* f = field_named(fields, key);
    if (!f) throw py::type_error(std::string(cls) + " has no field '" + key + "'");
    // The fields are set one after another in the order of the dict. The callers work on a fresh
    // material that they drop if this throws, so a half-filled one does not reach Python.
    assign(*f, self, item.second);
  }
}

template <class Cls>
void add_fields(Cls& cls, const std::vector<PyField>& fields) {
  for (const PyField& f : fields) {
    // BaseMaterial defines 'name' for both classes, so a second property here would merely hide
    // it. The field stays in the list because JSON and the constructors need it.
    if (f.name == "name") continue;  // BaseMaterial's
    const auto get = f.get;
    cls.def_property(
        f.name.c_str(), py::cpp_function([get](const py::object& self) { return get(self); }),
        py::cpp_function([&f](py::object& self, const py::handle& v) { assign(f, self, v); },
                         guarded()),
        f.doc.c_str());
  }
}

// The dict keeps insertion order, so 'model' comes first and the fields follow in the order of the
// list. With allow_nan=False a non-finite number that a `plain` let through raises ValueError
// instead of producing text that is not JSON.
std::string to_json(const std::vector<PyField>& fields, const py::object& self, const char* model,
                    const py::object& indent) {
  py::dict d;
  d["model"] = model;
  for (const PyField& f : fields) d[f.name.c_str()] = f.plain(self);
  return py::module_::import("json")
      .attr("dumps")(d, py::arg("indent") = indent, py::arg("allow_nan") = false)
      .cast<std::string>();
}

template <class T>
py::object from_json(const std::vector<PyField>& fields, const std::string& json, const char* model,
                     const char* cls) {
  const py::object parsed = py::module_::import("json").attr("loads")(json);
  if (!py::isinstance<py::dict>(parsed)) throw py::value_error("a material is a JSON object");
  const py::dict d = parsed;
  // The model is checked before any field, so the text of a PBRMaterial given to
  // Material.from_json fails with this message and not with one about an unknown field.
  if (!d.contains("model") || d["model"].cast<std::string>() != model)
    throw py::value_error(std::string("not a ") + cls + ": its \"model\" is not \"" + model + "\"");
  // The setters work on Python objects, so the new material is wrapped before it is filled. Fields
  // that the text does not mention keep the defaults of T.
  py::object self = py::cast(T());
  set_fields(fields, self, d, cls);
  return self;
}

// None is handed on as a null pointer, which asks for the default rule. The message below reads
// *name, so it relies on a lookup failing just for a name that was given.
const OvGcPBRRule* rule_named(const std::optional<std::string>& name) {
  const OvGcPBRRule* rule = OvGc_pbr_rule(name ? name->c_str() : nullptr);
  if (rule) return rule;
  std::string names;
  // The library's list of rules ends with a null pointer. The comma is put before each name but
  // the first, so two rules a and b give 'a, b'.
  for (const OvGcPBRRule* const* r = OvGc_pbr_rules(); *r; ++r)
    names += (names.empty() ? "" : ", ") + std::string((*r)->name);
  throw py::value_error("'" + *name + "' is not a conversion rule (expected " + names + ")");
}

/// A copy of a material the caller owns, of the same class.
py::object copied(const py::object& self) {
  // What is not physically based is taken to be classic, as BaseMaterial has these two subclasses
  // here. The temporary is moved into a new Python object, which shares no colour with the
  // original.
  if (py::isinstance<P>(self)) return py::cast(P(self.cast<const P&>()));
  return py::cast(R(self.cast<const R&>()));
}

/// A physically based material's classic view as it holds it, as a Material; any other
/// material as it is.
py::object classic_view(const py::object& material) {
  if (!py::isinstance<P>(material)) return material;
  // Assigning through the common base takes over the classic part, so no conversion rule is
  // involved. as_classic() is the way by a rule.
  R view;
  view = material.cast<const M&>();
  return py::cast(std::move(view));
}

// The one place that picks the list for a material; to_json() and diff() go through it so that
// they agree on which fields exist.
const std::vector<PyField>& fields_of(const py::object& self) {
  return py::isinstance<P>(self) ? pbr_fields() : classic_fields();
}

/// One field's value for the difference list: the property of that label, or an
/// extension's flag.
py::object field_value(const py::object& self, const char* label) {
  // The extensions form one property, but the comparison reports them one by one, so an
  // extension's label is not found among the fields. The loop then gives its flag. Such labels
  // belong to physically based materials, which the cast to P relies on. A label that is neither
  // gives None.
  if (const PyField* f = field_named(fields_of(self), label)) return f->get(self);
  for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
    if (std::string(label) == P::extension_name(static_cast<P::Extension>(e)))
      return py::bool_(self.cast<const P&>().has_extension(static_cast<P::Extension>(e)));
  return py::none();
}

// The constructor passes its keywords to texture_of() as a dict, so an unknown keyword is a
// ValueError and no keywords give the defaults. __hash__ is None because the object can be changed
// and is compared by value; it can be neither a key of a dict nor a member of a set.
void bind_texture_ref(py::module_& m) {
  py::class_<OvGcTextureRef>(
      m, "TextureRef",
      "A texture of a physically based material as glTF refers to it: the image's URI (or "
      "'FILE#N' for an image the file holds), its texture coordinate set, the sampler and "
      "KHR_texture_transform.")
      .def(py::init([](const py::kwargs& fields) { return texture_of(fields); }),
           "Any of the fields by name; the others take glTF's defaults.")
      .def_property(
          "uri", [](const OvGcTextureRef& t) { return text(t.uri); },
          [](OvGcTextureRef& t, const py::str& v) { t.uri = bytes(v); },
          "The image: a URI relative to the file, or 'FILE#N' for an image the file holds; empty "
          "for none.")
      .def_property(
          "mime_type", [](const OvGcTextureRef& t) { return text(t.mime_type); },
          [](OvGcTextureRef& t, const py::str& v) { t.mime_type = bytes(v); },
          "The image's media type where the file gives one, else empty.")
      .def_readwrite("tex_coord", &OvGcTextureRef::tex_coord, "The texture coordinate set.")
      .def_readwrite("scale", &OvGcTextureRef::scale,
                     "The normal textures' scale, the occlusion texture's strength.")
      .def_readwrite("mag_filter", &OvGcTextureRef::mag_filter,
                     "The sampler's magnification filter, as glTF's code; 0 where none is set.")
      .def_readwrite("min_filter", &OvGcTextureRef::min_filter,
                     "The sampler's minification filter, as glTF's code; 0 where none is set.")
      .def_readwrite("wrap_s", &OvGcTextureRef::wrap_s,
                     "The sampler's wrapping in S, as glTF's code (10497, REPEAT, by default).")
      .def_readwrite("wrap_t", &OvGcTextureRef::wrap_t,
                     "The sampler's wrapping in T, as glTF's code (10497, REPEAT, by default).")
      .def_readwrite("has_transform", &OvGcTextureRef::has_transform,
                     "Whether KHR_texture_transform is given.")
      .def_property(
          "offset",
          [](const OvGcTextureRef& t) { return std::make_tuple(t.offset[0], t.offset[1]); },
          [](OvGcTextureRef& t, const std::array<double, 2>& v) {
            // pybind11's array conversion accepts a sequence of exactly two numbers, so both
            // elements exist here.
            t.offset[0] = v[0], t.offset[1] = v[1];
          },
          "KHR_texture_transform's offset.")
      .def_readwrite("rotation", &OvGcTextureRef::rotation, "Radians, counter-clockwise.")
      .def_property(
          "transform_scale",
          [](const OvGcTextureRef& t) {
            // The pair is a tuple made on each read. A single element cannot be set through it;
            // the whole pair has to be assigned.
            return std::make_tuple(t.transform_scale[0], t.transform_scale[1]);
          },
          [](OvGcTextureRef& t, const std::array<double, 2>& v) {
            t.transform_scale[0] = v[0], t.transform_scale[1] = v[1];
          },
          "KHR_texture_transform's scale.")
      .def_readwrite("transform_tex_coord", &OvGcTextureRef::transform_tex_coord,
                     "The transform's own texture coordinate set, or -1 for none.")
      .def(
          "__eq__", [](const OvGcTextureRef& a, const OvGcTextureRef& b) { return a == b; },
          py::is_operator())
      .def("__repr__",
           [](const OvGcTextureRef& t) {
             // Python's own repr adds the quotes and escapes, so a URI with a quote in it still
             // prints as a readable literal.
             return "TextureRef(uri=" + std::string(py::repr(text(t.uri))) + ")";
           })
      .attr("__hash__") = py::none();
}

}  // namespace

// The reference leads into the object that Python owns, so it is good while the caller holds that
// object. It is of the common base and suits both models; the cast after the test is the reason
// for the test.
const OvGcMaterial& material_of(const py::handle& material) {
  if (!py::isinstance<M>(material))
    throw py::type_error("expected a Material or a PBRMaterial, not " +
                         std::string(py::str(material.get_type().attr("__name__"))));
  return material.cast<const OvGcMaterial&>();
}

OvGcAnyMaterial any_of(const py::handle& material) {
  // Called for its TypeError alone. Once it returns, the object is one of the two models, so what
  // is not physically based can be cast to the classic class.
  material_of(material);
  if (py::isinstance<P>(material)) return OvGcAnyMaterial(material.cast<const P&>());
  return OvGcAnyMaterial(material.cast<const R&>());
}

// The order matters: pybind11 has to know BaseMaterial before a class that names it as its base,
// and add_fields() needs the class object it adds to.
void bind_materials(py::module_& m) {
  bind_texture_ref(m);
  py::enum_<M::texture_mode_type>(m, "TextureMode", "The classic material's texture mode.")
      .value("MODULATE", M::MODULATE)
      .value("DECAL", M::DECAL)
      .value("BLEND", M::BLEND)
      .value("REPLACE", M::REPLACE);
  py::enum_<P::alpha_mode_type>(m, "AlphaMode", "glTF's alphaMode.")
      .value("OPAQUE", P::OPAQUE)
      .value("MASK", P::MASK)
      .value("BLEND", P::BLEND);

  // No constructor is bound, so Python cannot create a BaseMaterial itself. The methods here serve
  // both subclasses; those that take `self` as a Python object look up its actual class to choose
  // the fields or the type of a copy.
  py::class_<M>(m, "BaseMaterial",
                "A material of either model: Material (classic) or PBRMaterial (physically "
                "based).")
      .def_property(
          "name", [](const M& m) { return text(m.get_name()); },
          py::cpp_function([](M& m, const py::str& name) { m.set_name(OvString(bytes(name))); },
                           guarded()),
          "The name, part of the material's value.")
      .def("is_equal_to", &M::is_equal_to, py::arg("other"), py::arg("tolerance"), guarded(),
           "Field by field; each number strictly within the tolerance (a NaN fails).")
      .def(
          "__eq__", [](const M& a, const M& b) { return a == b; }, py::is_operator(), guarded())
      .def(
          "__ne__", [](const M& a, const M& b) { return a != b; }, py::is_operator(), guarded())
      .def("copy", &copied, "A new copy of the same class.")
      .def("__copy__", &copied)
      .def("__deepcopy__", [](const py::object& self, const py::dict&) { return copied(self); })
      .def("__repr__",
           [](const py::object& self) {
             // The name is that of the object's actual class, so a class derived in Python shows
             // under its own name.
             return std::string(py::str(self.get_type().attr("__name__"))) +
                    "(name=" + std::string(py::repr(self.attr("name"))) + ")";
           })
      .def(
          "to_json",
          [](const py::object& self, const py::object& indent) {
            // The model's name must be the one that from_json of the same class expects, and it is
            // chosen by the same test as the list of fields.
            return to_json(fields_of(self), self, py::isinstance<P>(self) ? "pbr" : "classic",
                           indent);
          },
          py::arg("indent") = py::none(),
          "Every field as one JSON object, keyed by the property names, with \"model\" "
          "\"classic\" or \"pbr\"; colours as {\"rgba\": [...], \"name\": ...}, numbers that "
          "JSON has not as \"inf\", \"-inf\", \"nan\". from_json reads it back into an equal "
          "material.")
      .attr("__hash__") = py::none();

  py::class_<R, M> classic(
      m, "Material",
      "The classic material: shininess, transparency, texture, bump and reflection maps, "
      "refraction, shadows, and four lighting colours held as RGBAColor. Every number is "
      "clamped into the range of the class constants. Material(**fields) sets any field.");
  classic.def(py::init([](const py::kwargs& fields) {
                // The fields are set on a temporary Python object, as the setters require one, and
                // the result is copied into the object that pybind11 will own. An unknown keyword
                // or a bad value throws before that copy is made.
                py::object self = py::cast(R());
                set_fields(classic_fields(), self, fields, "Material");
                return std::make_unique<R>(self.cast<const R&>());
              }),
              "The defaults, with the fields given by name.");
  add_fields(classic, classic_fields());
  classic
      .def_static(
          "from_json",
          [](const std::string& json) {
            return from_json<R>(classic_fields(), json, "classic", "Material");
          },
          py::arg("json"), "The material that to_json wrote; ValueError for another text.")
      .def(
          "as_pbr",
          [](const R& self, const std::optional<std::string>& rule) {
            // A name that is not a rule raises ValueError in rule_named() before the conversion
            // starts.
            return OvGcAnyMaterial(self).as_pbr(rule_named(rule));
          },
          py::arg("rule") = py::none(), guarded(),
          "The physically based material this stands for, by the rule named (PBR_RULES; "
          "the default rule by default).")
      .def(py::pickle(
          [](const py::object& self) { return self.attr("to_json")().cast<std::string>(); },
          [](const std::string& json) {
            // The pickled state is the JSON text, so infinities and NaN survive as texts and a new
            // field needs no change here. from_json gives a Python object, from which the material
            // is copied for the object being restored.
            return std::make_unique<R>(
                from_json<R>(classic_fields(), json, "classic", "Material").cast<const R&>());
          }));
  // These are Python copies of the library's limits. Assigning to one from Python does not move
  // the range into which the setters clamp.
  classic.attr("SHININESS_MIN_") = M::SHININESS_MIN_;
  classic.attr("SHININESS_MAX_") = M::SHININESS_MAX_;
  classic.attr("TRANSPARENCY_MIN_") = M::TRANSPARENCY_MIN_;
  classic.attr("TRANSPARENCY_MAX_") = M::TRANSPARENCY_MAX_;
  classic.attr("BUMP_INTENSITY_MIN_") = M::BUMP_INTENSITY_MIN_;
  classic.attr("BUMP_INTENSITY_MAX_") = M::BUMP_INTENSITY_MAX_;
  classic.attr("BUMP_SOFTNESS_MIN_") = M::BUMP_SOFTNESS_MIN_;
  classic.attr("BUMP_SOFTNESS_MAX_") = M::BUMP_SOFTNESS_MAX_;
  classic.attr("REFLECTION_MIN_") = M::REFLECTION_MIN_;
  classic.attr("REFLECTION_MAX_") = M::REFLECTION_MAX_;
  classic.attr("REFRACTION_MIN_") = M::REFRACTION_MIN_;
  classic.attr("REFRACTION_MAX_") = M::REFRACTION_MAX_;
  classic.attr("MATERIAL_ID_MIN_") = M::MATERIAL_ID_MIN_;
  classic.attr("BACKFACE_MIN_") = M::BACKFACE_MIN_;

  py::class_<P, M> pbr(
      m, "PBRMaterial",
      "The physically based material of glTF 2.0 (metallic-roughness) with the Khronos "
      "material extensions: a property for each factor and texture, named as the library's "
      "tables name them. Colour factors are linear. PBRMaterial(**fields) sets any field.");
  pbr.def(py::init([](const py::kwargs& fields) {
            // Filled through a temporary Python object, as for Material, but with the other list
            // of fields: a keyword such as 'shininess' must be in that list to be accepted.
            py::object self = py::cast(P());
            set_fields(pbr_fields(), self, fields, "PBRMaterial");
            return std::make_unique<P>(self.cast<const P&>());
          }),
          "glTF's defaults, with the fields given by name.");
  add_fields(pbr, pbr_fields());
  pbr.def_static(
         "from_json",
         [](const std::string& json) {
           return from_json<P>(pbr_fields(), json, "pbr", "PBRMaterial");
         },
         py::arg("json"), "The material that to_json wrote; ValueError for another text.")
      .def(
          "as_classic",
          [](const P& self, const std::optional<std::string>& rule) {
            // The result is a separate Material. It is made by a rule, whereas diff() uses the
            // classic part that the material holds.
            return OvGcAnyMaterial(self).as_classic(rule_named(rule));
          },
          py::arg("rule") = py::none(), guarded(),
          "The classic view as a Material, by the rule named (PBR_RULES; the default rule by "
          "default).")
      .def(py::pickle(
          [](const py::object& self) { return self.attr("to_json")().cast<std::string>(); },
          [](const std::string& json) {
            return std::make_unique<P>(
                from_json<P>(pbr_fields(), json, "pbr", "PBRMaterial").cast<const P&>());
          }));
  py::list extensions;
  // The position in the tuple is the extension's number, and the names are the ones that the
  // 'extensions' property takes and returns.
  for (std::uint32_t e = 0; e < P::EXTENSION_COUNT; ++e)
    extensions.append(P::extension_name(static_cast<P::Extension>(e)));
  pbr.attr("EXTENSIONS") = py::tuple(extensions);

  // The same list that rule_named() quotes in its error, so each name in PBR_RULES can be given as
  // a `rule`.
  py::list rules;
  for (const OvGcPBRRule* const* r = OvGc_pbr_rules(); *r; ++r) rules.append((*r)->name);
  m.attr("PBR_RULES") = py::tuple(rules);

  // A named tuple, so a record can be unpacked or read by field. The module is given because
  // pickle looks the class up by it, and diff() fetches it from that same place.
  m.attr("FieldDiff") =
      py::module_::import("collections")
          .attr("namedtuple")("FieldDiff", "field a b", py::arg("module") = "ovgc");
  m.def(
      "diff",
      [](const py::object& a, const py::object& b, double tolerance) {
        std::vector<std::string> labels;
        // material_of() raises TypeError for anything else before the comparison starts. The
        // labels are copied into strings as they come, and their order is the order of the result.
        OvGc_material_differences(material_of(a), material_of(b), tolerance,
                                  [&](const char* label) { labels.emplace_back(label); });
        const py::object record = py::module_::import("ovgc").attr("FieldDiff");
        // A pair of different models compares the classic fields, as the physically based
        // material holds its classic view.
        const bool both_pbr = py::isinstance<P>(a) && py::isinstance<P>(b);
        // After this `x` and `y` are of one model: both physically based, or both classic with the
        // classic view in place of a physically based one. Two classic materials pass through as
        // they are.
        const py::object x = both_pbr ? a : classic_view(a), y = both_pbr ? b : classic_view(b);
        py::list out;
        for (const std::string& label : labels) {
          // The fields of `x` serve for both sides, as the models now agree. A label that is no
          // field is an extension's and is used as the name itself.
          const PyField* f = field_named(fields_of(x), label);
          const std::string field = f ? f->name : label;
          out.append(record(field, field_value(x, label.c_str()), field_value(y, label.c_str())));
        }
        return out;
      },
      py::arg("a"), py::arg("b"), py::arg("tolerance") = OVGC_DEFAULT_TOLERANCE, guarded(),
      "The fields in which `a` and `b` differ, in the order of the comparison, as FieldDiff "
      "records (field, a, b): the property's name and both values. Two physically based "
      "materials compare their own fields; otherwise their classic fields. Empty exactly when "
      "a.is_equal_to(b, tolerance).");
}

}  // namespace ovgc::python
