/*
 * Byte-wise text helpers for JSON values and ASCII characters that never consult the locale.
 */
#include "common/value_text.hpp"

namespace zorvik {

std::string json_value_text(const json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    if (value.is_null()) return {};
    return dump_compact(value);
}

std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // Only a to z change; every byte of a multibyte UTF-8 sequence is above 0x7F and passes
        // unchanged.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string to_lower_moved(std::string text) {
    for (char& c : text) c = ascii_lower(c);
    return text;
}

std::string alphanumeric_bytes(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        if (is_ascii_alnum(c)) kept.push_back(c);
    }
    return kept;
}

// Returns a view into the caller's text, which must outlive it; an all-space text gives an empty
// view.
std::string_view trim_c_spaces(std::string_view text) {
    while (!text.empty() && is_c_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_c_space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace zorvik
