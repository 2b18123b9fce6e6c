#ifndef OVGCASSET_H
#define OVGCASSET_H

// The materials of 3D asset files: glTF 2.0 read from its JSON, and every format Assimp reads
// (FBX, COLLADA, 3DS, OBJ, PLY, Blender and some forty others), as physically based
// materials where the file has them, else classic RGBA materials. The mapping of each
// format's material properties to the material's fields is in docs/assets.md.

#include <functional>
#include <string>
#include <vector>

#include <ovgcdiagnostic.h>
#include <ovgcpbrmaterial.h>
#include <ovgcrgbamaterial_i.h>

#include "ovgcasset_export.h"

/// What the reader says about an asset file (material -1) or one of its materials (its
/// index, from 0, and its name). An error means the file could not be read, with its
/// cause: UNREADABLE, the file cannot be opened or read; MALFORMED, Assimp refused it, it
/// is not a glTF document, or it holds no materials; IMPORTER_FAILED, the isolated
/// importer crashed, ran out of time or gave no valid answer; OUT_OF_MEMORY, memory ran
/// out, in the caller or within the isolated importer's limit. A warning, that a property
/// was approximated or left out.
using OvGcAssetDiagnostic = OvGcDiagnostic;

/// Receives each diagnostic as the reader meets it.
using OvGcAssetReport = std::function<void(const OvGcAssetDiagnostic&)>;

/// An image file that an asset holds inside itself (a .glb's buffers, an FBX's media).
struct OvGcAssetImage {
  /// The texture file name the materials give it: the asset's file name, '#' and the
  /// image's index in the asset, from 0 ("scene.glb#0").
  std::string name;
  /// The image file's format, as its extension: Assimp's hint in lower case ("png", "jpg"),
  /// "tga" for texels the asset holds uncompressed, which are given as a TGA file; "bin"
  /// when the asset gives no usable hint.
  std::string format;
  std::string bytes;  ///< the whole image file
};

/// What an asset file holds for its materials.
struct OvGcAssetContents {
  std::vector<OvGcAnyMaterial> materials;  ///< the materials, in the file's order
  std::vector<OvGcAssetImage> images;      ///< every image the asset holds, in its order
};

/// How an asset is read.
struct OvGcAssetOptions {
  /// Also a material Assimp made up where no mesh of the asset uses it: the one named
  /// AI_DEFAULT_MATERIAL_NAME, or a glTF file's last material without a name of its own
  /// (where Assimp's glTF readers add theirs). By default it is left out.
  bool all_materials = false;
};

/// Reads the materials of the asset file at `path`, in the file's order, into `materials`,
/// which is emptied first: their classic views (OvGcAnyMaterial::as_classic). Assimp is
/// asked for no processing of the geometry, and logs nothing. Every value reaches the
/// material through its setters, so the usual clamping holds; a NaN or infinite value in
/// the file is left out with a warning. A material without a name is named "unnamed_" and
/// its index ("unnamed_3"), with '_' added until no other material of the file has that
/// name. False, after one error diagnostic (Assimp's own message, or "out of memory"), when
/// the file cannot be read, or when it holds no material but the one Assimp makes up
/// (AI_DEFAULT_MATERIAL_NAME); nothing is thrown. A texture file that is not where the
/// asset names it but is found as OvGcPreview_find_texture finds files (its file name
/// beside the asset, in textures/ or maps/ there, in any case) is named as found, relative
/// to the asset's folder, with a warning; backslashes become slashes.
///
/// Assimp runs in the calling process: a hostile file can crash, abort or hang the caller,
/// or take all its memory. Prefer OvGcAsset_read_isolated for files from elsewhere.
OVGCASSET_API bool OvGcAsset_read(const std::string& path, std::vector<OvGcRGBAMaterial>& materials,
                                  const OvGcAssetReport& report = {});

/// As above, with the materials of either model, the images the asset holds, and the
/// options. A .gltf or .glb file of glTF 2.0 is read from its JSON (its buffers too, for the
/// images it holds), in the calling process, every material of the document kept (used by a
/// mesh or not, a document without meshes too) as a physically based material with every
/// factor, texture and extension the material's tables have; a text that is no JSON, or
/// a .glb whose chunks go past its end, is the error "cannot read 'FILE': not a glTF
/// document: " and why. A
/// document of glTF 1.0, or whose materials are of KHR_materials_pbrSpecularGlossiness,
/// goes through Assimp. Every other file goes through Assimp (with the default material
/// Assimp adds where a mesh uses it): where Assimp gives physically based properties (base
/// colour, metallic, roughness, sheen, clear coat, transmission, volume, emissive
/// intensity, their textures) the material is physically based, else classic.
OVGCASSET_API bool OvGcAsset_read(const std::string& path, OvGcAssetContents& asset,
                                  const OvGcAssetReport& report = {},
                                  const OvGcAssetOptions& options = {});

/// Limits of one isolated import; 0 takes the default, which grows with the file's size S.
struct OvGcImportLimits {
  /// Wall-clock time; by default 30 s + 1 s per MiB of S; at most 10⁶ s. NaN or a
  /// negative value takes the default.
  double seconds = 0;
  /// Address space of the importer, in MiB; by default 1024 + 16 x S in MiB (rounded up).
  /// Never more than the caller's own hard limit. Not applied where the library is built
  /// with AddressSanitizer or ThreadSanitizer, which reserve terabytes of address space.
  unsigned long megabytes = 0;
};

/// As OvGcAsset_read, with the same materials and diagnostics, but Assimp runs in a child
/// process (the importer `ovgc-import`, installed in libexec/ovgc beside the library, or the
/// program the environment variable OVGC_IMPORTER names) within `limits`, so no file can
/// crash, hang or exhaust the caller; a glTF 2.0 document's JSON, which cannot, is read in
/// the calling process as OvGcAsset_read reads it. Safe in a multithreaded caller. A
/// crash, an abort, a hang or a runaway allocation in the importer becomes the file's
/// error: "the importer failed on this file: killed by signal 11", "the importer took more
/// than 30 s" or "the importer needed more than 1040 MB"; an answer that is cut short or
/// garbled is the importer's failure too, and is never used.
OVGCASSET_API bool OvGcAsset_read_isolated(const std::string& path,
                                           std::vector<OvGcRGBAMaterial>& materials,
                                           const OvGcAssetReport& report = {},
                                           const OvGcImportLimits& limits = {});

/// As above, with the images the asset holds, and the options. The importer's answer is
/// bounded by the file's size (64 MiB + 64 bytes for each of its bytes), images included.
OVGCASSET_API bool OvGcAsset_read_isolated(const std::string& path, OvGcAssetContents& asset,
                                           const OvGcAssetReport& report = {},
                                           const OvGcImportLimits& limits = {},
                                           const OvGcAssetOptions& options = {});

/// False where the library was built with AddressSanitizer or ThreadSanitizer, so the
/// isolated importer's memory is not limited (its time still is).
OVGCASSET_API bool OvGcAsset_limits_memory();

#endif
