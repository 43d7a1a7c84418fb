#pragma once

#include <string>
#include <string_view>

#include <tinyxml2.h>

namespace zorvik {

// Every member of a source package is read with entities processed and white space kept as
// written; `document` must be built as tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE).
// Returns the root element, or nullptr when the text does not parse or holds no element.
const tinyxml2::XMLElement* parse_xml_root(tinyxml2::XMLDocument& document, std::string_view text);

// The element name after its last ':' (the whole name when it has none).
std::string_view xml_local_name(const tinyxml2::XMLElement& element);

// The attribute's value, or "" when the element has none.
std::string xml_attribute_text(const tinyxml2::XMLElement& element, const char* name);

// The text of the element's first child node when that node is text, else null.
const char* first_child_text(const tinyxml2::XMLElement& element);

}  // namespace zorvik

namespace zorvik {

// Visits every element below `root` (not `root` itself) depth first in document order,
// without recursion: parsed documents may be deep.
template <typename Visit>
void for_each_descendant(const tinyxml2::XMLElement& root, Visit&& visit) {
    const tinyxml2::XMLElement* current = root.FirstChildElement();
    while (current) {
        visit(*current);
        if (const tinyxml2::XMLElement* child = current->FirstChildElement()) {
            current = child;
            continue;
        }
        while (current) {
            if (const tinyxml2::XMLElement* next = current->NextSiblingElement()) {
                current = next;
                break;
            }
            const tinyxml2::XMLNode* parent = current->Parent();
            current = parent == &root ? nullptr : parent->ToElement();
        }
    }
}

}  // namespace zorvik
