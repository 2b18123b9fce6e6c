// Colours: the library's three colour models as classes, and colour values in every CSS
// space with their differences, mixes and contrasts.

#include <pybind11/stl.h>

#include <ovgcconvert.h>
#include <ovgchlscolor_i.h>
#include <ovgcnotation.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbcolor_i.h>
#include <ovgcspace.h>

#include <array>
#include <memory>
#include <new>
#include <string>
#include <tuple>

#include "module.h"

namespace ovgc::python {

namespace {

using Converted = std::unique_ptr<OvGcColor>;

/// A conversion's result, owned by Python; MemoryError when memory ran out.
Converted owned(void (OvGcColor::*as)(OvGcColor*&) const, const OvGcColor& from) {
  // The conversion hands its result back through a reference to this pointer. Starting from null
  // is what makes the check after the call meaningful: a pointer still null means that no colour
  // was made.
  OvGcColor* result = nullptr;
  (from.*as)(result);
  if (!result) throw std::bad_alloc();
  // From here the unique_ptr owns the new colour, and pybind11 takes it over as the Python
  // object's holder, so nobody else may delete it.
  return Converted(result);
}

/// `Class(c1, c2, c3[, c4], name='...')`, each number as Python writes it back.
template <class... Numbers>
std::string written(const char* cls, const OvGcColor& c, Numbers... numbers) {
  // Builds the text piece by piece. With 1, 0.5 and 0 and the class name RGBColor, an unnamed
  // colour gives RGBColor(1.0, 0.5, 0.0), and one named x gives RGBColor(1.0, 0.5, 0.0, name='x').
  std::string out = std::string(cls) + "(";
  const char* separator = "";
  // The braces make an initializer list, so the numbers must all be of one type. Python's repr of
  // a float is the shortest text that reads back as the same double, so no digits are lost.
  for (const double n : {numbers...}) {
    out += separator + std::string(py::repr(py::float_(n)));
    separator = ", ";
  }
  // The name is left out when empty, which agrees with the constructors' default of an empty name.
  // Its repr adds the quotes and escapes, so a name with a quote in it still gives a valid
  // literal.
  if (!c.get_name().view().empty()) out += ", name=" + std::string(py::repr(text(c.get_name())));
  return out + ")";
}

/// What the three models share: the name, the conversions, assignment and comparison.
void bind_base(py::module_& m) {
  // No constructor is bound for the base, so Python cannot create a BaseColor itself; it meets
  // this class through the three models, which inherit the methods bound here.
  py::class_<OvGcColor>(m, "BaseColor",
                        "A named colour in one of the library's three models: RGBColor, "
                        "RGBAColor, HLSColor. Conversions give new colours; comparison across "
                        "models converts the other colour into the asker's model.")
      .def_property(
          "name", [](const OvGcColor& c) { return text(c.get_name()); },
          py::cpp_function(
              [](OvGcColor& c, const py::str& name) { c.set_name(OvString(bytes(name))); },
              guarded()),
          "The name, part of the colour's value.")
      .def(
          "as_hls", [](const OvGcColor& c) { return owned(&OvGcColor::as_hls, c); }, guarded(),
          "A new HLSColor of this colour, its name included.")
      .def(
          "as_rgb", [](const OvGcColor& c) { return owned(&OvGcColor::as_rgb, c); }, guarded(),
          "A new RGBColor of this colour; an RGBA colour is divided by its alpha, and one "
          "whose alpha is near 0 becomes unnamed white.")
      .def(
          "as_rgba", [](const OvGcColor& c) { return owned(&OvGcColor::as_rgba, c); }, guarded(),
          "A new RGBAColor of this colour.")
      .def(
          "assign", [](OvGcColor& c, const OvGcColor& other) -> OvGcColor& { return c = other; },
          py::arg("other"), py::return_value_policy::reference, guarded(),
          "Takes the other colour's name and components, converted into this colour's "
          "model; returns this colour.")
      .def("is_equal_to", &OvGcColor::is_equal_to, py::arg("other"), py::arg("tolerance"),
           guarded(),
           "Strict: a difference equal to the tolerance is unequal; across models the "
           "operand of the richer model compares.")
      .def("is_color_model_superset_of", &OvGcColor::is_color_model_superset_of, py::arg("other"),
           "True when this colour's model is strictly richer.")
      .def(
          "__eq__", [](const OvGcColor& a, const OvGcColor& b) { return a == b; },
          py::is_operator(), guarded())
      .def(
          "__ne__", [](const OvGcColor& a, const OvGcColor& b) { return a != b; },
          py::is_operator(), guarded())
      .def(
          "copy",
          [](const OvGcColor& c) {
            // clone() returns the library's general object type. The cast down to a colour holds
            // because the object cloned is itself a colour. A null clone is reported as
            // MemoryError, as in owned().
            OvDynObj* copy = c.clone();
            if (!copy) throw std::bad_alloc();
            return Converted(static_cast<OvGcColor*>(copy));
          },
          guarded(), "A new copy.")
      .def("__copy__", [](const py::object& c) { return c.attr("copy")(); })
      .def("__deepcopy__", [](const py::object& c, const py::dict&) { return c.attr("copy")(); });
}

void bind_rgb(py::module_& m) {
  using C = OvGcRGBColor;
  // Naming OvGcColor as the base gives the Python class the conversions, comparison, copying and
  // name property of BaseColor, so just what is particular to the model is bound below.
  py::class_<C, OvGcColor> cls(
      m, "RGBColor",
      "An opaque colour of red, green and blue, each clamped into [0, 1] (a NaN is stored as "
      "given).");
  // pybind11 tries the constructors in the order they are bound: three numbers first, then a
  // sequence, then a copy. RGBColor() matches the first with its defaults and gives unnamed black;
  // RGBColor([1, 0, 0]) fails there, as a list is no number, and goes on to the second.
  cls.def(py::init([](double r, double g, double b, const py::str& name) {
            return std::make_unique<C>(r, g, b, OvString(bytes(name)));
          }),
          py::arg("r") = 0.0, py::arg("g") = 0.0, py::arg("b") = 0.0, py::arg("name") = "")
      .def(py::init([](const std::array<double, 3>& rgb, const py::str& name) {
             // The library's constructor takes a bare pointer with no length. The std::array
             // parameter guarantees the three doubles behind it, since pybind11 refuses a sequence
             // of another length.
             return std::make_unique<C>(rgb.data(), OvString(bytes(name)));
           }),
           py::arg("rgb"), py::arg("name") = "")
      .def(py::init<const C&>(), py::arg("other"))
      .def_property("r", &C::r, &C::set_r,
                    "Red, clamped into [0, 1] when set; a NaN is stored as given.")
      .def_property("g", &C::g, &C::set_g,
                    "Green, clamped into [0, 1] when set; a NaN is stored as given.")
      .def_property("b", &C::b, &C::set_b,
                    "Blue, clamped into [0, 1] when set; a NaN is stored as given.")
      .def("set_rgb", py::overload_cast<double, double, double>(&C::set_rgb), py::arg("r"),
           py::arg("g"), py::arg("b"), "Sets the three components, clamped.")
      .def("__repr__", [](const C& c) { return written("RGBColor", c, c.r(), c.g(), c.b()); })
      .def(py::pickle(
          [](const C& c) { return py::make_tuple(c.r(), c.g(), c.b(), text(c.get_name())); },
          [](const py::tuple& t) {
            // Reads the state by position, so the order must stay that of the tuple made just
            // above: r, g, b, name. A change to one side needs the same change to the other, and
            // breaks pickles already stored.
            return std::make_unique<C>(t[0].cast<double>(), t[1].cast<double>(),
                                       t[2].cast<double>(), OvString(bytes(t[3])));
          }));
  // The limits are copied onto the class as Python attributes. Assigning to them from Python
  // changes the attribute and not the range that the library clamps to.
  cls.attr("RGB_PARAMETER_MIN_") = C::RGB_PARAMETER_MIN_;
  cls.attr("RGB_PARAMETER_MAX_") = C::RGB_PARAMETER_MAX_;
}

void bind_rgba(py::module_& m) {
  using C = OvGcRGBAColor;
  py::class_<C, OvGcColor> cls(
      m, "RGBAColor",
      "A colour of red, green, blue and alpha, each clamped into [0, 1]; its colour "
      "components count as premultiplied by alpha when it converts into another model.");
  // Alpha defaults to 0, not 1: RGBAColor(1, 0, 0) is fully transparent, and its as_rgb() is
  // therefore unnamed white instead of red. An opaque colour needs a=1 or the constructor from an
  // RGBColor.
  cls.def(py::init([](double r, double g, double b, double a, const py::str& name) {
            return std::make_unique<C>(r, g, b, a, OvString(bytes(name)));
          }),
          py::arg("r") = 0.0, py::arg("g") = 0.0, py::arg("b") = 0.0, py::arg("a") = 0.0,
          py::arg("name") = "")
      .def(py::init([](const std::array<double, 4>& rgba, const py::str& name) {
             // Four doubles are guaranteed here, alpha last, so a sequence of three is refused and
             // does not get a default alpha.
             return std::make_unique<C>(rgba.data(), OvString(bytes(name)));
           }),
           py::arg("rgba"), py::arg("name") = "")
      .def(py::init<const C&>(), py::arg("other"))
      .def(py::init<const OvGcRGBColor&>(), py::arg("rgb"),
           "The RGB colour's name and components with alpha 1.")
      .def_property("r", &C::r, &C::set_r,
                    "Red, clamped into [0, 1] when set; a NaN is stored as given.")
      .def_property("g", &C::g, &C::set_g,
                    "Green, clamped into [0, 1] when set; a NaN is stored as given.")
      .def_property("b", &C::b, &C::set_b,
                    "Blue, clamped into [0, 1] when set; a NaN is stored as given.")
      .def_property("a", &C::a, &C::set_a,
                    "Alpha, clamped into [0, 1] when set; a NaN is stored as given.")
      .def("set_rgba", py::overload_cast<double, double, double, double>(&C::set_rgba),
           py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a"),
           "Sets the four components, clamped.")
      .def("__repr__",
           [](const C& c) { return written("RGBAColor", c, c.r(), c.g(), c.b(), c.a()); })
      .def(py::pickle(
          [](const C& c) { return py::make_tuple(c.r(), c.g(), c.b(), c.a(), text(c.get_name())); },
          [](const py::tuple& t) {
            // Alpha sits at index 3, which moves the name to index 4, one further than in the
            // states of the RGB and HLS classes.
            return std::make_unique<C>(t[0].cast<double>(), t[1].cast<double>(),
                                       t[2].cast<double>(), t[3].cast<double>(),
                                       OvString(bytes(t[4])));
          }));
  cls.attr("RGBA_PARAMETER_MIN_") = C::RGBA_PARAMETER_MIN_;
  cls.attr("RGBA_PARAMETER_MAX_") = C::RGBA_PARAMETER_MAX_;
}

void bind_hls(py::module_& m) {
  using C = OvGcHLSColor;
  py::class_<C, OvGcColor> cls(
      m, "HLSColor",
      "An opaque colour of hue in degrees, clamped into [0, 360] (not wrapped), and lightness "
      "and saturation, clamped into [0, 1].");
  // The order is hue, lightness, saturation, unlike the hue, saturation, lightness of CSS's hsl().
  // As hue is clamped and not wrapped, a hue of 370 is stored as 360, not as 10; a caller that
  // wants wrapping must do it beforehand.
  cls.def(py::init([](double h, double l, double s, const py::str& name) {
            return std::make_unique<C>(h, l, s, OvString(bytes(name)));
          }),
          py::arg("h") = 0.0, py::arg("l") = 0.0, py::arg("s") = 0.0, py::arg("name") = "")
      .def(py::init([](const std::array<double, 3>& hls, const py::str& name) {
             // The sequence has the same order as the separate arguments: hue in degrees, then
             // lightness, then saturation.
             return std::make_unique<C>(hls.data(), OvString(bytes(name)));
           }),
           py::arg("hls"), py::arg("name") = "")
      .def(py::init<const C&>(), py::arg("other"))
      .def_property(
          "h", &C::h, &C::set_h,
          "Hue in degrees, clamped into [0, 360] when set (not wrapped); a NaN is stored as given.")
      .def_property("l", &C::l, &C::set_l,
                    "Lightness, clamped into [0, 1] when set; a NaN is stored as given.")
      .def_property("s", &C::s, &C::set_s,
                    "Saturation, clamped into [0, 1] when set; a NaN is stored as given.")
      .def("set_hls", py::overload_cast<double, double, double>(&C::set_hls), py::arg("h"),
           py::arg("l"), py::arg("s"), "Sets the three components, clamped.")
      .def("__repr__", [](const C& c) { return written("HLSColor", c, c.h(), c.l(), c.s()); })
      .def(py::pickle(
          [](const C& c) { return py::make_tuple(c.h(), c.l(), c.s(), text(c.get_name())); },
          [](const py::tuple& t) {
            // Positions follow the tuple made above: h, l, s, name. The values were clamped when
            // first stored, so clamping them again in the constructor leaves them as they were.
            return std::make_unique<C>(t[0].cast<double>(), t[1].cast<double>(),
                                       t[2].cast<double>(), OvString(bytes(t[3])));
          }));
  // Hue has a range of its own in degrees, while lightness and saturation share one pair of
  // limits.
  cls.attr("H_PARAMETER_MIN_") = C::H_PARAMETER_MIN_;
  cls.attr("H_PARAMETER_MAX_") = C::H_PARAMETER_MAX_;
  cls.attr("LS_PARAMETER_MIN_") = C::LS_PARAMETER_MIN_;
  cls.attr("LS_PARAMETER_MAX_") = C::LS_PARAMETER_MAX_;
}

using Value = OvGcColorValue;
using Components = std::array<double, 3>;
using Missing = std::array<bool, 4>;

// Builds a value from its Python-side parts, for the constructor, unpickling and the `missing`
// setter. Components and alpha are stored as given, with no clamping or range check.
Value value_of(OvGcSpace space, const Components& c, double alpha, const Missing& missing) {
  Value v;
  v.space = space;
  for (int i = 0; i < 3; ++i) v.c[i] = c[static_cast<std::size_t>(i)];
  v.alpha = alpha;
  // Packs the four flags into a bit mask: bits 0 to 2 for the components, bit 3 for alpha. For
  // example (true, false, false, true) sets 1 and 8, so the mask is 9.
  for (unsigned i = 0; i < 4; ++i)
    if (missing[i]) v.missing |= 1u << i;
  return v;
}

// Behind both Color(text) and Color.parse.
Value parsed(const std::string& text) {
  Value v;
  std::string error;
  if (OvGc_parse_value(text, v, &error)) return v;
  // The parser fails in two ways, told apart by the message: with a text, the input was not
  // understood and becomes a ValueError; with none, memory ran out.
  if (error.empty()) throw std::bad_alloc();
  throw py::value_error(error);
}

// The formatter's one sign of failure is false, which is treated as memory having run out, so
// css() and hex() raise MemoryError then.
std::string formatted(const Value& v, OvGcNotation notation) {
  std::string out;
  if (!OvGc_format_value(v, notation, out)) throw std::bad_alloc();
  return out;
}

// The reverse of the packing in value_of: a mask of 9 gives (True, False, False, True). The two
// must agree on the bit order, because pickling writes with this one and reads with the other.
py::tuple missing_of(const Value& v) {
  py::tuple out(4);
  for (unsigned i = 0; i < 4; ++i) out[i] = py::bool_((v.missing >> i) & 1u);
  return out;
}

// Finds the name in a small table by exact, case-sensitive comparison. A new kind of hue mix needs
// a row here and a word in the error text below.
OvGcHueMix hue_named(const std::string& name) {
  static constexpr struct {
    const char* name;
    OvGcHueMix hue;
  } kHues[] = {{"shorter", OvGcHueMix::SHORTER},
               {"longer", OvGcHueMix::LONGER},
               {"increasing", OvGcHueMix::INCREASING},
               {"decreasing", OvGcHueMix::DECREASING}};
  for (const auto& h : kHues)
    if (name == h.name) return h.hue;
  throw py::value_error("'" + name +
                        "' is not a hue interpolation (expected shorter, longer, increasing or "
                        "decreasing)");
}

void bind_values(py::module_& m) {
  // Unlike the three model classes, this one has no BaseColor behind it: it is a plain value with
  // its space as a field, and `of`, rgb_color, rgba_color and hls_color lead from one kind to the
  // other.
  py::class_<Value> cls(
      m, "Color",
      "A colour value in one of the CSS Color 4 spaces: three components in the space's "
      "ranges (hues in degrees; saturation, lightness, whiteness and blackness 0 to 1) and a "
      "straight alpha. A component that is missing (CSS 'none') counts as 0. Made from any "
      "CSS colour text, or from a space's name and components.");
  // The constructor from a single text also serves the implicit conversion from str registered
  // further down, which calls the class with the string as its one argument.
  cls.def(py::init(&parsed), py::arg("text"), "The colour that the CSS text writes.")
      .def(py::init([](const std::string& space, const Components& c, double alpha,
                       const Missing& missing) {
             return value_of(space_named(space), c, alpha, missing);
           }),
           py::arg("space"), py::arg("components"), py::arg("alpha") = 1.0,
           py::arg("missing") = Missing{})
      .def_static("parse", &parsed, py::arg("text"),
                  "The colour that the CSS text (or the library's own notation) writes, in "
                  "its own space; ValueError saying what was not understood.")
      .def_static(
          "of", [](const OvGcColor& c) { return OvGc_color_value(c); }, py::arg("color"),
          "A colour of the library as a value: RGB and RGBA in srgb (RGBA divided by alpha), "
          "HLS in hsl; the name is not kept.")
      .def_property(
          "space", [](const Value& v) { return OvGc_space_name(v.space); },
          [](Value& v, const std::string& s) { v.space = space_named(s); },
          "The space's CSS name; setting it relabels the components, it converts nothing.")
      .def_property(
          "components", [](const Value& v) { return std::make_tuple(v.c[0], v.c[1], v.c[2]); },
          [](Value& v, const Components& c) {
            // Replaces the numbers alone. The missing flags stay as they are, so a component
            // flagged missing remains so after a new number is set, until `missing` is assigned
            // too.
            for (int i = 0; i < 3; ++i) v.c[i] = c[static_cast<std::size_t>(i)];
          },
          "The three components in the space's ranges; a missing one counts as 0.")
      .def_readwrite("alpha", &Value::alpha, "Straight alpha, 0 to 1.")
      .def_property(
          "missing", [](const Value& v) { return missing_of(v); },
          [](Value& v, const Missing& missing) {
            // Makes a throwaway value just to reuse the packing of flags into a mask. The zero
            // components and alpha passed here are discarded, and the colour's own are untouched.
            v.missing = value_of(v.space, {}, 0.0, missing).missing;
          },
          "Four flags: each component and alpha, true where missing.")
      .def(
          "to",
          [](const Value& v, const std::string& space) {
            return OvGc_to_space(v, space_named(space));
          },
          py::arg("space"), "This colour in `space`, without gamut mapping.")
      .def(
          "to_gamut",
          [](const Value& v, const std::string& space, const std::string& method) {
            return OvGc_to_gamut(v, space_named(space), gamut_named(method));
          },
          py::arg("space"), py::arg("method") = "css",
          "This colour in `space`, brought into its gamut ('css' or 'clip').")
      .def(
          "in_gamut",
          [](const Value& v, const std::optional<std::string>& space, double epsilon) {
            // The space is optional so that None can stand for the colour's own space, which is
            // not known until the call and so cannot be a default argument.
            return OvGc_in_gamut(v, space ? space_named(*space) : v.space, epsilon);
          },
          py::arg("space") = py::none(), py::arg("epsilon") = 0.0,
          "True within the gamut of `space` (the colour's own by default).")
      .def(
          "css", [](const Value& v) { return formatted(v, OvGcNotation::CSS); },
          "The colour as CSS serialises it: rgb(), lab(), oklch(), color(), ...")
      .def(
          "hex", [](const Value& v) { return formatted(v, OvGcNotation::HEX); },
          "#rrggbb, or #rrggbbaa below opaque, brought into sRGB by CSS's gamut mapping.")
      .def(
          "nearest_named",
          [](const Value& v) {
            double difference = 0.0;
            // The difference comes back through the pointer, so the call must be finished before
            // the tuple is built; hence the separate statement.
            const char* name = OvGc_nearest_named(v, &difference);
            return std::make_tuple(std::string(name), difference);
          },
          "The nearest CSS named colour by CIEDE2000, and its difference.")
      .def(
          "rgb_color",
          [](const Value& v, const std::string& method) {
            // The method name is looked up first, as in the two conversions that follow, and
            // decides how a colour outside sRGB is brought into it.
            return OvGc_rgb_color(v, gamut_named(method));
          },
          py::arg("method") = "css", "This colour as an RGBColor, through sRGB's gamut.")
      .def(
          "rgba_color",
          [](const Value& v, const std::string& method) {
            return OvGc_rgba_color(v, gamut_named(method));
          },
          py::arg("method") = "css",
          "This colour as an RGBAColor, its components premultiplied by alpha.")
      .def(
          "hls_color",
          [](const Value& v, const std::string& method) {
            return OvGc_hls_color(v, gamut_named(method));
          },
          py::arg("method") = "css", "This colour as an HLSColor, through sRGB's gamut.")
      .def(
          "__eq__",
          [](const Value& a, const Value& b) {
            // Exact comparison of the stored fields, with no conversion and no tolerance. The same
            // colour held in two spaces is unequal, a missing component differs from a plain 0,
            // and a value holding a NaN is not even equal to itself.
            return a.space == b.space && a.c[0] == b.c[0] && a.c[1] == b.c[1] && a.c[2] == b.c[2] &&
                   a.alpha == b.alpha && a.missing == b.missing;
          },
          py::is_operator())
      .def("__repr__",
           [](const Value& v) {
             // Written in the form that the constructor takes, for example Color('srgb', (1.0,
             // 0.0, 0.0), alpha=1.0).
             std::string out =
                 "Color(" + std::string(py::repr(py::str(OvGc_space_name(v.space)))) + ", (";
             for (int i = 0; i < 3; ++i)
               out += (i ? ", " : "") + std::string(py::repr(py::float_(v.c[i])));
             out += "), alpha=" + std::string(py::repr(py::float_(v.alpha)));
             // The flags appear when at least one is set, as all four, because the constructor
             // expects four.
             if (v.missing) out += ", missing=" + std::string(py::repr(missing_of(v)));
             return out + ")";
           })
      .def(py::pickle(
          [](const Value& v) {
            // The space is stored by name, so a pickle does not depend on the numeric values of
            // the enumerators.
            return py::make_tuple(OvGc_space_name(v.space), std::make_tuple(v.c[0], v.c[1], v.c[2]),
                                  v.alpha, missing_of(v));
          },
          [](const py::tuple& t) {
            // Rebuilds the value from the state's four entries in order: space name, components,
            // alpha, flags. The flags must be stored as well, since the numbers alone cannot tell
            // a missing component from 0.
            return value_of(space_named(t[0].cast<std::string>()), t[1].cast<Components>(),
                            t[2].cast<double>(), t[3].cast<Missing>());
          }));
  // Lets a str stand wherever a bound function takes a Color, as in contrast("red", "white") or a
  // comparison with ==. The class must already be registered at this point. Text that does not
  // parse makes the argument fail to match, so such a call raises a TypeError about its arguments,
  // where Color(text) raises the parser's ValueError.
  py::implicitly_convertible<py::str, Value>();
  // A Color can be changed through its setters, and == compares the fields they change, so a hash
  // could go stale inside a set or dict. With None here, hash() raises TypeError and a Color
  // cannot be a key.
  cls.attr("__hash__") = py::none();

  m.def(
      "delta_e",
      [](const Value& reference, const Value& sample, const std::string& metric) {
        // Both colours keep their own spaces on the way in, so they need not be given in the same
        // one. The first is the reference, and for the metrics that are not symmetric, swapping
        // the arguments changes the result.
        return OvGc_delta_e(reference, sample, metric_named(metric));
      },
      py::arg("reference"), py::arg("sample"), py::arg("metric") = "2000",
      "The colour difference of `sample` from `reference`: '76', '94', 'cmc', '2000' or 'ok' "
      "(94 and cmc are not symmetric). Colours may be given as CSS text.");
  m.def(
      "mix",
      [](const Value& a, const Value& b, double amount, const std::string& space,
         const std::string& hue) {
        // `amount` is the share of `b`: 0.25 leaves three quarters to `a`. The names of the space
        // and the hue interpolation are resolved before mixing.
        return OvGc_mix(a, b, amount, space_named(space), hue_named(hue));
      },
      py::arg("a"), py::arg("b"), py::arg("amount") = 0.5, py::arg("space") = "oklab",
      py::arg("hue") = "shorter",
      "`a` and `b` mixed in `space` as CSS's color-mix() does, `amount` of `b`; the result "
      "is in `space`, not gamut-mapped.");
  m.def(
      "contrast", [](const Value& a, const Value& b) { return OvGc_contrast_ratio(a, b); },
      py::arg("a"), py::arg("b"), "The WCAG 2 contrast ratio, from 1 to 21.");
  m.def(
      "relative_luminance", [](const Value& v) { return OvGc_relative_luminance(v); },
      py::arg("color"), "WCAG 2's relative luminance, of the colour clipped into sRGB.");
  // Walks the enumerators by number, which needs them to run from 0 without gaps up to
  // OVGC_SPACE_COUNT. A space's position in SPACES is thus its enumerator's value.
  py::list spaces;
  for (int s = 0; s < OVGC_SPACE_COUNT; ++s)
    spaces.append(OvGc_space_name(static_cast<OvGcSpace>(s)));
  // Turned into a tuple so that Python code cannot alter the shared list of names in place.
  m.attr("SPACES") = py::tuple(spaces);
}

}  // namespace

void bind_colours(py::module_& m) {
  // The base must come first: pybind11 refuses to register a class whose named base it does not
  // know yet, so moving this call below the three models would make the module fail on import.
  bind_base(m);
  bind_rgb(m);
  bind_rgba(m);
  bind_hls(m);
  bind_values(m);
}

}  // namespace ovgc::python
