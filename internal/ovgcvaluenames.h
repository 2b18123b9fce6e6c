#ifndef OVGCVALUENAMES_H
#define OVGCVALUENAMES_H

// The names by which the program and the Python module call the colour differences and the
// gamut mappings. Private to the project.

#include <string_view>

#include "ovgcspace.h"

namespace ovgc::names {

/// The colour difference named `name` ("76", "94", "cmc", "2000", "ok"); false, with
/// `metric` unchanged, for another name.
inline bool metric_named(std::string_view name, OvGcDeltaE& metric) {
  static constexpr struct {
    const char* name;
    OvGcDeltaE metric;
  } kMetrics[] = {{"76", OvGcDeltaE::E76},
                  {"94", OvGcDeltaE::E94},
                  {"cmc", OvGcDeltaE::CMC},
                  {"2000", OvGcDeltaE::E2000},
                  {"ok", OvGcDeltaE::OK}};
  for (const auto& m : kMetrics)
    if (name == m.name) return metric = m.metric, true;
  return false;
}

/// What a refused metric's message lists.
inline constexpr const char* kMetricNames = "76, 94, cmc, 2000 or ok";

/// The gamut mapping named `name` ("css", "clip"); false, with `method` unchanged, else.
inline bool gamut_named(std::string_view name, OvGcGamut& method) {
  if (name != "css" && name != "clip") return false;
  method = name == "css" ? OvGcGamut::CSS : OvGcGamut::CLIP;
  return true;
}

/// What a refused gamut mapping's message lists.
inline constexpr const char* kGamutNames = "css or clip";

}  // namespace ovgc::names

#endif
