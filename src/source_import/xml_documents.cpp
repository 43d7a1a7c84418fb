/*
 * Small tinyxml2 readers for package members: parsing text into a caller's document and returning
 * its root, a name without its prefix, an attribute with "" for missing, and an element's leading
 * text.
 */
#include "source_import/xml_documents.hpp"

#include "common/xml_input.hpp"

namespace zorvik {

const tinyxml2::XMLElement* parse_xml_root(tinyxml2::XMLDocument& document, std::string_view text) {
    if (parse_xml_whole(document, text) != tinyxml2::XML_SUCCESS) return nullptr;
    return document.RootElement();
}

std::string_view xml_local_name(const tinyxml2::XMLElement& element) {
    const std::string_view name = element.Name();
    // Splits at the last ':', so "a:b:c" gives "c".
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string xml_attribute_text(const tinyxml2::XMLElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value ? value : "";
}

const char* first_child_text(const tinyxml2::XMLElement& element) {
    const tinyxml2::XMLNode* node = element.FirstChild();
    // Only the very first child is looked at, so a leading comment gives null.
    return node && node->ToText() ? node->Value() : nullptr;
}

}  // namespace zorvik
