/*
 * Renders JSON values as interpreter-style text and truth for reading template options.
 * json_truthy and json_python_text are the base; truthy_python_text, member_python_text and
 * has_text_value build on them. trim_whitespace turns trim_c_spaces into an owned string.
 */
#include "templates/python_text.hpp"

#include "common/value_text.hpp"

namespace zorvik {

bool json_truthy(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
        // A discarded value, left by a filtered parse, counts as false like null.
        case json::value_t::discarded:
            return false;
        case json::value_t::boolean:
            return value.get<bool>();
        case json::value_t::number_integer:
            return value.get<json::number_integer_t>() != 0;
        case json::value_t::number_unsigned:
            return value.get<json::number_unsigned_t>() != 0;
        case json::value_t::number_float:
            return value.get<json::number_float_t>() != 0.0;
        case json::value_t::string:
            return !value.get_ref<const json::string_t&>().empty();
        default:
            // Objects and arrays land here and are true when they have members.
            return !value.empty();
    }
}

std::string json_python_text(const json& value) {
    if (value.is_null()) return "None";
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_string()) return value.get<std::string>();
    // Numbers and containers become compact JSON, e.g. 2.5 as "2.5".
    return dump_compact(value);
}

std::string truthy_python_text(const json& value) { return json_truthy(value) ? json_python_text(value) : std::string(); }

std::string member_python_text(const json& object, const std::string& key) {
    return truthy_python_text(object.value(key, json(nullptr)));
}

std::string trim_whitespace(std::string_view text) { return std::string(trim_c_spaces(text)); }

bool has_text_value(const json& value) {
    if (value.is_null()) return false;
    const std::string text = trim_whitespace(json_python_text(value));
    // The texts "null" and "None" count as absent, so the string "None" has no text.
    return !text.empty() && text != "null" && text != "None";
}

}  // namespace zorvik
