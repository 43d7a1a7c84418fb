#pragma once

#include <tinyxml2.h>

#include "metadata/xml_text.hpp"

namespace zorvik {

inline constexpr const char* xml_declaration_utf8 = "xml version=\"1.0\" encoding=\"UTF-8\"";
// The cut information and per-layer G-code members spell the encoding in lower case.
inline constexpr const char* xml_declaration_lower_utf8 = "xml version=\"1.0\" encoding=\"utf-8\"";

// Appends a new element `name` to `parent` and returns it.
inline tinyxml2::XMLElement* append_element(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& parent,
                                            const char* name) {
    tinyxml2::XMLElement* element = document.NewElement(name);
    parent.InsertEndChild(element);
    return element;
}

// A copy owned by `document`; the source parser caps nesting, which bounds the library's
// recursive copy.
inline tinyxml2::XMLElement* copy_element(const tinyxml2::XMLElement& source, tinyxml2::XMLDocument& document) {
    return source.DeepClone(&document)->ToElement();
}

inline void remove_children(tinyxml2::XMLElement& element, const char* name) {
    tinyxml2::XMLElement* child = element.FirstChildElement(name);
    while (child != nullptr) {
        tinyxml2::XMLElement* next = child->NextSiblingElement(name);
        element.DeleteChild(child);
        child = next;
    }
}

}  // namespace zorvik
