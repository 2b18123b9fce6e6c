#ifndef OVGC_PYTHON_MODULE_H
#define OVGC_PYTHON_MODULE_H

// What the parts of the Python module share: how the library's failed checks and
// diagnostics reach Python, and the names by which Python calls spaces and metrics. Each
// part binds one subject in a file of its own (colours, arrays, materials, files,
// pictures, the audit) through its bind_ function, which the module's entry calls in turn.

#include <pybind11/pybind11.h>

#include <ovgcdiagnostic.h>
#include <ovgcspace.h>

#include <string>
#include <string_view>
#include <vector>

namespace ovgc::python {

namespace py = pybind11;

void bind_colours(py::module_& m);
void bind_arrays(py::module_& m);
void bind_materials(py::module_& m);
void bind_files(py::module_& m);
void bind_pictures(py::module_& m);
void bind_audit(py::module_& m);

/// A call guard for every binding: the checks that failed during the call, which the
/// library's hook collected on this thread, are given to Python as CheckFailed warnings when
/// the call returns (an exception where the warnings filter makes them errors). Constructed
/// and destroyed with the interpreter lock held.
class Checks {
 public:
  Checks();
  Checks(const Checks&) = delete;
  Checks& operator=(const Checks&) = delete;
  ~Checks() noexcept(false);  // NOLINT(bugprone-exception-escape): see the class
};

/// The guard of every binding. A binding that runs without the interpreter lock releases
/// it inside, so that the checks are reported with it held.
using guarded = py::call_guard<Checks>;

/// Installs the library's assertion hook and makes the warning categories: CheckFailed,
/// and Diagnostic with its two severities, DiagnosticWarning and DiagnosticError.
void bind_reports(py::module_& m);

/// Each diagnostic as a warning of its severity's category, with its fields as attributes
/// (`line`, `material`, `name`, `cause`, `path`); the message is prefixed with `path` and
/// the line or the material where they are known. Needs the interpreter lock.
void warn(const std::vector<OvGcDiagnostic>& diagnostics, const std::string& path);

/// Raises the exception of a diagnostic that failed a whole call: OSError for UNREADABLE,
/// MemoryError for OUT_OF_MEMORY, ValueError for the others. Needs the interpreter lock.
[[noreturn]] void raise(const OvGcDiagnostic& diagnostic, const std::string& path);

/// Raises OSError from errno, naming `path`.
[[noreturn]] void raise_os_error(const std::string& path);

/// A text of the library as Python text: UTF-8, a byte that is not part of a valid sequence
/// kept as a lone surrogate (Python's "surrogateescape"), so that every text reads back.
py::str text(std::string_view bytes);
/// Python text as the library's bytes, the inverse of text().
std::string bytes(const py::handle& text);

/// The space CSS names `name`; ValueError naming every space for another.
OvGcSpace space_named(const std::string& name);
/// The metric the program names `name` ("76", "94", "cmc", "2000", "ok"); ValueError else.
OvGcDeltaE metric_named(const std::string& name);
/// "css" or "clip"; ValueError else.
OvGcGamut gamut_named(const std::string& name);

}  // namespace ovgc::python

#endif
