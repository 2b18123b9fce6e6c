#ifndef OVGC_TOOL_IMAGES_H
#define OVGC_TOOL_IMAGES_H

// The images an asset holds, as the materials and preview commands give them out.

#include <string>
#include <string_view>
#include <vector>

#include <ovgcasset.h>

#include "command.h"

namespace tool {

/// The file name an image is extracted to: its asset's name without the extension, '_',
/// the image's index in the asset and its format ("BoxTextured_0.png"), so that the same
/// asset always gives the same names.
std::string extracted_name(const OvGcAssetImage& image);

/// Writes each image of `asset`, read from `path`, once under `dir` (made when missing,
/// one level), each through a hidden file beside it renamed into place, and then names
/// those files in every map of the materials that named the images. An image whose file
/// would be the asset or a texture it names is refused before anything is written.
Outcome extract_images(OvGcAssetContents& asset, const std::string& path, const std::string& dir);

/// The names of the images of `asset`, as its materials name them.
std::vector<std::string> held_names(const OvGcAssetContents& asset);

/// The bytes of the image of `asset` that a texture `name` stands for; empty when none.
std::string_view image_bytes(const OvGcAssetContents& asset, std::string_view name);

/// Says, once for each, that a map names an image the asset holds, which no other program
/// opens by that name, unless `extracted`.
void warn_of_held_images(const OvGcAssetContents& asset, const std::string& path);

}  // namespace tool

#endif
