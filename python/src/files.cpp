// Files: material libraries read and written, and the materials of any asset, with the
// readers' diagnostics as warnings and their failures as exceptions.

#include <pybind11/stl.h>

#include <ovgcmtl.h>
#ifdef OVGC_PYTHON_ASSETS
#include <ovgcasset.h>
#include <ovgcgltf.h>
#endif

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "materials.h"
#include "module.h"
#include "ovgcfile.h"

namespace ovgc::python {

namespace {

using Diagnostics = std::vector<OvGcDiagnostic>;

/// The diagnostic that failed a whole read, if any: an error about no line or material,
/// or one that stopped the reading (a read that failed, memory).
const OvGcDiagnostic* failure(const Diagnostics& diagnostics) {
  for (const OvGcDiagnostic& d : diagnostics)
    if (d.kind == OvGcDiagnostic::ERROR &&
        ((d.line == 0 && d.material < 0) || d.cause == OvGcDiagnostic::UNREADABLE ||
         d.cause == OvGcDiagnostic::OUT_OF_MEMORY))
      return &d;
  return nullptr;
}

/// Raises the failure among the diagnostics, if any, else warns of them.
void report(const Diagnostics& diagnostics, const std::string& path) {
  if (const OvGcDiagnostic* failed = failure(diagnostics)) raise(*failed, path);
  warn(diagnostics, path);
}

/// The materials as objects of their classes, after the diagnostics were warned of or the
/// failure raised.
py::list finished(const std::vector<OvGcAnyMaterial>& materials, const Diagnostics& diagnostics,
                  const std::string& path) {
  // Reporting comes before any object is built, so a failed read raises and whatever was read up
  // to then is dropped.
  report(diagnostics, path);
  py::list out;
  // pbr() is null for a classic material, and classic() is read in that case. py::cast copies what
  // it is given by reference, so the list does not depend on the vector.
  for (const OvGcAnyMaterial& material : materials)
    out.append(material.pbr() ? py::cast(*material.pbr()) : py::cast(*material.classic()));
  return out;
}

// Linear is what the options hold from the start, so that name changes nothing. The comparison is
// exact: 'sRGB' is refused with a ValueError.
OvGcMtlOptions mtl_options(const std::string& colors) {
  OvGcMtlOptions options;
  if (colors == "srgb")
    options.colors = OvGcMtlColors::SRGB;
  else if (colors != "linear")
    throw py::value_error("colors are 'linear' or 'srgb', not '" + colors + "'");
  return options;
}

py::list read_mtl(const std::string& path, const std::string& colors) {
  // The colours are checked before the file is opened, so a wrong name is a ValueError even where
  // the file is missing.
  const OvGcMtlOptions options = mtl_options(colors);
  std::ifstream in(path, std::ios::binary);
  if (!in) raise_os_error(path);
  std::vector<OvGcAnyMaterial> materials;
  Diagnostics diagnostics;
  {
    // Other Python threads can run during the read. Until the block ends nothing may touch a
    // Python object, which is why the callback just appends to a C++ vector.
    py::gil_scoped_release unlocked;
    materials = OvGcMtl_read_any(
        in, [&](const OvGcDiagnostic& d) { diagnostics.push_back(d); }, options);
  }
  return finished(materials, diagnostics, path);
}

// For 'a.mtl' the size is 5 and the dot is at 1, which leaves 4: the dot and three letters. A path
// with no dot, or with an extension of another length, is turned away before substr.
bool is_mtl(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.size() - dot != 4) return false;
  std::string extension = path.substr(dot + 1);
  // Setting bit 0x20 lowers ASCII letters: 'M' (0x4D) becomes 'm' (0x6D). Other characters may
  // change too, but none of them turns into m, t or l.
  for (char& c : extension) c = static_cast<char>(c | 0x20);
  return extension == "mtl";
}

py::list read_materials(const std::string& path, bool isolated, bool all_materials,
                        double import_seconds, unsigned long import_megabytes) {
  // A .mtl path is read in this process, so `isolated`, the limits and `all_materials` have no
  // effect on it, and its colours are taken as linear.
  if (is_mtl(path)) return read_mtl(path, "linear");
#ifdef OVGC_PYTHON_ASSETS
  OvGcAssetContents asset;
  Diagnostics diagnostics;
  {
    py::gil_scoped_release unlocked;
    // Within this block the name hides the function report(); it just collects, as the interpreter
    // lock is released here. finished() calls the function afterwards.
    const auto report = [&](const OvGcDiagnostic& d) { diagnostics.push_back(d); };
    OvGcAssetOptions options;
    options.all_materials = all_materials;
    if (isolated) {
      OvGcImportLimits limits;
      limits.seconds = import_seconds;
      limits.megabytes = import_megabytes;
      OvGcAsset_read_isolated(path, asset, report, limits, options);
    } else {
      OvGcAsset_read(path, asset, report, options);
    }
  }
  return finished(asset.materials, diagnostics, path);
#else
  (void)isolated, (void)all_materials, (void)import_seconds, (void)import_megabytes;
  throw py::value_error(path +
                        ": this module was built without the asset library, which reads only "
                        "material files (.mtl) here (Debian: libassimp-dev)");
#endif
}

// The colours and then each material are checked before the file is opened, and the whole text is
// made in memory, so an exception on the way leaves the file at `path` as it was.
void write_mtl(const std::string& path, const py::iterable& materials, const std::string& colors) {
  const OvGcMtlOptions options = mtl_options(colors);
  std::vector<OvGcAnyMaterial> held;
  for (const py::handle m : materials) held.push_back(any_of(m));
  Diagnostics diagnostics;
  std::ostringstream text;
  for (std::size_t i = 0; i < held.size(); ++i)
    OvGcMtl_write(
        text, held[i],
        [&](const OvGcDiagnostic& d) {
          // Each call writes one material, so its position and name come from this loop: for the
          // third material the index is set to 2.
          diagnostics.push_back(d);
          diagnostics.back().material = static_cast<long>(i);
          diagnostics.back().name = std::string(held[i].get().get_name().view());
        },
        options);
  const std::string bytes = text.str();
  file::Replacement out;
  if (!out.open(path)) raise_os_error(path);
  if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size()) {
    // discard() may change errno, so it is saved first. A short fwrite need not set it, and EIO
    // then gives the exception a cause.
    const int error = errno;
    out.discard();
    errno = error ? error : EIO;
    raise_os_error(path);
  }
  if (!out.commit()) raise_os_error(path);
  // The warnings come after the commit: a caller whose filters turn them into exceptions still
  // finds the new file in place.
  warn(diagnostics, path);
}

