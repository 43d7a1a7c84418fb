#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tinyxml2.h>

#include "common/xml_input.hpp"
#include "metadata/merged_plates.hpp"
#include "metadata/model_settings.hpp"
#include "metadata/strict_input.hpp"
#include "metadata/text_checks.hpp"
#include "metadata/xml_elements.hpp"
#include "metadata/xml_text.hpp"

namespace zorvik {
namespace {

constexpr std::string_view model_settings_member = "Metadata/model_settings.config";

std::string text_of(std::uint64_t number) { return std::to_string(number); }

// The first child element `name` whose `id` attribute is exactly `id`.
tinyxml2::XMLElement* child_with_id(tinyxml2::XMLElement& parent, const char* name, const std::string& id) {
    for (tinyxml2::XMLElement* child = parent.FirstChildElement(name); child != nullptr;
         child = child->NextSiblingElement(name)) {
        const char* found = child->Attribute("id");
        if (found != nullptr && id == found) return child;
    }
    return nullptr;
}

// The source object's parts of each id in document order, and how many of them are taken. Slicers
// repeat a part id for a mesh instanced as several volumes: the n-th requested part of an id takes
// the n-th source part of it, so each source part is taken at most once and lookups stay linear.
// The ids are copied: a part taken is given its new id.
struct SourcePartsOfId {
    std::vector<tinyxml2::XMLElement*> parts;
    std::size_t taken = 0;
};

std::unordered_map<std::string, SourcePartsOfId> parts_by_id(tinyxml2::XMLElement& object) {
    std::unordered_map<std::string, SourcePartsOfId> parts;
    for (tinyxml2::XMLElement* part = object.FirstChildElement("part"); part != nullptr;
         part = part->NextSiblingElement("part")) {
        // A part without an id is never requested: it goes with the parts of an id no request takes.
        const char* id = part->Attribute("id");
        parts[id != nullptr ? id : ""].parts.push_back(part);
    }
    return parts;
}

bool has_face_count(const tinyxml2::XMLElement& object) {
    for (const tinyxml2::XMLElement* child = object.FirstChildElement("metadata"); child != nullptr;
         child = child->NextSiblingElement("metadata")) {
        if (child->Attribute("face_count") != nullptr) return true;
    }
    return false;
}

std::string default_extruder_text(const MetadataObjectRecord& record, std::size_t slot_count) {
    if (record.default_slot_output_index >= slot_count) {
        throw_metadata_components_error(record.label + " has no output slot for its default extruder");
    }
    return text_of(record.default_slot_output_index + 1);
}

// Maps every extruder entry of a part and gives the one a reader takes, the last, or none when the
// part follows its object's: no extruder metadata, or a last "0", which slicers write on a part (a
// negative volume, for example) to say "the object's extruder".
const tinyxml2::XMLElement* remap_part_extruders(tinyxml2::XMLElement& part, const MetadataObjectRecord& record,
                                                 std::size_t slot_count) {
    const tinyxml2::XMLElement* own = nullptr;
    for (tinyxml2::XMLElement* extruder = find_metadata_by_key(part, "extruder"); extruder != nullptr;
         extruder = next_extruder_metadata(*extruder)) {
        const char* value = extruder->Attribute("value");
        if (value != nullptr && std::string_view(value) == "0") {
            own = nullptr;
        } else {
            remap_extruder_metadata(*extruder, record, slot_count, false);
            own = extruder;
        }
    }
    return own;
}

// Moves the requested source parts, in request order, after the object's other children (each source
// part is taken once, as it is) and drops those not requested.
void place_parts(tinyxml2::XMLElement& object, const MetadataObjectRecord& record,
                 std::size_t slot_count, bool default_excluded) {
    auto source_parts = parts_by_id(object);
    const tinyxml2::XMLElement* last_own_extruder = nullptr;
    for (const MetadataPartRecord& part : record.parts) {
        const auto of_id = source_parts.find(text_of(part.source_part_id));
        if (of_id == source_parts.end() || of_id->second.taken == of_id->second.parts.size()) {
            throw_metadata_components_error(part.label + " was not found in source model_settings.config");
        }
        tinyxml2::XMLElement* copy = of_id->second.parts[of_id->second.taken++];
        copy->SetAttribute("id", text_of(part.part_id).c_str());
        last_own_extruder = remap_part_extruders(*copy, record, slot_count);
        if (last_own_extruder == nullptr && default_excluded) {
            throw_metadata_components_error(part.label + " relies on an excluded source object default extruder");
        }
        object.InsertEndChild(copy);
    }
    for (const auto& entry : source_parts) {
        const SourcePartsOfId& of_id = entry.second;
        for (std::size_t i = of_id.taken; i < of_id.parts.size(); ++i) object.DeleteChild(of_id.parts[i]);
    }
    if (record.parts.size() == 1 && last_own_extruder != nullptr) {
        // The object holds an extruder entry by now; each one takes the part's, whichever a reader takes.
        const char* value = last_own_extruder->Attribute("value");
        for (tinyxml2::XMLElement* extruder = find_metadata_by_key(object, "extruder"); extruder != nullptr;
             extruder = next_extruder_metadata(*extruder)) {
            extruder->SetAttribute("value", value);
        }
    }
}

// Makes the source object (edited where it lies in its own document) the merged object of `record`.
void merge_object(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* object, const MetadataObjectRecord& record,
                  std::size_t slot_count, bool emit_merged_slots_json) {
    object->SetAttribute("id", text_of(record.assembly_id).c_str());

    // Every extruder entry is mapped; whether the default stands in is told by the last, which a reader takes.
    bool default_excluded = false;
    tinyxml2::XMLElement* extruder = find_metadata_by_key(*object, "extruder");
    if (extruder == nullptr) {
        append_metadata_element(document, *object, "extruder", default_extruder_text(record, slot_count), "extruder");
    }
    for (; extruder != nullptr; extruder = next_extruder_metadata(*extruder)) {
        default_excluded = !remap_extruder_metadata(*extruder, record, slot_count, true);
        if (default_excluded) extruder->SetAttribute("value", default_extruder_text(record, slot_count).c_str());
    }
    place_parts(*object, record, slot_count, default_excluded);

    if (!has_face_count(*object)) {
        append_element(document, *object, "metadata")->SetAttribute("face_count", text_of(record.face_count).c_str());
    }
    if (emit_merged_slots_json) {
        const std::string slots = dump_compact(*record.source_slots);
        set_metadata_value(document, *object, "ziprel_merged_slots_json", slots, "ziprel_merged_slots_json");
    } else if (tinyxml2::XMLElement* slots = find_metadata_by_key(*object, "ziprel_merged_slots_json")) {
        object->DeleteChild(slots);
    }
    require_xml_tree_text(*object, record.label + " source " + std::string(model_settings_member));
}

}  // namespace

std::string write_merged_model_settings_xml(const std::vector<MetadataObjectRecord>& records,
                                            std::string_view bed_type, const json& model_field_paths,
                                            std::size_t slot_count, bool emit_merged_slots_json) {
    // The objects, the bulk of the document, are printed one at a time from their source documents;
    // only the plates and the assembly are built in the merged document.
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* config = start_xml_document(document, xml_declaration_utf8, "config");
    StreamedXmlText stream;
    // Each object prints to about the size of its source text, which also holds that source's plate;
    // its assembly item and plate instance add a few lines more.
    std::size_t expected_bytes = 4096;
    for (const MetadataObjectRecord& record : records) expected_bytes += record.source_model_settings_xml.size() + 256;
    stream.text.reserve(expected_bytes);
    begin_streamed_xml(stream, document);

    MergedPlates plates;
    tinyxml2::XMLDocument source;  // one document for every source in turn: its node pools are reused
    for (const MetadataObjectRecord& record : records) {
        if (parse_xml_whole(source, record.source_model_settings_xml) != tinyxml2::XML_SUCCESS) {
            throw_metadata_components_error(record.label + " has invalid Metadata/model_settings.config");
        }
        tinyxml2::XMLElement* source_config = source.FirstChildElement("config");
        tinyxml2::XMLElement* source_object =
            source_config != nullptr ? child_with_id(*source_config, "object", text_of(record.source_assembly_id))
                                     : nullptr;
        if (source_object == nullptr) {
            throw_metadata_components_error(record.label + " source object was not found in model_settings.config");
        }
        merge_object(source, source_object, record, slot_count, emit_merged_slots_json);
        stream_xml_element(stream, *source_object);
        carry_source_plates(document, *source_config, record, bed_type, plates);
    }
    if (plates.plates.empty()) return end_streamed_xml(stream, document);  // no records: nothing to place
    append_merged_plates(document, *config, plates, model_field_paths);

    tinyxml2::XMLElement* assemble = append_element(document, *config, "assemble");
    for (const MetadataObjectRecord& record : records) {
        tinyxml2::XMLElement* item = append_element(document, *assemble, "assemble_item");
        item->SetAttribute("object_id", text_of(record.assembly_id).c_str());
        item->SetAttribute("instance_id", record.instance_id.c_str());
        item->SetAttribute("transform", record.transform.c_str());
        item->SetAttribute("offset", record.offset.c_str());
    }
    for (const tinyxml2::XMLElement* child = config->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        stream_xml_element(stream, *child);
    }
    return end_streamed_xml(stream, document);
}

}  // namespace zorvik
