#pragma once

#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// The one bed type of the package and where it came from (also the label of its text check).
struct BedTypeChoice {
    std::string value;
    std::string source;  // "project.curr_bed_type" or "request.plate.bed_type"
};

// The project's `curr_bed_type`, else the request plate's `bed_type`; both empty, or both
// given and different, is refused.
BedTypeChoice resolve_bed_type(const json& project, const json& plate);

}  // namespace zorvik
