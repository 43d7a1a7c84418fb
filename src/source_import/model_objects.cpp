/*
 * Lists each object of a model XML as compact JSON: its id attribute plus an array of its metadata
 * entries. Namespace prefixes are stripped before element names are compared, so prefixed and
 * plain tags match alike. Only direct children are examined at each level: root, then resources,
 * then object, then metadata.
 */
#include <string>

#include "source_import/source_import.hpp"
#include "source_import/source_inputs.hpp"
#include "source_import/xml_documents.hpp"
#include "source_import/xml_records.hpp"

namespace zorvik {
namespace {

json object_metadata(const tinyxml2::XMLElement& object) {
    json metadata = json::array();
    // Only direct children of the object are scanned; metadata nested deeper is not collected.
    for (const tinyxml2::XMLElement* child = object.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (strip_xml_namespace(child->Name()) != "metadata") continue;
        const char* text = first_child_text(*child);
        // Metadata with no child text gets "" as its value, so every entry has all three members.
        metadata.push_back(json{{"name", xml_attribute_text(*child, "name")},
                                {"type", xml_attribute_text(*child, "type")},
                                {"value", text ? text : ""}});
    }
    return metadata;
}

}  // namespace

std::string read_model_object_metadata(std::string_view model_xml) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLElement* root = parse_xml_root(document, model_xml);
    // Malformed XML is reported through the same error helper that the material slot reader uses.
    if (!root) throw_source_material_slots_error("Source object model XML is malformed");
    json objects = json::array();
    for (const tinyxml2::XMLElement* resources = root->FirstChildElement(); resources;
         resources = resources->NextSiblingElement()) {
        if (strip_xml_namespace(resources->Name()) != "resources") continue;
        for (const tinyxml2::XMLElement* object = resources->FirstChildElement(); object;
             object = object->NextSiblingElement()) {
            if (strip_xml_namespace(object->Name()) != "object") continue;
            objects.push_back(json{{"id", xml_attribute_text(*object, "id")}, {"metadata", object_metadata(*object)}});
        }
    }
    return dump_compact(objects);
}

}  // namespace zorvik
