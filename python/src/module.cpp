// The module's entry, and how the library's failed checks and diagnostics reach Python.

#include "module.h"

#include <ovassert.h>

#include "ovgcvaluenames.h"

#include <cerrno>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace ovgc::python {

namespace {

/// The checks that failed on this thread since the last binding returned.
thread_local std::vector<std::string> failed_checks;

// Runs inside the library when a check fails, so it only stores text and leaves Python alone; the
// Checks destructor turns the texts into warnings later. Without a rule text the entry is built
// from the position, such as "a.cpp:12: check failed".
void collect(const char* file, int line) {
  try {
    const char* rule = Ov_BrokenRule();
    failed_checks.push_back(rule ? std::string(rule)
                                 : std::string(file) + ":" + std::to_string(line) +
                                       ": check failed");
  } catch (const std::bad_alloc&) {  // a report lost is better than a throw into the library
  }
}

// Null until bind_reports runs. The module takes a reference of its own, so this one keeps the
// class alive even if Python deletes the attribute.
PyObject* check_failed = nullptr;
PyObject* diagnostic_categories[2] = {nullptr, nullptr};  // by OvGcDiagnostic::Kind

// These strings are what Python sees as a warning's cause and are listed in the Diagnostic
// docstring, so change both together. A value outside the enum also gives "none".
const char* cause_name(OvGcDiagnostic::Cause cause) {
  switch (cause) {
    case OvGcDiagnostic::UNREADABLE:
      return "unreadable";
    case OvGcDiagnostic::MALFORMED:
      return "malformed";
    case OvGcDiagnostic::IMPORTER_FAILED:
      return "importer failed";
    case OvGcDiagnostic::OUT_OF_MEMORY:
      return "out of memory";
    case OvGcDiagnostic::REFUSED:
      return "refused";
    case OvGcDiagnostic::NONE:
      break;
  }
  return "none";
}

std::string located(const OvGcDiagnostic& d, const std::string& path) {
  std::string where = path;
  if (d.line > 0) where += (where.empty() ? "line " : ":") + std::to_string(d.line);
  if (d.material >= 0)
    where += (where.empty() ? "" : ": ") + std::string("material ") + std::to_string(d.material) +
             (d.name.empty() ? "" : " '" + d.name + "'");
  return where.empty() ? d.message : where + ": " + d.message;
}

}  // namespace

Checks::Checks() = default;

// Throws by design, as the call's own exception: only when no other is in flight.
Checks::~Checks() noexcept(false) {  // NOLINT(bugprone-exception-escape)
  if (failed_checks.empty()) return;
  std::vector<std::string> rules;
  // Emptied before any warning goes out, because a warning can run Python code that calls back
  // into the module, and a throw below must not leave old entries for the next call.
  rules.swap(failed_checks);
  // A second exception thrown during unwinding would end the process, so the rules taken above are
  // dropped here.
  if (std::uncaught_exceptions() > 0) return;  // the call's own exception goes first
  // A negative result means a warnings filter made the warning an exception; it is thrown at once
  // and the remaining rules are not reported.
  for (const std::string& rule : rules)
    if (PyErr_WarnEx(check_failed, rule.c_str(), 1) < 0) throw py::error_already_set();
}

void bind_reports(py::module_& m) {
  qrv_assertion_handler = collect;
  check_failed = PyErr_NewExceptionWithDoc(
      "ovgc.CheckFailed",
      "A check of the library failed: the call broke a rule, which the message states, and "
      "went on. Made an exception by warnings.simplefilter('error', ovgc.CheckFailed).",
      PyExc_RuntimeWarning, nullptr);
  m.add_object("CheckFailed", py::handle(check_failed));
  PyObject* base = PyErr_NewExceptionWithDoc(
      "ovgc.Diagnostic",
      "What a reader or a renderer said about its input, as a warning. Attributes: path, "
      "line (from 1; 0 for none), material (its index; -1 for none), name (the material's), "
      "cause ('none', 'unreadable', 'malformed', 'importer failed', 'out of memory', "
      "'refused').",
      PyExc_UserWarning, nullptr);
  m.add_object("Diagnostic", py::handle(base));
  // Both categories derive from base, so one Python filter on ovgc.Diagnostic covers them.
  diagnostic_categories[OvGcDiagnostic::WARNING] = PyErr_NewExceptionWithDoc(
      "ovgc.DiagnosticWarning", "A diagnostic that left out one part: a statement, a property.",
      base, nullptr);
  diagnostic_categories[OvGcDiagnostic::ERROR] = PyErr_NewExceptionWithDoc(
      "ovgc.DiagnosticError",
      "A diagnostic that lost a whole line, material or picture, while the call went on.", base,
      nullptr);
  m.add_object("DiagnosticWarning", py::handle(diagnostic_categories[OvGcDiagnostic::WARNING]));
  m.add_object("DiagnosticError", py::handle(diagnostic_categories[OvGcDiagnostic::ERROR]));
}

