#pragma once

#include <cstddef>
#include <string_view>

namespace zorvik {

// Refuses (MetadataComponentsError) an empty path, a drive prefix, a leading slash, any
// backslash or NUL, and a ".." segment.
void require_relative_resource_path(std::string_view path, std::string_view label);

// Refuses the first character that is not well-formed UTF-8 or not an XML 1.0 character,
// naming its byte offset.
void require_xml_text(std::string_view text, std::string_view label);

// The byte offset of the first such character, or std::string_view::npos when there is none; for
// callers that build the label only for a refusal.
std::size_t find_invalid_xml_character(std::string_view text);

}  // namespace zorvik
