#ifndef OVGCASSET_H
#define OVGCASSET_H

// The materials of 3D asset files of every format Assimp reads (glTF 2.0, FBX, COLLADA, 3DS,
// OBJ, PLY, Blender and some forty others), as RGBA materials. The mapping of each format's
// material properties to the material's fields is in docs/assets.md.

#include <functional>
#include <string>
#include <vector>

#include <ovgcrgbamaterial_i.h>

#if defined(_WIN32)
#if defined(OVGCASSET_BUILDING)
#define OVGCASSET_API __declspec(dllexport)
#else
#define OVGCASSET_API __declspec(dllimport)
#endif
#else
#define OVGCASSET_API __attribute__((visibility("default")))
#endif

/// What the reader says about an asset file or one of its materials. An error means the
/// file could not be read; a warning, that a property was approximated or left out.
struct OvGcAssetDiagnostic {
  /// How bad it is: an ERROR loses the file, a WARNING one property.
  enum Kind { WARNING, ERROR };
  Kind kind;            ///< WARNING or ERROR
  long material;        ///< the material's index in the file, from 0; -1 for the file
  std::string name;     ///< the material's name; empty for the file
  std::string message;  ///< what was found, for a person to read
};

/// Receives each diagnostic as the reader meets it.
using OvGcAssetReport = std::function<void(const OvGcAssetDiagnostic&)>;

/// Reads the materials of the asset file at `path` through Assimp, in the file's order
/// (with the default material Assimp adds where a mesh has none), into `materials`, which
/// is emptied first. Assimp is asked for no processing of the geometry, and logs nothing.
/// Every value reaches the material through its setters, so the usual clamping holds; a
/// NaN or infinite value in the file is left out with a warning. False, after an error
/// diagnostic with Assimp's own message, when the file cannot be read; nothing is thrown.
OVGCASSET_API bool OvGcAsset_read(const std::string& path, std::vector<OvGcRGBAMaterial>& materials,
                                  const OvGcAssetReport& report = {});

#endif
