#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <tinyxml2.h>

namespace zorvik {

// A name/value pair of a "metadata" or "header_item" element; a missing part is "".
struct MetadataPair {
    std::string name;
    std::string value;
};
// In document order, duplicates kept.
using MetadataPairs = std::vector<MetadataPair>;

// Appends the pairs of `element`, its following siblings and all their descendants (depth
// first, document order) to `pairs`, and their attribute values and texts to the searchable
// metadata `text`. A null element adds nothing.
void collect_xml_metadata_pairs(const tinyxml2::XMLElement* element, MetadataPairs& pairs, std::string& text);

// Comparisons that fold ASCII letters only.
bool contains_ignore_case(std::string_view text, std::string_view needle);
bool starts_with_ignore_case(std::string_view text, std::string_view prefix);
bool equals_ignore_case(std::string_view left, std::string_view right);

}  // namespace zorvik
