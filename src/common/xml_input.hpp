#pragma once

#include <string_view>

#include <tinyxml2.h>

namespace zorvik {

// Parses the whole of `text` into `document`. The library reads a text only up to its first NUL
// byte and decodes a reference to character zero into a NUL that cuts the value short, so a text
// holding either is refused (XML_ERROR_PARSING_TEXT), as XML 1.0 refuses both.
tinyxml2::XMLError parse_xml_whole(tinyxml2::XMLDocument& document, std::string_view text);

}  // namespace zorvik
