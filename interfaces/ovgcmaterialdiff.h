#ifndef OVGCMATERIALDIFF_H
#define OVGCMATERIALDIFF_H

// Which fields of two materials differ.

#include <functional>

#include "ovgcdefs.h"
#include "ovgcmaterial_i.h"

/// Compares `a` with `b` field by field, by the rules and in the order of
/// OvGcMaterial::is_equal_to, which is built on the same list, and calls `differs` with the
/// dump label of each field that is not equal ("shininess", "texture filename", "diffuse
/// color", ...). True when none differs, exactly when `a.is_equal_to(b, tolerance)`.
OVGC_API bool OvGc_material_differences(const OvGcMaterial& a, const OvGcMaterial& b,
                                        double tolerance,
                                        const std::function<void(const char* label)>& differs);

#endif
