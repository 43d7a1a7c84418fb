/*
 * Builds JSON records of the XML members of a source package. read_model_settings_summary walks
 * the root's direct object and plate children: each object becomes its attributes, metadata, id
 * and parts, each part adds its mesh_stat attributes or null, and each plate adds its
 * model_instance children as {attributes, metadata}. read_slice_headers lists the attributes of
 * every header_item anywhere below the slice root. Names are matched after strip_xml_namespace, so
 * prefixed and unprefixed elements match alike.
 */
#include "source_import/xml_records.hpp"

#include "source_import/xml_documents.hpp"

namespace zorvik {
namespace {

bool has_local_name(const tinyxml2::XMLElement& element, std::string_view local) {
    return strip_xml_namespace(element.Name()) == local;
}

template <typename Visit>
void for_each_child_named(const tinyxml2::XMLElement& element, std::string_view local, Visit&& visit) {
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (has_local_name(*child, local)) visit(*child);
    }
}

// Attribute name to value text.
json xml_attributes_to_json(const tinyxml2::XMLElement& element) {
    json attributes = json::object();
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next()) {
        attributes[attribute->Name()] = attribute->Value();
    }
    return attributes;
}

// {attributes, metadata}.
json xml_element_to_json(const tinyxml2::XMLElement& element) {
    return json{{"attributes", xml_attributes_to_json(element)}, {"metadata", metadata_elements_to_json(element)}};
}

json part_record(const tinyxml2::XMLElement& part) {
    json record = xml_element_to_json(part);
    record["id"] = xml_attribute_text(part, "id");
    json mesh_stat = nullptr;
    // When several mesh_stat children exist the last one wins; none leaves null.
    for_each_child_named(part, "mesh_stat",
                         [&](const tinyxml2::XMLElement& child) { mesh_stat = xml_attributes_to_json(child); });
    record["mesh_stat"] = std::move(mesh_stat);
    return record;
}

json object_record(const tinyxml2::XMLElement& object) {
    json record = xml_element_to_json(object);
    record["id"] = xml_attribute_text(object, "id");
    json parts = json::array();
    for_each_child_named(object, "part", [&](const tinyxml2::XMLElement& part) { parts.push_back(part_record(part)); });
    record["parts"] = std::move(parts);
    return record;
}

json plate_record(const tinyxml2::XMLElement& plate) {
    json record = xml_element_to_json(plate);
    json instances = json::array();
    for_each_child_named(plate, "model_instance",
                         [&](const tinyxml2::XMLElement& instance) { instances.push_back(xml_element_to_json(instance)); });
    record["model_instances"] = std::move(instances);
    return record;
}

// The attributes of every "header_item" below `element`, depth first in document order.
void collect_header_items(const tinyxml2::XMLElement& element, json& list) {
    // for_each_descendant skips the element itself, so a header_item root is not listed, while
    // header_items nested at any depth are.
    for_each_descendant(element, [&](const tinyxml2::XMLElement& child) {
        if (has_local_name(child, "header_item")) list.push_back(xml_attributes_to_json(child));
    });
}

}  // namespace

std::string_view strip_xml_namespace(std::string_view name) {
    // Splits at the first ':', so "a:b:c" gives "b:c"; xml_local_name splits at the last one
    // instead.
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

json metadata_elements_to_json(const tinyxml2::XMLElement& element) {
    json metadata = json::object();
    for_each_child_named(element, "metadata", [&](const tinyxml2::XMLElement& child) {
        const char* key = child.Attribute("key");
        if (!key) key = child.Attribute("name");
        // A metadata child with neither key nor name is skipped; key wins when both exist.
        if (!key) return;
        const char* value = child.Attribute("value");
        // The value attribute wins over text; with neither, or with a non-text first child, the
        // value is "".
        if (!value) value = first_child_text(child);
        metadata[key] = value ? value : "";
    });
    return metadata;
}

json read_model_settings_summary(const tinyxml2::XMLElement& root) {
    json objects = json::array();
    json plates = json::array();
    // Only direct children of the root are read; objects and plates each keep their document
    // order.
    for (const tinyxml2::XMLElement* child = root.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (has_local_name(*child, "object")) objects.push_back(object_record(*child));
        if (has_local_name(*child, "plate")) plates.push_back(plate_record(*child));
    }
    return json{{"objects", std::move(objects)}, {"plates", std::move(plates)}};
}

json read_slice_headers(const tinyxml2::XMLElement* root) {
    json list = json::array();
    if (root) collect_header_items(*root, list);
    return list;
}

}  // namespace zorvik
