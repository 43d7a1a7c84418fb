/*
 * Turns a parsed metadata request into MetadataObjectRecord values in build order. A merged
 * request, one with `objects`, gives one record per entry; a plain request gives a single record
 * built from the request itself. Plain requests read full part records, possibly from parts held
 * in simdjson's reading and built one at a time. Merged objects read only part and source part
 * ids, plus their source documents, slots, root metadata and transforms. Identity rules span all
 * records: unique assembly ids and part ids, model_index counting 1, 2, ... in order, and no
 * assembly id equal to any part id.
 */
#include "metadata/request_objects.hpp"

#include <set>
#include <string_view>

#include "common/json_parse_dom.hpp"
#include "common/value_readers.hpp"
#include "metadata/field_checks.hpp"
#include "metadata/number_text.hpp"
#include "metadata/strict_input.hpp"
#include "metadata/text_checks.hpp"

namespace zorvik {
namespace {

// The longest path a file system takes.
constexpr std::size_t max_source_file_bytes = 4096;

// For example, indexed("request", ".parts", 2) gives "request.parts[2]".
std::string indexed(std::string_view label, std::string_view member, std::size_t index) {
    return std::string(label) + std::string(member) + "[" + std::to_string(index) + "]";
}

// Refuses the whole list at the first entry that read_nonnegative_integer does not accept, with
// one message for any such entry.
std::vector<std::uint64_t> read_slot_output_indexes(const json& object, const std::string& label) {
    const json& entries = require_array(object, "source_slot_output_indexes", label, false);
    std::vector<std::uint64_t> indexes;
    indexes.reserve(entries.size());
    for (const json& entry : entries) {
        if (const std::optional<std::uint64_t> index = read_nonnegative_integer(entry)) {
            indexes.push_back(*index);
        } else {
            throw_metadata_components_error(label + ".source_slot_output_indexes must contain indexes");
        }
    }
    return indexes;
}

// Keeps a pointer to the request's object, not a copy, so the request must outlive the record.
// Every value must be text, and every name and value must pass require_xml_text.
void read_source_root_metadata(const json& object, MetadataObjectRecord& record) {
    const std::string& label = record.label;
    record.source_root_metadata = &require_object(object, "source_root_metadata", label);
    for (const auto& [name, value] : record.source_root_metadata->items()) {
        if (!value.is_string()) throw_metadata_components_error(label + ".source_root_metadata values must be text");
        require_xml_text(name, label + ".source_root_metadata name");
        require_xml_text(value.get_ref<const std::string&>(), label + ".source_root_metadata value");
    }
}

// The members only a merged object carries, in their reading order (up to its parts).
void read_merged_source_members(const json& object, MetadataObjectRecord& record, bool emit_merged_slots_json) {
    const std::string& label = record.label;
    record.source_assembly_id = require_integer_id(object, "source_assembly_id", label);
    if (object.contains("source_model_index")) {
        // When the member is absent, the record keeps its default of 1. A given 0 is refused
        // because build indexes count from 1.
        record.source_model_index = require_integer_id(object, "source_model_index", label);
        if (record.source_model_index == 0) {
            throw_metadata_components_error(label + ".source_model_index must be a one-based build index");
        }
    }
    record.source_model_settings_xml = require_metadata_text(object, "source_model_settings_xml", label, false);
    if (object.contains("source_layer_config_ranges_xml")) {
        record.source_layer_config_ranges_xml =
            require_metadata_text(object, "source_layer_config_ranges_xml", label, true);
    }
    record.face_count = require_integer_id(object, "face_count", label);
    // Only part and source part ids are read here; the cross-object part_id uniqueness check is
    // done by the caller.
    record.parts = parse_object_parts(object, label);
    record.source_slot_output_indexes = read_slot_output_indexes(object, label);
    // When no default is given, it is the first listed slot index. With indexes [4, 2], the
    // default is 4.
    record.default_slot_output_index = object.contains("default_slot_output_index")
                                           ? require_integer_id(object, "default_slot_output_index", label)
                                           : record.source_slot_output_indexes.front();
    // When present, source_slots is kept as a pointer into the request. When absent, it is
    // demanded only if emit_merged_slots_json is set; otherwise the pointer stays null.
    if (object.contains("source_slots")) {
        record.source_slots = &require_array(object, "source_slots", label, false);
    } else if (emit_merged_slots_json) {
        require_metadata_member(object, "source_slots", label);
    }
}

std::vector<MetadataPartRecord> parse_request_parts(const json& request, const std::optional<simdjson::dom::element>& held,
                                                    std::size_t slot_count, std::uint64_t assembly_id) {
    // Held parts are a non-empty array: the request's own member only stands in their place.
    const json& entries = held ? request.at("parts") : require_array(request, "parts", "request", false);
    std::vector<MetadataPartRecord> parts;
    parts.reserve(entries.size());
    std::set<std::uint64_t> seen;
    // Reads one entry, then checks its number texts, and only then its identity. The identity
    // checks refuse a part_id equal to assembly_id, a part_id already seen, or a material_index
    // not below slot_count: slot_count 4 allows indexes 0 to 3.
    const auto read_part = [&](const json& entry, std::size_t j) {
        if (!entry.is_object()) throw_metadata_components_error("request.parts entries must be objects");
        MetadataPartRecord part;
        part.label = indexed("request", ".parts", j);
        const std::string& label = part.label;
        part.part_id = require_integer_id(entry, "part_id", label);
        part.name = require_metadata_text(entry, "name", label, false);
        part.material_index = require_integer_id(entry, "material_index", label);
        part.source_object_id = require_integer_id(entry, "source_object_id", label);
        part.source_volume_id = require_integer_id(entry, "source_volume_id", label);
        part.matrix = require_metadata_text(entry, "matrix", label, false);
        part.source_offset_x = require_metadata_text(entry, "source_offset_x", label, false);
        part.source_offset_y = require_metadata_text(entry, "source_offset_y", label, false);
        part.source_offset_z = require_metadata_text(entry, "source_offset_z", label, false);

        // The matrix must hold 16 numbers and each offset exactly one. The parsed values are not
        // kept.
        parse_numeric_text(part.matrix, 16, label + ".matrix");
        parse_numeric_text(part.source_offset_x, 1, label + ".source_offset_x");
        parse_numeric_text(part.source_offset_y, 1, label + ".source_offset_y");
        parse_numeric_text(part.source_offset_z, 1, label + ".source_offset_z");

        if (part.part_id == assembly_id) throw_metadata_components_error("request assembly_id conflicts with a part_id");
        // insert reports false for a part_id already in the set, which marks the duplicate.
        if (!seen.insert(part.part_id).second) throw_metadata_components_error("request.parts contains a duplicate part_id");
        if (part.material_index >= slot_count) {
            throw_metadata_components_error("request.parts material_index is outside the project slot range");
        }
        parts.push_back(std::move(part));
    };
    if (!held) {
        for (std::size_t j = 0; j < entries.size(); ++j) read_part(entries.at(j), j);
        return parts;
    }
    // Each held part is built, read and let go: the request never holds all of them as documents.
    const simdjson::dom::array held_entries = held->get_array().value_unsafe();
    std::size_t j = 0;
    // j counts from 0, as on the plain path, so both paths label parts "request.parts[j]".
    for (const simdjson::dom::element entry : held_entries) read_part(build_json_part(entry, "metadata request"), j++);
    return parts;
}

}  // namespace

// A fresh record starts with model_index and source_model_index at 1 and every id at 0.
MetadataObjectRecord init_object_record() { return MetadataObjectRecord{}; }

RequestObjects parse_request_objects(const json& request, const std::optional<simdjson::dom::element>& held_parts,
                                     std::size_t slot_count, bool emit_merged_slots_json) {
    RequestObjects result;
    // Only the presence of `objects` decides the form; its type is checked by require_array below.
    result.merged = request.is_object() && request.contains("objects");
    const json* entries = result.merged ? &require_array(request, "objects", "request", false) : nullptr;
    // A plain request counts as one object: the request itself.
    const std::size_t object_count = entries != nullptr ? entries->size() : 1;
    result.records.reserve(object_count);

    std::set<std::uint64_t> assembly_ids;
    std::set<std::uint64_t> part_ids;
    for (std::size_t i = 0; i < object_count; ++i) {
        const json& object = entries != nullptr ? entries->at(i) : request;
        MetadataObjectRecord record = init_object_record();
        record.label = result.merged ? indexed("request", ".objects", i) : "request";
        const std::string& label = record.label;
        if (result.merged && !object.is_object()) throw_metadata_components_error(label + " must be an object");

        // A plain request takes model_index 1, which matches i + 1 for its one pass. Merged
        // entries must give 1, 2, 3 ... in array order.
        record.model_index = result.merged ? require_integer_id(object, "model_index", label) : 1;
        if (record.model_index != i + 1) throw_metadata_components_error(label + ".model_index must match final build order");
        record.assembly_id = require_integer_id(object, "assembly_id", label);
        // Only merged requests can repeat an id here, since a plain request has one object.
        if (!assembly_ids.insert(record.assembly_id).second) {
            throw_metadata_components_error("request.objects contains duplicate assembly_id");
        }
        record.instance_id = require_identifier_text(object, "instance_id", label);
        record.identify_id = require_identifier_text(object, "identify_id", label);

        if (result.merged) {
            read_merged_source_members(object, record, emit_merged_slots_json);
        } else {
            record.source_file = require_metadata_text(object, "source_file", label, false);
            require_relative_resource_path(record.source_file, "request.source_file");
            // Every part repeats the source file, so its length, not the part count, bounds what a part adds.
            if (record.source_file.size() > max_source_file_bytes) {
                throw_metadata_components_error("request.source_file must not be longer than 4096 bytes");
            }
            // held_parts applies only to the single object of a plain request; merged objects read
            // their parts through read_merged_source_members.
            record.parts = parse_request_parts(object, held_parts, slot_count, record.assembly_id);
        }

        if (result.merged) {
            // A plain request's one object refused a repeated part id and the assembly id among its parts already.
            for (const MetadataPartRecord& part : record.parts) {
                // The shared set catches a repeat within one object as well as across objects.
                if (!part_ids.insert(part.part_id).second) {
                    throw_metadata_components_error("request.objects contains duplicate part_id across models");
                }
            }

            read_source_root_metadata(object, record);
            // Checking for the member first gives a named refusal before at() is reached.
            require_metadata_member(object, "transform", label);
            record.transform = format_numeric_array(object.at("transform"), 12, label + ".transform");
            require_metadata_member(object, "offset_mm", label);
            record.offset = format_numeric_array(object.at("offset_mm"), 3, label + ".offset_mm");
        }
        result.records.push_back(std::move(record));
    }

    // This runs after every object has been read, since a part of one merged object may share an
    // id with a later object's assembly id. For a plain request part_ids is empty, so the loop
    // finds nothing.
    for (const std::uint64_t assembly_id : assembly_ids) {
        if (part_ids.contains(assembly_id)) {
            throw_metadata_components_error("request.objects assembly_id conflicts with a part_id");
        }
    }
    return result;
}

// Reads only part_id and source_part_id of each part; the other fields keep their defaults.
std::vector<MetadataPartRecord> parse_object_parts(const json& object, const std::string& object_label) {
    const json& entries = require_array(object, "parts", object_label, false);
    std::vector<MetadataPartRecord> parts;
    parts.reserve(entries.size());
    for (std::size_t j = 0; j < entries.size(); ++j) {
        MetadataPartRecord part;
        part.label = indexed(object_label, ".parts", j);
        part.part_id = require_integer_id(entries.at(j), "part_id", part.label);
        part.source_part_id = require_integer_id(entries.at(j), "source_part_id", part.label);
        parts.push_back(std::move(part));
    }
    return parts;
}

}  // namespace zorvik
