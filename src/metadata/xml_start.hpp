#pragma once

#include <tinyxml2.h>

namespace zorvik {

inline constexpr const char* xml_declaration_utf8 = "xml version=\"1.0\" encoding=\"UTF-8\"";
inline constexpr const char* xml_declaration_lower_utf8 = "xml version=\"1.0\" encoding=\"utf-8\"";

// Gives an empty document its declaration and root element; returns the root.
inline tinyxml2::XMLElement* start_xml_document(tinyxml2::XMLDocument& document, const char* declaration,
                                                const char* root_name) {
    document.InsertEndChild(document.NewDeclaration(declaration));
    tinyxml2::XMLElement* root = document.NewElement(root_name);
    document.InsertEndChild(root);
    return root;
}

// Appends a new element `name` to `parent` and returns it.
inline tinyxml2::XMLElement* append_element(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& parent,
                                            const char* name) {
    tinyxml2::XMLElement* element = document.NewElement(name);
    parent.InsertEndChild(element);
    return element;
}

}  // namespace zorvik
