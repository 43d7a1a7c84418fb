/*
 * Writes the build items member as JSON text, with one item object per metadata record. The shared
 * properties come from the target's build_item_properties. They are checked once, with every value
 * as XML text, and dumped once. That same dump is then spliced unchanged into each item between
 * the record's own offset and transform strings.
 */
#include <string>

#include "metadata/description_text.hpp"
#include "metadata/field_checks.hpp"
#include "metadata/package_descriptors.hpp"
#include "metadata/strict_input.hpp"
#include "metadata/text_checks.hpp"

namespace zorvik {
namespace {

// An absent build_item_properties gives an empty object. When it is present, it must be an object
// whose values are all text passing the XML text check, each labelled by its own name.
json shared_item_properties(const json& metadata_components) {
    if (!metadata_components.contains("build_item_properties")) return json::object();
    const json& properties = require_object(metadata_components, "build_item_properties", "target metadata components");
    for (const auto& [name, value] : properties.items()) {
        if (!value.is_string()) throw_metadata_components_error("target build_item_properties values must be text");
        require_xml_text(value.get_ref<const std::string&>(), "target build_item_properties." + name);
    }
    return properties;
}

}  // namespace

std::string build_items_text(const std::vector<MetadataObjectRecord>& records, const json& metadata_components) {
    // Written as the compact dump of the array of item objects would be, without building it: one
    // item per object, members in name order.
    const std::string properties = shared_item_properties(metadata_components).dump();
    std::string text;
    // The reserve is an estimate of about 160 bytes per item plus the shared properties; a wrong
    // estimate only costs reallocation.
    text.reserve(records.size() * (160 + properties.size()) + 2);
    text += '[';
    for (const MetadataObjectRecord& record : records) {
        // Comparing addresses with the first element puts a comma before every item but the first;
        // the same trick separates part ids below.
        if (&record != &records.front()) text += ',';
        text += "{\"assembly_id\":";
        text += std::to_string(record.assembly_id);
        text += ",\"model_index\":";
        text += std::to_string(record.model_index);
        text += ",\"object_ids\":[";
        for (const MetadataPartRecord& part : record.parts) {
            if (&part != &record.parts.front()) text += ',';
            text += std::to_string(part.part_id);
        }
        text += "],\"offset\":";
        // Offset and transform go through the same escaping as the compact dump, so the text
        // matches it byte for byte.
        append_json_string(text, record.offset);
        text += ",\"properties\":";
        text += properties;
        text += ",\"transform\":";
        append_json_string(text, record.transform);
        text += '}';
    }
    text += ']';
    return text;
}

}  // namespace zorvik
