#pragma once

#include <string_view>

#include <tinyxml2.h>

namespace zorvik {

// Every member of a source package is read with entities processed and white space kept as
// written; `document` must be built as tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE).
// Returns the root element, or nullptr when the text does not parse or holds no element.
const tinyxml2::XMLElement* parse_xml_root(tinyxml2::XMLDocument& document, std::string_view text);

// The element name after its last ':' (the whole name when it has none).
std::string_view xml_local_name(const tinyxml2::XMLElement& element);

}  // namespace zorvik
