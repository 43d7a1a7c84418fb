#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// A JSON string as it is, null as the empty text, anything else as its compact JSON.
std::string json_value_text(const json& value);

// The text, or null when there is none.
inline json optional_text_json(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

// Bytes a to z upper-cased; every other byte kept.
std::string upper_ascii(std::string_view text);

// Bytes A to Z lower-cased; every other byte kept. Slicer texts are compared without the locale.
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string to_lower_moved(std::string text);

// The C library's white space in the "C" locale: space, tab, line feed, vertical tab, form feed and
// carriage return.
inline bool is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Without leading and trailing C white space.
std::string_view trim_c_spaces(std::string_view text);

// An ASCII digit, and one of a hexadecimal number.
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether `part` occurs in `text`, byte for byte.
inline bool contains_text(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// An ASCII letter or digit.
inline bool is_ascii_alnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The text without every byte that is not an ASCII letter or digit.
std::string alphanumeric_bytes(std::string_view text);

}  // namespace zorvik
