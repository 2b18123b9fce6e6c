#ifndef OVGCGLTF_H
#define OVGCGLTF_H

// glTF 2.0 materials written as a glTF document, and one material as glTF's JSON object.
// Reading is OvGcAsset_read's (ovgcasset.h), which reads a .gltf or .glb file's materials
// from its JSON. docs/assets.md gives what is written.

#include <ostream>
#include <string>
#include <vector>

#include <ovgcpbrmaterial.h>

#include "ovgcasset.h"

/// Writes a glTF 2.0 document holding `materials` (a classic one as the default rule makes
/// it physically based), the textures, images and samplers they use, `extensionsUsed`, and
/// `asset` with its version and generator. A texture whose image is one of `images` (an
/// image the source file holds, "scene.glb#0") is written as a data URI with its bytes; any
/// other keeps its URI. A texture the document cannot hold (an image named as held but not
/// among `images`, a material file's separate metallic or roughness map) is left out with a
/// warning. Numbers are the shortest decimals that read back to the same double. False, with
/// an error, when the stream fails.
OVGCASSET_API bool OvGcGltf_write(std::ostream& out, const std::vector<OvGcAnyMaterial>& materials,
                                  const std::vector<OvGcAssetImage>& images,
                                  const OvGcAssetReport& report = {});

/// As above, into the file at `path`, written beside it and renamed over it once whole; an
/// existing file stays as it was when anything fails (with an UNREADABLE error).
OVGCASSET_API bool OvGcGltf_write_file(const std::string& path,
                                       const std::vector<OvGcAnyMaterial>& materials,
                                       const std::vector<OvGcAssetImage>& images,
                                       const OvGcAssetReport& report = {});

/// The material as the writer writes its object, on one line, but that each texture
/// reference carries "uri" (as the material names the image) in place of "index";
/// texCoord, scale, strength and KHR_texture_transform are kept, the sampler is not.
OVGCASSET_API std::string OvGcGltf_material_json(const OvGcAnyMaterial& material);

#endif
