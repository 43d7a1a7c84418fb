/*
 * Collects name/value pairs from "metadata" and "header_item" elements of package XML, together
 * with a searchable text of their attribute values and contents, and offers ASCII case-folding
 * string comparisons. collect_xml_metadata_pairs walks each element, then its descendants, then
 * the next sibling, and hands matching elements to read_pair, which appends to both outputs.
 */
#include "source_import/xml_metadata.hpp"

#include <algorithm>

#include "common/value_text.hpp"
#include "source_import/xml_documents.hpp"

namespace zorvik {
namespace {


bool same_folded(char a, char b) { return ascii_lower(a) == ascii_lower(b); }

// The element's text: its first child that is not a comment, when that child is text.
const char* element_text(const tinyxml2::XMLElement& element) {
    const tinyxml2::XMLNode* node = element.FirstChild();
    while (node && node->ToComment()) node = node->NextSibling();
    return node && node->ToText() ? node->Value() : nullptr;
}

void read_pair(const tinyxml2::XMLElement& element, MetadataPairs& pairs, std::string& text) {
    const char* name = element.Attribute("name");
    if (!name) name = element.Attribute("key");
    const char* content = element_text(element);
    const char* value = element.Attribute("value");
    if (!value) value = content;
    // Example: <metadata name="Application" value="X"/> adds the pair {Application, X} and the
    // text " Application X"; every attribute value, the name included, is appended in attribute
    // order.
    pairs.push_back({name ? name : "", value ? value : ""});
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next()) {
        text += ' ';
        text += attribute->Value();
    }
    if (content) {
        text += ' ';
        text += content;
    }
}

}  // namespace

void collect_xml_metadata_pairs(const tinyxml2::XMLElement* element, MetadataPairs& pairs, std::string& text) {
    const auto read = [&](const tinyxml2::XMLElement& current) {
        const std::string_view local = xml_local_name(current);
        if (local == "metadata" || local == "header_item") read_pair(current, pairs, text);
    };
    // Each element before its descendants, then the next sibling: document order.
    for (; element; element = element->NextSiblingElement()) {
        read(*element);
        for_each_descendant(*element, read);
    }
}

bool contains_ignore_case(std::string_view text, std::string_view needle) {
    // std::search finds an empty needle at begin, which equals end only for empty text; the empty
    // check makes an empty needle match there too.
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(), same_folded) != text.end() ||
           needle.empty();
}

bool starts_with_ignore_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), same_folded);
}

bool equals_ignore_case(std::string_view left, std::string_view right) {
    // Equal sizes turn the prefix test into a whole-string comparison.
    return left.size() == right.size() && starts_with_ignore_case(left, right);
}

}  // namespace zorvik
