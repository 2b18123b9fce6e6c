#ifndef OVGCMTL_H
#define OVGCMTL_H

// Reading and writing Wavefront material libraries (.mtl): classic blocks as RGBA materials,
// blocks with the physically based statements (Pr, Pm, ...) as physically based materials.
// The mapping of statements to material fields is in docs/mtl.md.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <ovgcdiagnostic.h>
#include <ovgcpbrmaterial.h>
#include <ovgcrgbamaterial_i.h>

#include "ovgcmtl_export.h"

/// What the reader says about one line of its input (`line`, from 1), or the writer about
/// a material (line 0). An error is a malformed line, which is skipped (MALFORMED), or
/// input that could not be read (UNREADABLE, line 0 when the stream could not be read at
/// all); a warning is a statement the material cannot hold, a duplicate name, or something
/// the writer cannot carry.
using OvGcMtlDiagnostic = OvGcDiagnostic;

/// Receives each diagnostic as the reader or the writer meets it.
using OvGcMtlReport = std::function<void(const OvGcMtlDiagnostic&)>;

/// Receives each material as the reader completes it.
using OvGcMtlSink = std::function<void(const OvGcRGBAMaterial&)>;

/// The grey a material without a Kd statement or a diffuse texture takes, in each channel;
/// one with a diffuse texture takes white, so that the texture shows as it is.
constexpr double OVGC_MTL_DEFAULT_DIFFUSE = 0.6;

/// Reads an MTL stream and hands each material to `sink`, in file order, as soon as the
/// next newmtl or the end of the input closes it; the reader keeps one material and one
/// line at a time, however large the input. Lines end at LF, CRLF or a lone CR; a line
/// longer than 64 KiB is an error. The stream is read through its buffer: its state and
/// exception mask are left as they are, and nothing is thrown. False, after an error
/// diagnostic, when the stream could not be read to its end (it had failed before, or a
/// read failed); the materials read until then have been handed out.
OVGCMTL_API bool OvGcMtl_read_each(std::istream& in, const OvGcMtlSink& sink,
                                   const OvGcMtlReport& report = {});

/// Reads every material of an MTL stream, as OvGcMtl_read_each does, and gives them in file
/// order; a name given again is kept and warned about. File names are stored as text,
/// never opened.
OVGCMTL_API std::vector<OvGcRGBAMaterial> OvGcMtl_read(std::istream& in,
                                                       const OvGcMtlReport& report = {});

/// Writes one material as an MTL block, numbers in their shortest round-trip form. It
/// reads back into an equal material, except for what `report` is told of, one warning
/// each (line 0): colour names and alpha, the fields the format has no statement for, NaN
/// numbers (their statements are left out), line breaks in a text (written as blanks), the
/// blanks around a text, a map that is on without a file name or whose file name starts
/// with '-' (the map is left out), and the file name of a map that is off. A name with no
/// text left once trimmed is written as "unnamed". No block changes the material before it.
OVGCMTL_API void OvGcMtl_write(std::ostream& out, const OvGcRGBAMaterial& material,
                               const OvGcMtlReport& report);

/// OvGcMtl_write with no one told.
OVGCMTL_API void OvGcMtl_write(std::ostream& out, const OvGcRGBAMaterial& material);

/// How a file's colours (Kd, Ka, Ks, Ke, Ps) are encoded. A material's colours are linear
/// (OvGc_material_color), and so are a file's by default; SRGB is for the files of tools
/// that write sRGB-encoded values: they are decoded on reading and encoded on writing by
/// the sRGB transfer function (OvGc_srgb_to_linear, OvGc_linear_to_srgb).
enum class OvGcMtlColors { LINEAR, SRGB };

/// How a material file is read and written.
struct OvGcMtlOptions {
  OvGcMtlColors colors = OvGcMtlColors::LINEAR;  ///< how the file's colours are encoded
};

/// Receives each material, of either model, as the reader completes it.
using OvGcMtlAnySink = std::function<void(const OvGcAnyMaterial&)>;

/// As OvGcMtl_read_each, but a block with a physically based statement (Pr, Pm, Ps, Pc,
/// Pcr, aniso, anisor, map_Pr, map_Pm, map_Ps, norm) is read as a physically based
/// material, the statements it shares with the classic model (Kd, d, Tr, Ke, Ni, map_Kd,
/// map_Ke) taken into its own fields and the classic ones it has no field for (Ka, Ks, Ns,
/// illum, map_Bump, refl) skipped with a warning; every other block is the RGBA material
/// OvGcMtl_read_each gives. The diagnostics of a block are given when it ends, in line
/// order.
OVGCMTL_API bool OvGcMtl_read_each(std::istream& in, const OvGcMtlAnySink& sink,
                                   const OvGcMtlReport& report, const OvGcMtlOptions& options);

/// Every material of an MTL stream, as the reader of either model gives them, with the
/// duplicate names warned about as OvGcMtl_read does.
OVGCMTL_API std::vector<OvGcAnyMaterial> OvGcMtl_read_any(std::istream& in,
                                                          const OvGcMtlReport& report = {},
                                                          const OvGcMtlOptions& options = {});

/// Writes a material of either model as an MTL block that the reader of either model
/// reads back into an equal material (within a tolerance, for the emissive strength and
/// the anisotropy rotation, which the file holds as products), colours encoded as
/// `options` says. A classic material is written as OvGcMtl_write writes it; a physically
/// based one with its Pr and Pm always (so that it reads back physically based) and the
/// statements of each extension that is on. What the format cannot carry is warned about
/// by the field's glTF name (a factor away from its default, a texture, an extension that
/// is on), as are the texture options it has none for.
OVGCMTL_API void OvGcMtl_write(std::ostream& out, const OvGcAnyMaterial& material,
                               const OvGcMtlReport& report, const OvGcMtlOptions& options);

#endif
