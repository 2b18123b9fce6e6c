#ifndef OVGCGLTFTEST_H
#define OVGCGLTFTEST_H

// What the asset tests read from a glTF document's JSON themselves, apart from the library.

#include <string>

#include <nlohmann/json.hpp>

namespace ovgc::test {

/// The file name glTF gives a texture: its image's uri, or for an image inside the file,
/// the file's name, '#' and the image's index among the embedded ones.
inline std::string texture_name(const nlohmann::json& doc, const nlohmann::json& ref,
                                const std::string& file) {
  const nlohmann::json& image =
      doc["images"][doc["textures"][ref["index"].get<int>()]["source"].get<int>()];
  if (image.contains("uri") && image["uri"].get<std::string>().rfind("data:", 0) != 0)
    return image["uri"];
  int embedded = 0;
  for (const auto& other : doc["images"]) {
    if (&other == &image) break;
    embedded += !other.contains("uri") || other["uri"].get<std::string>().rfind("data:", 0) == 0;
  }
  return file + "#" + std::to_string(embedded);
}

}  // namespace ovgc::test

#endif
