#ifndef OVGCMTL_H
#define OVGCMTL_H

// Reading and writing Wavefront material libraries (.mtl) as RGBA materials. The mapping of
// statements to material fields is in docs/mtl.md.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <ovgcrgbamaterial_i.h>

#if defined(_WIN32)
#if defined(OVGCMTL_BUILDING)
#define OVGCMTL_API __declspec(dllexport)
#else
#define OVGCMTL_API __declspec(dllimport)
#endif
#else
#define OVGCMTL_API __attribute__((visibility("default")))
#endif

/// What the reader says about one line of its input. An error is a malformed line, which
/// is skipped; a warning is a statement the material cannot hold, or a duplicate name.
struct OvGcMtlDiagnostic {
  /// How bad it is: a WARNING leaves the line's meaning out, an ERROR the line.
  enum Kind { WARNING, ERROR };
  Kind kind;            ///< WARNING or ERROR
  long line;            ///< the number of the line, from 1
  std::string message;  ///< what was found, for a person to read
};

/// Receives each diagnostic as the reader meets it.
using OvGcMtlReport = std::function<void(const OvGcMtlDiagnostic&)>;

/// Reads every material of an MTL stream, in file order (duplicate names included). The
/// reader keeps one line at a time, so its memory is that of the materials it returns;
/// a line longer than 64 KiB is an error. File names are stored as text, never opened.
OVGCMTL_API std::vector<OvGcRGBAMaterial> OvGcMtl_read(std::istream& in,
                                                       const OvGcMtlReport& report = {});

/// Writes one material as an MTL block that reads back into an equal material for every
/// field the mapping covers. Numbers are written in their shortest round-trip form; line
/// breaks inside the name and the file names are written as blanks.
OVGCMTL_API void OvGcMtl_write(std::ostream& out, const OvGcRGBAMaterial& material);

#endif
