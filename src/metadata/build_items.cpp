#include <string>

#include "metadata/field_checks.hpp"
#include "metadata/package_descriptors.hpp"
#include "metadata/strict_input.hpp"
#include "metadata/text_checks.hpp"

namespace zorvik {
namespace {

json shared_item_properties(const json& metadata_components) {
    if (!metadata_components.contains("build_item_properties")) return json::object();
    const json& properties = require_object(metadata_components, "build_item_properties", "target metadata components");
    for (const auto& [name, value] : properties.items()) {
        if (!value.is_string()) raise_metadata_components_error("target build_item_properties values must be text");
        require_xml_text(value.get_ref<const std::string&>(), "target build_item_properties." + name);
    }
    return properties;
}

}  // namespace

json build_build_items(const std::vector<MetadataObjectRecord>& records, const json& metadata_components) {
    const json properties = shared_item_properties(metadata_components);
    json items = json::array();
    for (const MetadataObjectRecord& record : records) {
        json object_ids = json::array();
        for (const MetadataPartRecord& part : record.parts) object_ids.push_back(part.part_id);
        items.push_back({{"assembly_id", record.assembly_id},
                         {"model_index", record.model_index},
                         {"object_ids", std::move(object_ids)},
                         {"offset", record.offset},
                         {"properties", properties},
                         {"transform", record.transform}});
    }
    return items;
}

}  // namespace zorvik
