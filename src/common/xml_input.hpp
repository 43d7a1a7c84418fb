#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include <tinyxml2.h>

namespace zorvik {

// Parses the whole of `text` into `document`. The library reads a text only up to its first NUL
// byte and decodes a reference to character zero into a NUL that cuts the value short, so a text
// holding either is refused (XML_ERROR_PARSING_TEXT), as XML 1.0 refuses both.
tinyxml2::XMLError parse_xml_whole(tinyxml2::XMLDocument& document, std::string_view text);

// An (opening, closing) pair of markup whose content is not parsed, such as {"<!--", "-->"}.
using XmlSection = std::pair<std::string_view, std::string_view>;

// Where the section opened at `pos` with one of `sections` ends (the text's end when it is never
// closed), or `pos` itself when no section opens there.
std::size_t end_of_xml_section(std::string_view text, std::size_t pos, std::initializer_list<XmlSection> sections);

}  // namespace zorvik