#ifdef OVGC_PYTHON_ASSETS
void write_gltf(const std::string& path, const py::iterable& materials) {
  std::vector<OvGcAnyMaterial> held;
  for (const py::handle m : materials) held.push_back(any_of(m));
  Diagnostics diagnostics;
  {
    // The materials were gathered before this point because iterating and any_of() work on Python
    // objects, which need the lock.
    py::gil_scoped_release unlocked;
    OvGcGltf_write_file(path, held, {}, [&](const OvGcDiagnostic& d) { diagnostics.push_back(d); });
  }
  // A failed write is known from its diagnostics, so this goes through report(), which can raise,
  // where write_mtl calls warn().
  report(diagnostics, path);
}
#endif

}  // namespace

// read_materials is bound in both builds with one signature, so without the asset library it still
// reads .mtl files and raises a ValueError for others. write_gltf exists only with that library.
void bind_files(py::module_& m) {
  m.def("read_mtl", &read_mtl, py::arg("path"), py::arg("colors") = "linear", guarded(),
        "The materials of a Wavefront material library, in file order: Material objects, "
        "and PBRMaterial objects for the blocks with physically based statements (Pr, Pm, "
        "...). The file's colours are linear, or with colors='srgb' sRGB-encoded, decoded. "
        "Statements the material cannot hold are DiagnosticWarning warnings, malformed lines "
        "DiagnosticError warnings (the line is skipped); OSError when the file cannot be "
        "read.");
  m.def("read_materials", &read_materials, py::arg("path"), py::arg("isolated") = true,
        py::arg("all_materials") = false, py::arg("import_seconds") = 0.0,
        py::arg("import_megabytes") = 0, guarded(),
        "The materials of any asset file (glTF, FBX, COLLADA, OBJ, ... through Assimp; a "
        ".mtl file as read_mtl reads it): Material objects, and PBRMaterial objects for the "
        "physically based materials of a glTF file. With `isolated` the importer "
        "runs in a child process within `import_seconds` and `import_megabytes` (0 for the "
        "defaults, which grow with the file), so no file can crash or hang the caller. What "
        "was approximated or left out comes as DiagnosticWarning warnings; a file that cannot "
        "be read raises OSError, one that cannot be imported ValueError, one whose import ran "
        "out of memory MemoryError. `all_materials` keeps the material the importer made up.");
#ifdef OVGC_PYTHON_ASSETS
  m.def("write_gltf", &write_gltf, py::arg("path"), py::arg("materials"), guarded(),
        "Writes the materials (a PBRMaterial as it is, a Material as the default rule makes it "
        "physically based) as a glTF 2.0 document, with the textures they use by their URIs. "
        "The file is replaced whole or not at all; a texture the document cannot hold (an "
        "image that the source file held, 'scene.glb#0', a material file's separate metallic "
        "or roughness map) is left out with a DiagnosticWarning. OSError when it cannot be "
        "written.");
#endif
  m.def("write_mtl", &write_mtl, py::arg("path"), py::arg("materials"),
        py::arg("colors") = "linear", guarded(),
        "Writes the materials of either model as a material library that read_mtl reads "
        "back into equal materials, colours linear or with colors='srgb' sRGB-encoded. The file is "
        "replaced whole or not at all; what the format cannot carry "
        "comes as DiagnosticWarning warnings. OSError when it cannot be written.");
}

}  // namespace ovgc::python
