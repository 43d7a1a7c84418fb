#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "common/json_parse.hpp"

namespace zorvik {

// One part of a model object. Parts of a merged object fill only label, part_id and
// source_part_id; parts of a plain request leave source_part_id 0.
struct MetadataPartRecord {
    std::string label;
    std::uint64_t part_id = 0;
    std::string name;
    std::uint64_t material_index = 0;
    std::uint64_t source_object_id = 0;
    std::uint64_t source_volume_id = 0;
    std::string matrix;  // the texts exactly as given (checked, not rewritten)
    std::string source_offset_x;
    std::string source_offset_y;
    std::string source_offset_z;
    std::uint64_t source_part_id = 0;
};

// One model object of the output package, in final build order. The source documents and values
// are views into the parsed request, which outlives the records: they are never copied.
struct MetadataObjectRecord {
    std::string label;  // "request.objects[i]" (merged) or "request" (plain)
    std::uint64_t model_index = 1;
    std::uint64_t assembly_id = 0;
    std::uint64_t source_assembly_id = 0;
    std::uint64_t source_model_index = 1;
    std::string source_file;
    std::string_view source_model_settings_xml;
    std::string_view source_layer_config_ranges_xml;
    std::string instance_id;
    std::string identify_id;
    std::vector<MetadataPartRecord> parts;
    std::vector<std::uint64_t> source_slot_output_indexes;
    std::uint64_t default_slot_output_index = 0;
    const json* source_slots = nullptr;          // the request's array, when given
    const json* source_root_metadata = nullptr;  // the request's object (merged objects)
    std::string transform;  // 12 number texts separated by blanks
    std::string offset;     // 3 number texts separated by blanks
    std::uint64_t face_count = 0;
};

struct RequestObjects {
    bool merged = false;  // the request has `objects`
    std::vector<MetadataObjectRecord> records;
};

MetadataObjectRecord init_object_record();

// The request's model objects: one per entry of `objects`, or exactly one for a plain
// request. Every refusal is a MetadataComponentsError.
// `held_parts`: a plain request's parts held back in simdjson's reading (the request's own "parts"
// is then an empty array standing in their place).
RequestObjects parse_request_objects(const json& request, const std::optional<simdjson::dom::element>& held_parts,
                                     std::size_t slot_count, bool emit_merged_slots_json);

std::vector<MetadataPartRecord> parse_object_parts(const json& object, const std::string& object_label);

}  // namespace zorvik
