#ifndef OVGC_TOOL_DIFF_H
#define OVGC_TOOL_DIFF_H

// The differences of two lists of materials, as the mtl and materials commands show them.

#include <string>
#include <vector>

#include <ovgcpbrmaterial.h>

#include "command.h"

namespace tool {

/// Pairs the materials of `a` with those of `b` by name: a name found once in each pairs
/// its two materials; a name found more than once in either, and the unnamed materials,
/// pair their k-th occurrence in `a` with the k-th in `b`, "by position". Writes, in `a`'s
/// order, each pair that differs with each differing field and both its values, then the
/// materials only in `a` (removed) and only in `b` (added); with `json`, one document
/// instead (docs/json.md). Numbers and colours count as equal within `tolerance`. Two
/// classic materials are compared by the classic fields; a pair with a physically based
/// material by the physically based fields, the classic one of them through the rule of
/// models(). UNEQUAL when anything differs.
Outcome diff(const std::vector<OvGcAnyMaterial>& a, const std::vector<OvGcAnyMaterial>& b,
             const std::string& a_name, const std::string& b_name, double tolerance, bool json);

}  // namespace tool

#endif
