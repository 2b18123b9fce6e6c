// The audit's two steps for Python: a file read into its record, and records merged into
// the report, each as its JSON text, so that records travel between processes (the workers
// of a Dask cluster) as plain strings.

#include <pybind11/stl.h>

#include <string>
#include <vector>

#include <ovgcaudit.h>

#include "module.h"

namespace ovgc::python {
namespace {

/// The encoding named `name`; ValueError for another name.
OvGcMtlColors colors_named(const std::string& name) {
  // Just the two exact, case-sensitive spellings pass, so the choice after this check needs no
  // third case: a name that is not "srgb" there is "linear".
  if (name != "linear" && name != "srgb")
    throw py::value_error("mtl_colors: '" + name + "' is not an encoding (linear or srgb)");
  return name == "srgb" ? OvGcMtlColors::SRGB : OvGcMtlColors::LINEAR;
}

}  // namespace

// The functions bound here take and return plain C++ values, which pybind11 converts before the
// lambda is entered and after it has returned. That is what lets the bodies give up the
// interpreter lock: while it is released, no Python object may be touched.
void bind_audit(py::module_& m) {
  m.def(
      "audit_walk",
      [](const std::vector<std::string>& paths) {
        py::gil_scoped_release unlocked;
        // The walk writes a count through this pointer; the count is dropped here and Python gets
        // the paths alone.
        long skipped = 0;
        return OvGcAudit_walk(paths, &skipped);
      },
      py::arg("paths"), guarded(),
      "The files under `paths` that the audit reads, in order: directories walked "
      "recursively, each entered once, files told by their content (docs/audit.md).");
  m.def(
      "audit_read",
      [](const std::string& path, int thumbnail_size, double import_seconds,
         const std::string& mtl_colors) {
        OvGcAuditOptions options;
        options.thumbnail_size = thumbnail_size;
        options.import_seconds = import_seconds;
        // An unknown encoding throws here, while the lock is still held and before the file is
        // read.
        options.mtl_colors = colors_named(mtl_colors);
        py::gil_scoped_release unlocked;
        return OvGcAudit_record_json(OvGcAudit_read(path, options));
      },
      py::arg("path"), py::arg("thumbnail_size") = 0, py::arg("import_seconds") = 0.0,
      py::arg("mtl_colors") = "linear", guarded(),
      "The audit's first step: the record of one file as JSON text. Assets are read by the "
      "isolated importer; a file that cannot be read gives a record with its error.");
  m.def(
      "audit_merge",
      [](const std::vector<std::string>& records, double near, double relative, bool by_name,
         const std::string& mtl_colors, bool html) {
        OvGcAuditOptions options;
        options.near = near;
        options.relative = relative;
        options.by_name = by_name;
        options.mtl_colors = colors_named(mtl_colors);
        py::gil_scoped_release unlocked;
        // One slot per record is made up front, so record i is read into files[i] and the merge
        // sees the records in the order given.
        std::vector<OvGcAuditFile> files(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
          std::string error;
          // The first record that fails stops the merge. The index counts from 0, so "record 1:
          // ..." means the second text. The exception is a plain C++ object until pybind11
          // translates it, and by then unwinding has destroyed `unlocked` and taken the lock back.
          if (!OvGcAudit_record_from_json(records[i], files[i], &error))
            throw py::value_error("record " + std::to_string(i) + ": " + error);  // no lock needed
        }
        // The records are moved into the merge, so `files` must not be used after this line; both
        // output forms are made from the report.
        const OvGcAuditReport report = OvGcAudit_merge(std::move(files), options);
        return html ? OvGcAudit_report_html(report) : OvGcAudit_report_json(report);
      },
      py::arg("records"), py::arg("near") = 2.0, py::arg("relative") = 0.02,
      py::arg("by_name") = false, py::arg("mtl_colors") = "linear", py::arg("html") = false,
      guarded(),
      "The audit's second step: records (audit_read's texts, in any order) merged into the "
      "report, as the JSON text of ovgc audit --json, or with html=True its page; "
      "mtl_colors is recorded in it, as the records were read.");
}

}  // namespace ovgc::python
