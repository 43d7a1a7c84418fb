#include "common/xml_input.hpp"

#include <initializer_list>
#include <utility>

namespace zorvik {
namespace {

// An (opening, closing) pair of markup whose content is not parsed, such as {"<!--", "-->"}.
using XmlSection = std::pair<std::string_view, std::string_view>;

bool is_digit(char c, bool hexadecimal) {
    if (c >= '0' && c <= '9') return true;
    return hexadecimal && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Whether the character reference starting at `pos` ("&#") names character zero.
bool is_zero_reference(std::string_view text, std::size_t pos) {
    pos += 2;
    const bool hexadecimal = pos < text.size() && text[pos] == 'x';
    if (hexadecimal) ++pos;
    const std::size_t start = pos;
    bool zero = true;
    for (; pos < text.size() && is_digit(text[pos], hexadecimal); ++pos) {
        if (text[pos] != '0') zero = false;
    }
    return pos > start && zero && pos < text.size() && text[pos] == ';';
}

// Where the section opened at `pos` with one of `sections` ends (the text's end when it is never
// closed), or `pos` itself when no section opens there.
std::size_t end_of_xml_section(std::string_view text, std::size_t pos, std::initializer_list<XmlSection> sections) {
    for (const auto& [open, close] : sections) {
        if (text.substr(pos, open.size()) != open) continue;
        const std::size_t found = text.find(close, pos + open.size());
        return found == std::string_view::npos ? text.size() : found + close.size();
    }
    return pos;
}

// Whether `text` holds a reference to character zero outside comments, CDATA sections and
// processing instructions.
bool holds_zero_reference_in_markup(std::string_view text) {
    for (std::size_t pos = text.find_first_of("&<"); pos != std::string_view::npos;
         pos = text.find_first_of("&<", pos)) {
        if (text[pos] == '<') {
            // A comment, CDATA section or processing instruction holds no reference.
            const std::size_t end = end_of_xml_section(text, pos, {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}});
            pos = end == pos ? pos + 1 : end;
        } else if (text.substr(pos, 2) == "&#" && is_zero_reference(text, pos)) {
            return true;
        } else {
            ++pos;
        }
    }
    return false;
}

// Such references are rare: the markup is walked only when one appears anywhere in the text.
bool holds_zero_reference(std::string_view text) {
    for (std::size_t pos = text.find("&#"); pos != std::string_view::npos; pos = text.find("&#", pos + 2)) {
        if (is_zero_reference(text, pos)) return holds_zero_reference_in_markup(text);
    }
    return false;
}

}  // namespace

tinyxml2::XMLError parse_xml_whole(tinyxml2::XMLDocument& document, std::string_view text) {
    if (text.find('\0') != std::string_view::npos || holds_zero_reference(text)) {
        document.Clear();
        return tinyxml2::XML_ERROR_PARSING_TEXT;
    }
    return document.Parse(text.data(), text.size());
}

}  // namespace zorvik
