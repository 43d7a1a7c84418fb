#pragma once

#include <vector>

#include "common/json_parse.hpp"
#include "metadata/request_objects.hpp"

namespace zorvik {

// Refuses the first merged object whose source project was not written by the target slicer:
// its root metadata must carry the identity name with the identity value, or with the value
// the target's own root metadata gives that name.
void check_source_identity(const std::vector<MetadataObjectRecord>& records, const json& package_dialect,
                           const json& root_model);

}  // namespace zorvik
