#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/json_parse.hpp"
#include "metadata/request_objects.hpp"

namespace zorvik {

// The layer config ranges XML of caller-computed ranges (`component_inputs.layer_config_ranges`),
// written with the option names of the target's `layer_config_ranges` descriptor; the empty
// text when no object has a range. Ranges without their own layer height take the project's.
std::string write_layer_config_ranges_xml(const json& data, const json& project, const json& descriptor);

// The layer config ranges XML of a merged request, rebuilt from each object's source text with
// objects renumbered and extruders mapped to output slots; the empty text when nothing is taken.
std::string write_merged_layer_config_ranges_xml(const std::vector<MetadataObjectRecord>& records,
                                                 const json& descriptor, std::size_t slot_count);

}  // namespace zorvik
