/*
 * Gathers the plates of every source model_settings document into one set for the merged document
 * and writes them out. carry_source_plates runs once per record, in record order: it copies into
 * the output document each source plate whose plater_id is not yet held, then attaches the record
 * to one plate. append_merged_plates runs after every record is carried: it sorts the plates, puts
 * each into the output config and adds one model_instance per attached record. The MergedPlates
 * value passed to both is their shared state, and its first_object_plate is fixed by the first
 * record.
 */
#include "metadata/merged_plates.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "metadata/field_checks.hpp"
#include "metadata/strict_input.hpp"
#include "metadata/xml_elements.hpp"
#include "metadata/xml_text.hpp"

namespace zorvik {
namespace {

// The model fields a slicer keeps on its plate; others are not written into a merged document.
constexpr const char* plate_model_fields[] = {"thumbnail_file", "thumbnail_no_light_file", "top_file", "pick_file"};

// Gives the value attribute of the first metadata entry with `key`, or the empty text when there
// is no such entry or it has no value.
std::string metadata_value(const tinyxml2::XMLElement& element, std::string_view key) {
    const tinyxml2::XMLElement* metadata = find_metadata_by_key(element, key);
    const char* value = metadata != nullptr ? metadata->Attribute("value") : nullptr;
    return value != nullptr ? value : "";
}

// The first source plate with a model instance of `object_id`, preferring the one whose
// instance_id is also the record's.
const tinyxml2::XMLElement* listing_plate(const tinyxml2::XMLElement& source_config, const std::string& object_id,
                                          const std::string& instance_id) {
    const tinyxml2::XMLElement* by_object = nullptr;
    for (const tinyxml2::XMLElement* plate = source_config.FirstChildElement("plate"); plate != nullptr;
         plate = plate->NextSiblingElement("plate")) {
        for (const tinyxml2::XMLElement* instance = plate->FirstChildElement("model_instance"); instance != nullptr;
             instance = instance->NextSiblingElement("model_instance")) {
            if (metadata_value(*instance, "object_id") != object_id) continue;
            // An exact instance_id match returns at once, even when an earlier plate already
            // matched by object only.
            if (metadata_value(*instance, "instance_id") == instance_id) return plate;
            if (by_object == nullptr) by_object = plate;
        }
    }
    // Null when no plate of this source lists the object.
    return by_object;
}

std::string source_plate_label(const MetadataObjectRecord& record, std::size_t index) {
    return record.label + " source model_settings.config plate[" + std::to_string(index) + "]";
}

// Accepts only a whole unsigned decimal: "12" gives 12, while "", "12a", "-1" or a number too
// large for 64 bits give nullopt.
std::optional<std::uint64_t> plate_number(const std::string& plater_id) {
    std::uint64_t number = 0;
    const auto result = std::from_chars(plater_id.data(), plater_id.data() + plater_id.size(), number);
    if (plater_id.empty() || result.ec != std::errc() || result.ptr != plater_id.data() + plater_id.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

void carry_source_plates(tinyxml2::XMLDocument& document, const tinyxml2::XMLElement& source_config,
                         const MetadataObjectRecord& record, std::string_view bed_type, MergedPlates& plates) {
    // Plates are empty only before the first record is carried, since that call either throws or
    // carries at least one plate.
    const bool first_object = plates.plates.empty();
    const tinyxml2::XMLElement* first_source_plate = source_config.FirstChildElement("plate");
    if (first_object && first_source_plate == nullptr) {
        throw_metadata_components_error(record.label + " source model_settings.config has no plate");
    }
    // Plates are told apart by plater_id: within one source a missing or repeated one would fold two
    // plates into one and lose the second's name and lock.
    std::unordered_map<std::string, std::size_t> source_plate_of_id;
    std::size_t source_index = 0;
    for (const tinyxml2::XMLElement* source_plate = first_source_plate; source_plate != nullptr;
         source_plate = source_plate->NextSiblingElement("plate"), ++source_index) {
        std::string plater_id = metadata_value(*source_plate, "plater_id");
        if (plater_id.empty()) {
            throw_metadata_components_error(source_plate_label(record, source_index) + " has no plater_id");
        }
        // The duplicate check runs before the skip below, so a repeat inside one source is refused
        // even when an earlier source already carried that plater_id.
        const auto [earlier, first_of_id] = source_plate_of_id.emplace(plater_id, source_index);
        if (!first_of_id) {
            throw_metadata_components_error(source_plate_label(record, source_index) +
                                            " repeats the plater_id of plate[" + std::to_string(earlier->second) + "]");
        }
        // A plater_id carried from an earlier source keeps that source's plate and metadata.
        if (plates.by_plater_id.contains(plater_id)) continue;
        // The copy is not attached to config yet; append_merged_plates inserts it after sorting.
        tinyxml2::XMLElement* plate = copy_element(*source_plate, document);
        remove_children(*plate, "model_instance");
        set_metadata_value(document, *plate, "bed_type", bed_type, "bed_type");
        require_xml_tree_text(*plate, record.label + " source Metadata/model_settings.config");
        plates.by_plater_id.emplace(plater_id, plates.plates.size());
        plates.plates.push_back(MergedPlate{std::move(plater_id), plate, {}});
    }

    const tinyxml2::XMLElement* listed =
        listing_plate(source_config, std::to_string(record.source_assembly_id), record.instance_id);
    // Unlisted objects after the first go on the first object's plate; for the first object this
    // value is only a placeholder until set below.
    std::size_t index = plates.first_object_plate;
    if (listed != nullptr) {
        // Cannot miss: every plate of this source was either carried above or already held under
        // its plater_id.
        index = plates.by_plater_id.at(metadata_value(*listed, "plater_id"));
    } else if (first_object) {
        index = plates.by_plater_id.at(metadata_value(*first_source_plate, "plater_id"));
    }
    if (first_object) plates.first_object_plate = index;
    plates.plates[index].objects.push_back(&record);
}

void append_merged_plates(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& config, MergedPlates& plates,
                          const json& model_field_paths) {
    // Slicers number their plates by plater_id; one that is not a number keeps its place after them.
    std::stable_sort(plates.plates.begin(), plates.plates.end(), [](const MergedPlate& a, const MergedPlate& b) {
        // Numbered plates come first in ascending order, the rest after them: "10", "x", "2" sort
        // to "2", "10", "x". Two unnumbered plates compare equal, so they keep their carry order.
        const auto first = plate_number(a.plater_id);
        const auto second = plate_number(b.plater_id);
        if (first && second) return *first < *second;
        return first.has_value() && !second.has_value();
    });
    bool first_plate = true;
    for (MergedPlate& merged : plates.plates) {
        tinyxml2::XMLElement& plate = *merged.element;
        for (const char* field : plate_model_fields) {
            // Only the first plate takes paths from model_field_paths; any other copied value of
            // these fields, and a first-plate field that the paths lack, is removed.
            if (first_plate && model_field_paths.contains(field)) {
                const std::string path = require_metadata_text(model_field_paths, field, "target metadata resources", false);
                set_metadata_value(document, plate, field, path, "target metadata resources." + std::string(field));
            } else if (tinyxml2::XMLElement* stale = find_metadata_by_key(plate, field)) {
                plate.DeleteChild(stale);
            }
        }
        first_plate = false;
        // The plate joins config here, so the plates appear in sorted order.
        config.InsertEndChild(&plate);
        // Instances follow the order in which records were placed on this plate.
        for (const MetadataObjectRecord* record : merged.objects) {
            tinyxml2::XMLElement* instance = append_element(document, plate, "model_instance");
            append_metadata_element(document, *instance, "object_id", std::to_string(record->assembly_id), "object_id");
            append_metadata_element(document, *instance, "instance_id", record->instance_id, "instance_id");
            append_metadata_element(document, *instance, "identify_id", record->identify_id, "identify_id");
        }
    }
}

}  // namespace zorvik
