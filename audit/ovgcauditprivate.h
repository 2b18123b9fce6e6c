#ifndef OVGCAUDITPRIVATE_H
#define OVGCAUDITPRIVATE_H

// What the audit's sources share: a material and a record as JSON, the colours and numbers
// that near duplicates compare, and the words of the report. Private to the audit.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include <ovgcspace.h>

#include "ovgcaudit.h"

namespace ovgc::audit {

using Json = nlohmann::ordered_json;

/// The metallic factor from which a material is a metal, for the metal rule.
constexpr double kMetal = 0.5;

/// Every field of a material of either model (docs/audit.md, "Records"). Where `rename` is
/// given, each texture file name is written as rename(name).
Json material_json(const OvGcAnyMaterial& material,
                   std::string (*rename)(const std::string& file, const void* context) = nullptr,
                   const void* context = nullptr);
/// The material that material_json wrote; none for an object that is not one.
std::optional<OvGcAnyMaterial> material_from_json(const Json& json);

/// How a texture was found, in the report's words ("as written", "beside", "missing", …).
const char* how_name(OvGcAuditTexture::How how);

/// The material's colour as the report shows it: the diffuse colour of a classic material,
/// the base colour of a physically based one, linear as the model holds it.
OvGcColorValue shown_color(const OvGcAnyMaterial& material);
/// A colour value in #rrggbb, sRGB encoded.
std::string hex(const OvGcColorValue& linear);

/// The colours that near duplicates compare by ΔE 2000 (the first is the one shown), and
/// the numbers they compare by a relative tolerance, each in the model's own fields.
struct Measures {
  std::vector<OvGcColorValue> colors;  ///< linear sRGB
  std::vector<double> numbers;
  /// The number that varies most among materials of the model (the shininess, the
  /// roughness), by which the merge buckets them too.
  std::size_t spread = 0;
};
Measures measures(const OvGcAnyMaterial& material);

/// Base64 of `bytes`, and back (false for a text that is not Base64).

}  // namespace ovgc::audit

#endif
