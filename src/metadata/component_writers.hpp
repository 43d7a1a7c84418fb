#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "metadata/request_objects.hpp"

namespace zorvik {

// The slice information member: one header item per `slice_headers` entry of the package
// dialect, then the slice id when `metadata_components.slice_uuid` asks for one.
std::string write_slice_info_xml(const json& package_dialect, const json& request, const json& metadata_components);

// The plate summary member (JSON indented by 2) from the request's plate summary input and
// the target's `plate_summary` descriptor.
std::string build_plate_summary_json(const json& input, const json& descriptor);

// One `bbox_objects` entry: the bbox's area, the bbox itself, id, the input's layer height, name.
json build_plate_summary_object(const json& input, const json& bbox, std::uint64_t id, std::string_view name);

// The cut information member: one object per record with the descriptor's fixed cut id.
std::string write_cut_information_xml(const std::vector<MetadataObjectRecord>& records, bool merged,
                                      const json& descriptor);

// The per-layer G-code member: the descriptor's plate id and mode, no G-code.
std::string write_custom_gcode_per_layer_xml(const json& descriptor);

}  // namespace zorvik
