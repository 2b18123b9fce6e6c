#ifndef OVGCAUDIT_H
#define OVGCAUDIT_H

// An audit of a whole library of assets and material files, in two steps that can run
// anywhere: each file read into its record (a value that travels as JSON between
// processes), then every record merged into one report of duplicates, near duplicates,
// missing textures and suspicious values. docs/audit.md gives the rules and the JSON.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <ovgcmtl.h>
#include <ovgcpbrmaterial.h>

#include "ovgcaudit_export.h"

/// One texture that a material uses, and what was found of its file.
struct OvGcAuditTexture {
  /// How the file was found.
  enum How {
    AS_WRITTEN,  ///< where the material names it
    BESIDE,      ///< by a fallback: its file name beside the material's file
    IN_FOLDER,   ///< by a fallback: in a textures/ or maps/ folder beside it
    ABOVE,       ///< by a fallback: the end of its path under a folder above
    ANY_CASE,    ///< by a fallback: in another case
    HELD,        ///< an image that the material's file holds itself
    MISSING,     ///< nowhere
    UNREADABLE,  ///< found, but not a regular file that can be read to its end
  };
  std::string map;   ///< the map: "texture", "bump map", "base_color_texture", …
  std::string file;  ///< as the material names it
  /// The file read (the lookup's first try when MISSING); for HELD, the image's name.
  std::string path;
  How how = MISSING;        ///< how the file was found
  std::string hash;         ///< the content's hash, 32 hex digits; empty unless read
  std::uint64_t bytes = 0;  ///< the content's size, when read
  /// The mean relative luminance of its texels in linear light, measured for the base
  /// colour texture of a metal (the metal rule); -1 where not measured.
  double luminance = -1;
};

/// One material of a file, with its textures and, when asked for, its picture.
struct OvGcAuditMaterial {
  OvGcAnyMaterial material;                ///< as the file's reader gave it
  std::vector<OvGcAuditTexture> textures;  ///< each map that names a file, in the model's order
  std::string thumbnail;  ///< a PNG file's bytes; empty when none was asked for or drawn
};

/// The record of one file: what it is and what it holds, or why it could not be read.
struct OvGcAuditFile {
  std::string path;                          ///< as the walk gave it
  std::string format;                        ///< "mtl", "gltf", "glb", "fbx", … (docs/audit.md)
  std::string error;                         ///< why it could not be read; empty when it was
  std::vector<OvGcAuditMaterial> materials;  ///< in the file's order; none after an error
};

/// How files are read and records merged.
struct OvGcAuditOptions {
  double near = 2.0;       ///< the largest ΔE 2000 of colours of near duplicates
  double relative = 0.02;  ///< the largest difference of their numbers, relative to the larger
  bool by_name = false;    ///< exact duplicates also have equal names
  /// How the colours of material files are encoded (docs/mtl.md).
  OvGcMtlColors mtl_colors = OvGcMtlColors::LINEAR;
  int thumbnail_size = 0;     ///< the side of each material's picture; 0 for none
  double import_seconds = 0;  ///< the isolated importer's time limit per file; 0: its default
};

/// The files under `paths`, in order: a file as given, a directory walked recursively with
/// its entries sorted by name, each directory entered once however links lead back to it,
/// and only the files whose content (or failing that, their extension) is of a format the
/// audit reads. `skipped` counts the other files.
OVGCAUDIT_API std::vector<std::string> OvGcAudit_walk(const std::vector<std::string>& paths,
                                                      long* skipped = nullptr);

/// The format of the file at `path` by its first bytes, or by its extension where they say
/// nothing; empty when it is none the audit reads (an image, a text).
OVGCAUDIT_API std::string OvGcAudit_format(const std::string& path);

/// The first step: the record of one file. An asset is read by the isolated importer, so
/// no file can crash the caller; a texture file is hashed as it streams. Never fails: a
/// file that cannot be read gives a record with its error. Safe to call from many threads.
OVGCAUDIT_API OvGcAuditFile OvGcAudit_read(const std::string& path,
                                           const OvGcAuditOptions& options = {});

/// A record as one JSON document, every field of each material in it.
OVGCAUDIT_API std::string OvGcAudit_record_json(const OvGcAuditFile& record);
/// The record that OvGcAudit_record_json wrote; false, with `error` set, for a text that is
/// not one.
OVGCAUDIT_API bool OvGcAudit_record_from_json(std::string_view json, OvGcAuditFile& record,
                                              std::string* error = nullptr);

/// A material of a file, named by both.
struct OvGcAuditPlace {
  std::string file;      ///< the file's path, as its record has it
  std::string material;  ///< the material's name
  long index = 0;        ///< the material's place in the file's record
};

/// A texture that is missing or unreadable, or found only by a fallback.
struct OvGcAuditTextureFinding {
  OvGcAuditPlace place;      ///< the material that names it
  OvGcAuditTexture texture;  ///< the texture, as the material's record has it
};

/// What one rule of the audit flags in one material (docs/audit.md lists the rules).
struct OvGcAuditFinding {
  std::string rule;      ///< the rule's name (OvGcAudit_rules)
  OvGcAuditPlace place;  ///< the material
  std::string message;   ///< what it found, for a person to read
};

/// One rule of the audit: its name and what it flags.
struct OvGcAuditRule {
  const char* name;         ///< "transparent", "name-reused", …
  const char* description;  ///< one line
};

/// Every rule of the audit, in the order of the report; `count` receives their number.
OVGCAUDIT_API const OvGcAuditRule* OvGcAudit_rules(std::size_t& count);

/// The second step's result: the records, sorted by path, and what was found across them,
/// every list in a fixed order (by file, then material), so that the report is the same
/// whatever order the records came in.
struct OvGcAuditReport {
  OvGcAuditOptions options;          ///< those the records were merged with
  std::vector<OvGcAuditFile> files;  ///< every record, by path
  /// Clusters of materials equal in every field (names aside unless by name), textures
  /// compared by content.
  std::vector<std::vector<OvGcAuditPlace>> duplicates;
  /// Clusters of materials linked by near equality, exact duplicates counted once.
  std::vector<std::vector<OvGcAuditPlace>> near_duplicates;
  std::vector<OvGcAuditTextureFinding> missing_textures;   ///< MISSING and UNREADABLE
  std::vector<OvGcAuditTextureFinding> fallback_textures;  ///< found by a fallback only
  std::vector<OvGcAuditFinding> findings;                  ///< by file, material and rule
  long materials = 0;                                      ///< across every file
  long unreadable_files = 0;                               ///< records with an error
  std::uint64_t duplicate_texture_bytes = 0;  ///< what keeping one file of each content saves
};

/// The second step: every record merged into the report. De-duplication works by keys and
/// buckets, never by comparing every pair.
OVGCAUDIT_API OvGcAuditReport OvGcAudit_merge(std::vector<OvGcAuditFile> records,
                                              const OvGcAuditOptions& options = {});

/// The report as the JSON document docs/audit.md describes, byte for byte the same for the
/// same records; thumbnails are left out.
OVGCAUDIT_API std::string OvGcAudit_report_json(const OvGcAuditReport& report);

/// The report as one HTML page that needs nothing else: the thumbnails embedded, its tables
/// sortable and filterable, near duplicates side by side.
OVGCAUDIT_API std::string OvGcAudit_report_html(const OvGcAuditReport& report);

#endif
