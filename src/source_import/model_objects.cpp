#include <string>

#include "source_import/source_import.hpp"
#include "source_import/source_inputs.hpp"
#include "source_import/xml_documents.hpp"
#include "source_import/xml_records.hpp"

namespace zorvik {
namespace {

std::string attribute_or_empty(const tinyxml2::XMLElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value ? value : "";
}

// The text of the element's first child node, when that node is text.
std::string element_text(const tinyxml2::XMLElement& element) {
    const tinyxml2::XMLNode* node = element.FirstChild();
    return node && node->ToText() ? node->Value() : "";
}

json object_metadata(const tinyxml2::XMLElement& object) {
    json metadata = json::array();
    for (const tinyxml2::XMLElement* child = object.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (strip_xml_namespace(child->Name()) != "metadata") continue;
        metadata.push_back(json{{"name", attribute_or_empty(*child, "name")},
                                {"type", attribute_or_empty(*child, "type")},
                                {"value", element_text(*child)}});
    }
    return metadata;
}

}  // namespace

std::string read_model_object_metadata(std::string_view model_xml) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLElement* root = parse_xml_root(document, model_xml);
    if (!root) throw_source_material_slots_error("Source object model XML is malformed");
    json objects = json::array();
    for (const tinyxml2::XMLElement* resources = root->FirstChildElement(); resources;
         resources = resources->NextSiblingElement()) {
        if (strip_xml_namespace(resources->Name()) != "resources") continue;
        for (const tinyxml2::XMLElement* object = resources->FirstChildElement(); object;
             object = object->NextSiblingElement()) {
            if (strip_xml_namespace(object->Name()) != "object") continue;
            objects.push_back(json{{"id", attribute_or_empty(*object, "id")}, {"metadata", object_metadata(*object)}});
        }
    }
    return dump_compact(objects);
}

}  // namespace zorvik
