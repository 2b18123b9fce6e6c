// Colour arrays: NumPy arrays of colours, shape (..., 3) or (..., 4) (the fourth component
// alpha, which passes through), converted, gamut-mapped and compared by the library's
// array functions, without the interpreter lock.

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <ovgcspace.h>

#include <cstddef>
#include <optional>
#include <string>

#include "module.h"

namespace ovgc::python {

namespace {

/// An array of colours of float32 or float64, its last axis of 3 or 4 components.
struct Colours {
  py::array array;
  std::size_t count = 0;  // colours
  py::ssize_t components = 0;
};

Colours colours(const py::handle& given, const char* what) {
  Colours c;
  c.array = py::array::ensure(given);
  if (!c.array) throw py::type_error(std::string(what) + " is not an array of colours");
  const py::dtype dtype = c.array.dtype();
  if (!dtype.is(py::dtype::of<double>()) && !dtype.is(py::dtype::of<float>()))
    throw py::type_error(std::string(what) + " must be of float32 or float64, not " +
                         std::string(py::str(dtype.attr("name"))));
  c.components = c.array.ndim() > 0 ? c.array.shape(c.array.ndim() - 1) : 0;
  if (c.components != 3 && c.components != 4)
    throw py::value_error(std::string(what) + " must be of shape (..., 3) or (..., 4), not " +
                          std::string(py::str(py::cast(std::vector<py::ssize_t>(
                              c.array.shape(), c.array.shape() + c.array.ndim())))));
  c.count = static_cast<std::size_t>(c.array.size() / c.components);
  return c;
}

/// True when the array is float64 colours of three components, one after the other, which
/// the library reads and writes in place.
bool packed(const py::array& a) {
  return a.dtype().is(py::dtype::of<double>()) && a.shape(a.ndim() - 1) == 3 &&
         (a.flags() & py::array::c_style);
}

/// The colours' first three components as packed float64: the array itself where it is
/// packed, else a copy.
py::array_t<double> triples(const py::array& a) {
  if (packed(a)) return py::array_t<double>(py::reinterpret_borrow<py::array_t<double>>(a));
  const py::object numpy = py::module_::import("numpy");
  py::object first = a[py::make_tuple(py::ellipsis(), py::slice(0, 3, 1))];
  return numpy.attr("ascontiguousarray")(first, py::arg("dtype") = "float64")
      .cast<py::array_t<double>>();
}

/// The result's array: `out` when given (of the input's shape and dtype), else a new one
/// like the input. Where the result is `out` or the input itself, its alpha is already in
/// place; otherwise it is copied.
py::array result_array(const Colours& in, const std::optional<py::array>& out) {
  if (!out) {
    if (packed(in.array))
      return py::array(in.array.dtype(), std::vector<py::ssize_t>(
                                             in.array.shape(), in.array.shape() + in.array.ndim()));
    return py::module_::import("numpy").attr("array")(in.array, py::arg("copy") = true);
  }
  const py::array& o = *out;
  if (!o.dtype().is(in.array.dtype()) || o.ndim() != in.array.ndim() ||
      !std::equal(o.shape(), o.shape() + o.ndim(), in.array.shape()))
    throw py::value_error("out must be of the input's shape and dtype");
  if (!o.writeable()) throw py::value_error("out is read-only");
  if (in.components == 4 && !o.is(in.array))
    o[py::make_tuple(py::ellipsis(), py::slice(3, 4, 1))] =
        in.array[py::make_tuple(py::ellipsis(), py::slice(3, 4, 1))];
  return o;
}

/// Runs `step(in, out, count)` on packed float64 triples without the interpreter lock, and
/// puts the results into the result array.
template <class Step>
py::array map_colours(const py::handle& given, const std::optional<py::array>& out, Step step) {
  const Colours in = colours(given, "the array");
  py::array result = result_array(in, out);
  py::array_t<double> source = triples(in.array);
  const bool direct = packed(result);
  py::array_t<double> target =
      direct ? py::reinterpret_borrow<py::array_t<double>>(result) : source;
  if (!direct && source.is(in.array)) target = py::array_t<double>(source.request().shape);
  {
    const double* from = source.data();
    double* to = target.mutable_data();
    py::gil_scoped_release unlocked;
    step(from, to, in.count);
  }
  if (!direct) result[py::make_tuple(py::ellipsis(), py::slice(0, 3, 1))] = target;
  return result;
}

}  // namespace

void bind_arrays(py::module_& m) {
  m.def(
      "convert",
      [](const py::object& colours, const std::string& src, const std::string& dst,
         const std::optional<py::array>& out) {
        const OvGcSpace from = space_named(src), to = space_named(dst);
        return map_colours(colours, out, [&](const double* in, double* o, std::size_t n) {
          OvGc_convert_array(from, to, in, o, n);
        });
      },
      py::arg("colours"), py::arg("src"), py::arg("dst"), py::arg("out") = py::none(), guarded(),
      "An array of colours of shape (..., 3) or (..., 4), float32 or float64, converted from "
      "space `src` into `dst` without gamut mapping, as a new array of its shape and dtype "
      "(or into `out`, which may be the input). Alpha passes through; a powerless hue is 0. "
      "Packed float64 colours of three components are read in place; the work runs without "
      "the interpreter lock.");
  m.def(
      "gamut_map",
      [](const py::object& colours, const std::string& src, const std::optional<std::string>& dst,
         const std::string& method, const std::optional<py::array>& out) {
        const OvGcSpace from = space_named(src), to = dst ? space_named(*dst) : from;
        const OvGcGamut how = gamut_named(method);
        return map_colours(colours, out, [&](const double* in, double* o, std::size_t n) {
          OvGc_to_gamut_array(from, to, in, o, n, how);
        });
      },
      py::arg("colours"), py::arg("src"), py::arg("dst") = py::none(), py::arg("method") = "css",
      py::arg("out") = py::none(), guarded(),
      "As convert, the colours brought into the gamut of `dst` (`src` by default) by "
      "`method`, 'css' or 'clip'.");
  m.def(
      "delta_e",
      [](const py::array_t<double>& references, const py::array_t<double>& samples,
         const std::string& metric, const std::string& space) {
        const OvGcDeltaE how = metric_named(metric);
        const OvGcSpace in = space_named(space);
        const Colours a = colours(references, "the references"),
                      b = colours(samples, "the samples");
        const py::object numpy = py::module_::import("numpy");
        const py::tuple first = py::make_tuple(py::ellipsis(), py::slice(0, 3, 1));
        const py::tuple both = numpy.attr("broadcast_arrays")(a.array[first], b.array[first]);
        const py::array_t<double> ra = triples(both[0].cast<py::array>());
        const py::array_t<double> rb = triples(both[1].cast<py::array>());
        std::vector<py::ssize_t> shape(ra.shape(), ra.shape() + ra.ndim() - 1);
        py::array_t<double> result(shape);
        const std::size_t count = static_cast<std::size_t>(result.size());
        const double *pa = ra.data(), *pb = rb.data();
        double* to = result.mutable_data();
        {
          py::gil_scoped_release unlocked;
          OvGc_delta_e_array(in, pa, pb, to, count, how);
        }
        return result;
      },
      py::arg("references"), py::arg("samples"), py::arg("metric") = "2000",
      py::arg("space") = "srgb", guarded(),
      "The colour difference of each sample from its reference, arrays of colours of shape "
      "(..., 3) or (..., 4) (alpha plays no part) in `space`, broadcast against each other, "
      "as a float64 array of their shape without the last axis.");
}

}  // namespace ovgc::python
