#include "metadata/description_text.hpp"

#include <array>
#include <string_view>
#include <utility>

#include <simdjson.h>

namespace zorvik {
namespace {

// How the library writes each byte below 0x20 inside a string: short escapes where JSON has them,
// else \u and four lower-case hexadecimal digits.
constexpr std::array<std::string_view, 32> control_escapes = {
    "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
    "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
    "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
    "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
};

constexpr std::string_view escape_of(unsigned char c) {
    if (c < 0x20) return control_escapes[c];
    if (c == '"') return "\\\"";
    if (c == '\\') return "\\\\";
    return {};
}

// How many bytes each byte adds when escaped.
constexpr std::array<unsigned char, 256> escape_growth = [] {
    std::array<unsigned char, 256> growth{};
    for (unsigned c = 0; c < 256; ++c) {
        const std::string_view escape = escape_of(static_cast<unsigned char>(c));
        growth[c] = static_cast<unsigned char>(escape.empty() ? 0 : escape.size() - 1);
    }
    return growth;
}();

// `text` as a JSON string. Non-ASCII is kept as it is, as the library keeps it; a text that is not
// well-formed UTF-8 is left to the library, which refuses it with its own message. The escaped
// length is counted first, so the text is written once into its final place.
void append_json_string(std::string& out, const std::string& text) {
    if (!simdjson::validate_utf8(text.data(), text.size())) {
        out += json(text).dump();
        return;
    }
    std::size_t length = text.size() + 2;
    for (const char c : text) length += escape_growth[static_cast<unsigned char>(c)];
    const std::size_t start = out.size();
    out.resize(start + length);
    char* write = out.data() + start;
    *write++ = '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (escape_growth[byte] == 0) {
            *write++ = c;
            continue;
        }
        const std::string_view escape = escape_of(byte);
        for (const char e : escape) *write++ = e;
    }
    *write = '"';
}

void append_key(std::string& out, const std::string& key) {
    out += json(key).dump();
    out += ':';
}

void append_part(std::string& out, const json& part) {
    if (!part.is_object()) {
        out += part.dump();
        return;
    }
    out += '{';
    bool first = true;
    for (const auto& [key, value] : part.items()) {
        if (!first) out += ',';
        first = false;
        append_key(out, key);
        if (key == "content" && value.is_string()) {
            append_json_string(out, value.get_ref<const std::string&>());
        } else {
            out += value.dump();
        }
    }
    out += '}';
}

std::size_t content_bytes(const json& parts) {
    std::size_t bytes = 0;
    for (const json& part : parts) {
        const auto content = part.is_object() ? part.find("content") : part.end();
        if (content != part.end() && content->is_string()) bytes += content->get_ref<const std::string&>().size();
    }
    return bytes;
}

}  // namespace

std::string package_description_text(const json& description) {
    if (!description.is_object()) return description.dump();
    const auto parts = description.find("parts");
    const std::size_t contents = parts != description.end() && parts->is_array() ? content_bytes(*parts) : 0;
    std::string out;
    // Escapes add a byte for each quotation mark and line break; an XML text holds about one in eight.
    out.reserve(contents + contents / 6 + 4096);
    out += '{';
    bool first = true;
    for (const auto& [key, value] : description.items()) {
        if (!first) out += ',';
        first = false;
        append_key(out, key);
        if (key != "parts" || !value.is_array()) {
            out += value.dump();
            continue;
        }
        out += '[';
        bool first_part = true;
        for (const json& part : value) {
            if (!first_part) out += ',';
            first_part = false;
            append_part(out, part);
        }
        out += ']';
    }
    out += '}';
    return out;
}

}  // namespace zorvik
