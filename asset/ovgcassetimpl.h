#ifndef OVGCASSETIMPL_H
#define OVGCASSETIMPL_H

// What the asset library shares with its importer program, ovgc-import: the check that a
// file can be read, and the importer's answer, a private stream of the diagnostics, every
// field of each material, the images the file holds, and an end line.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ovgcasset.h"

namespace ovgc::asset {

/// The importer's exit status when an allocation failed within its memory limit.
constexpr int kOutOfMemoryExit = 86;

/// Reports an error about a whole file through `report`, if any; false.
bool file_error(const OvGcAssetReport& report, const std::string& message,
                OvGcAssetDiagnostic::Cause cause);

/// True when `path` opens and its first byte reads (an empty file passes), with its size;
/// otherwise false after an UNREADABLE error diagnostic.
bool probe(const std::string& path, const OvGcAssetReport& report, std::uintmax_t& size);

/// The name the materials give the image `index` that the asset at `path` holds: its file
/// name, '#' and the index ("scene.glb#0").
std::string image_name(const std::string& path, std::size_t index);

/// The texture file `name` of the asset at `path`: as written, or where it is not there but
/// is found as the preview finds files, as found (relative to the asset's folder), after
/// `warn` was told so.
std::string texture_as_found(const std::string& path, const std::string& name,
                             const std::function<void(const std::string&)>& warn);

/// Names each material of `names` that has none "unnamed_" and its index, with '_' added
/// until no other material has that name.
void unique_names(std::vector<std::string>& names);

/// The classic views of the asset's materials (OvGcAnyMaterial::as_classic), into `materials`.
void classic_views(const OvGcAssetContents& asset, std::vector<OvGcRGBAMaterial>& materials);

/// Reads the materials of a .gltf or .glb file of glTF 2.0 from its JSON, as OvGcAsset_read
/// does. `taken` is false, and nothing is read or said, for a file that Assimp reads
/// instead: one of another extension, glTF 1.0, or materials of
/// KHR_materials_pbrSpecularGlossiness.
bool read_gltf(const std::string& path, OvGcAssetContents& asset, const OvGcAssetReport& report,
               bool& taken);

/// Append one line of the answer to `out`.
void encode(std::string& out, const OvGcAssetDiagnostic& diagnostic);
void encode(std::string& out, const OvGcAnyMaterial& material);
void encode(std::string& out, const OvGcAssetImage& image);
void encode_end(std::string& out, bool read);

/// The whole answer for the asset at `path`, read by OvGcAsset_read with `options`.
std::string answer(const std::string& path, const OvGcAssetOptions& options);

/// An answer as read back.
struct Answer {
  std::vector<OvGcAssetDiagnostic> diagnostics;  ///< in the order the reader gave them
  OvGcAssetContents asset;                       ///< in the file's order
  bool read = false;                             ///< what OvGcAsset_read returned
};

/// Reads a whole answer: false when it is cut short, garbled or followed by anything, when
/// an image has no name or a format that is not a short extension, or when it says the
/// file was not read but gives materials, images or no error.
bool decode(std::string_view text, Answer& answer);

/// The word of the importer's command line that asks for every material.
constexpr std::string_view kAllMaterials = "all";

/// The importer's start, from its command line "ovgc-import FILE MEGABYTES CPU_SECONDS
/// [all]": closes every descriptor above standard error, limits the address space to
/// MEGABYTES (0: no limit), the processor time to CPU_SECONDS and core files to none, and
/// makes a failed allocation exit with kOutOfMemoryExit; the options of the read, in
/// `options`. False on any other command line.
bool start_importer(int argc, char** argv, OvGcAssetOptions& options);

}  // namespace ovgc::asset

#endif
