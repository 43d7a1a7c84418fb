#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <tinyxml2.h>

#include "common/json_parse.hpp"
#include "metadata/request_objects.hpp"

namespace zorvik {

// The model settings member of a plain request: one object made of the request's parts, one
// plate from request.plate with the bed type, the filament maps the target asks for and the
// model fields of the emitted resources.
std::string write_request_model_settings_xml(const json& request, const std::vector<MetadataPartRecord>& parts,
                                             std::string_view bed_type, std::string_view bed_type_source,
                                             const json& model_field_paths, const json& metadata_components,
                                             bool qidi_studio);

// The model settings member of a merged request: objects, parts and plates copied out of each
// source project's model settings, renumbered, with extruders mapped to the output project's
// slots and each object on the plate its source put it on.
std::string write_merged_model_settings_xml(const std::vector<MetadataObjectRecord>& records,
                                            std::string_view bed_type, const json& model_field_paths,
                                            std::size_t slot_count, bool emit_merged_slots_json);

// The "extruder" metadata after `extruder` among its siblings, or nullptr. A source may hold several
// on one element and a reader takes the last, so every one is mapped.
tinyxml2::XMLElement* next_extruder_metadata(tinyxml2::XMLElement& extruder);

// Maps one "extruder" metadata element from a source extruder to an output slot. False when
// `allow_excluded` is set and the source slot is the excluded one (the value is then left unchanged).
bool remap_extruder_metadata(tinyxml2::XMLElement& extruder, const MetadataObjectRecord& record, std::size_t slot_count,
                             bool allow_excluded);

}  // namespace zorvik