// Issues one Python warning per diagnostic, in order. If a filter turns one into an exception, it
// leaves this function and the later diagnostics are not issued.
void warn(const std::vector<OvGcDiagnostic>& diagnostics, const std::string& path) {
  if (diagnostics.empty()) return;
  const py::object warn = py::module_::import("warnings").attr("warn");
  for (const OvGcDiagnostic& d : diagnostics) {
    // Calling the class makes an instance, which can carry the attributes set below; warnings.warn
    // takes the category from the instance's class.
    py::object warning =
        py::reinterpret_borrow<py::object>(diagnostic_categories[d.kind])(located(d, path));
    warning.attr("path") = path;
    warning.attr("line") = d.line;
    warning.attr("material") = d.material;
    warning.attr("name") = d.name;
    warning.attr("cause") = cause_name(d.cause);
    warn(warning, py::arg("stacklevel") = 2);
  }
}

// Never returns. Causes other than memory and unreadable input, NONE included, become ValueError.
void raise(const OvGcDiagnostic& d, const std::string& path) {
  const std::string message = located(d, path);
  switch (d.cause) {
    case OvGcDiagnostic::OUT_OF_MEMORY:
      PyErr_SetString(PyExc_MemoryError, message.c_str());
      break;
    case OvGcDiagnostic::UNREADABLE:
      PyErr_SetString(PyExc_OSError, message.c_str());
      break;
    default:
      PyErr_SetString(PyExc_ValueError, message.c_str());
  }
  throw py::error_already_set();
}

// Call it straight after the failed system call, since any call in between may change errno.
// Python picks the subclass from it: ENOENT gives FileNotFoundError.
void raise_os_error(const std::string& path) {
  PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
  throw py::error_already_set();
}

// Bytes that are not valid UTF-8 survive as lone surrogates, 0xE9 as U+DCE9, and bytes() turns
// them back.
py::str text(std::string_view bytes) {
  PyObject* decoded =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
  if (!decoded) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

std::string bytes(const py::handle& text) {
  if (!PyUnicode_Check(text.ptr())) throw py::type_error("expected a str");
  Py_ssize_t length = 0;
  // The buffer belongs to the str, so it is copied; the explicit length keeps embedded zero bytes.
  if (const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &length))
    return std::string(utf8, static_cast<std::size_t>(length));
  // The failed attempt left an exception set, which must go before the next Python call.
  // Surrogates outside U+DC80 to U+DCFF stand for no byte and still raise below.
  PyErr_Clear();  // lone surrogates: the bytes they stand for
  const py::object encoded = py::reinterpret_steal<py::object>(
      PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape"));
  if (!encoded) throw py::error_already_set();
  char* data = nullptr;
  Py_ssize_t size = 0;
  PyBytes_AsStringAndSize(encoded.ptr(), &data, &size);
  // The data points into encoded, so the copy is made before that object is released.
  return std::string(data, static_cast<std::size_t>(size));
}

OvGcSpace space_named(const std::string& name) {
  OvGcSpace space = OvGcSpace::SRGB;
  if (OvGc_space_named(name, space)) return space;
  std::string names;
  // Builds the list only on failure, and relies on the spaces being numbered from 0 without gaps.
  for (int s = 0; s < OVGC_SPACE_COUNT; ++s)
    names += (s ? ", " : "") + std::string(OvGc_space_name(static_cast<OvGcSpace>(s)));
  throw py::value_error("'" + name + "' is not a colour space (expected " + names + ")");
}

OvGcDeltaE metric_named(const std::string& name) {
  OvGcDeltaE metric = OvGcDeltaE::E2000;
  if (names::metric_named(name, metric)) return metric;
  throw py::value_error("'" + name + "' is not a colour difference (expected " +
                        names::kMetricNames + ")");
}

OvGcGamut gamut_named(const std::string& name) {
  OvGcGamut method = OvGcGamut::CSS;
  if (names::gamut_named(name, method)) return method;
  throw py::value_error("'" + name + "' is not a gamut mapping (expected " + names::kGamutNames +
                        ")");
}

}  // namespace ovgc::python

PYBIND11_MODULE(ovgc, m) {
  namespace python = ovgc::python;
  m.doc() =
      "Graphics attributes: colours in three models and every CSS colour space, colour "
      "arrays, classic and physically based materials, material files and pictures.";
  m.attr("__version__") = OVGC_VERSION;
  // Comes first because the warning classes are null, and failed checks are not collected, until
  // it has run.
  python::bind_reports(m);
  python::bind_colours(m);
  python::bind_arrays(m);
  python::bind_materials(m);
  python::bind_files(m);
  python::bind_pictures(m);
#ifdef OVGC_PYTHON_AUDIT
  python::bind_audit(m);
#endif
}
