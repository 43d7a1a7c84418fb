#include "metadata/description_text.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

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

// The length of `text` written as a JSON string, or nothing when it is not well-formed UTF-8:
// such a text is left to the library, which refuses it with its own message.
std::optional<std::size_t> escaped_length(std::string_view text) {
    if (!simdjson::validate_utf8(text.data(), text.size())) return std::nullopt;
    std::size_t length = text.size() + 2;
    for (const char c : text) length += escape_growth[static_cast<unsigned char>(c)];
    return length;
}

// `text` as a JSON string of `length` bytes; non-ASCII is kept as it is, as the library keeps it.
void append_escaped_string(std::string& out, std::string_view text, std::optional<std::size_t> length) {
    if (!length) {
        out += json(text).dump();
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + *length);
    char* write = out.data() + start;
    *write++ = '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (escape_growth[byte] == 0) {
            *write++ = c;
            continue;
        }
        for (const char e : escape_of(byte)) *write++ = e;
    }
    *write = '"';
}

// An object as the compact dump writes it, each member's value written by `write_value`.
template <typename WriteValue>
void append_object(std::string& out, const json& object, WriteValue&& write_value) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : object.items()) {
        if (!first) out += ',';
        first = false;
        out += json(key).dump();
        out += ':';
        write_value(key, value);
    }
    out += '}';
}

// The contents' texts in order, each with its escaped length, counted before anything is written
// so the whole description is written into one text of its final size.
struct Contents {
    std::vector<std::optional<std::size_t>> lengths;
    std::size_t bytes = 0;
};

const std::string* content_of(const json& part) {
    if (!part.is_object()) return nullptr;
    const auto content = part.find("content");
    return content != part.end() && content->is_string() ? &content->get_ref<const std::string&>() : nullptr;
}

Contents measure_contents(const json& parts) {
    Contents contents;
    for (const json& part : parts) {
        if (const std::string* text = content_of(part)) {
            contents.lengths.push_back(escaped_length(*text));
            contents.bytes += contents.lengths.back().value_or(text->size());
        }
    }
    return contents;
}

void append_part(std::string& out, const json& part, std::optional<std::size_t> content_length) {
    if (!part.is_object()) {
        out += part.dump();
        return;
    }
    append_object(out, part, [&](const std::string& key, const json& value) {
        if (key == "content" && value.is_string()) {
            append_escaped_string(out, value.get_ref<const std::string&>(), content_length);
        } else {
            out += value.dump();
        }
    });
}

}  // namespace

std::string package_description_text(const json& description, const WrittenMembers& written) {
    if (!description.is_object()) return description.dump();
    const auto found = description.find("parts");
    const json* parts = found != description.end() && found->is_array() ? &*found : nullptr;
    const Contents contents = parts != nullptr ? measure_contents(*parts) : Contents{};
    // The members before the parts are dumped first, so the text is reserved whole. Those after are small.
    std::vector<std::string> before;
    std::size_t before_bytes = 0;
    for (const auto& [key, value] : description.items()) {
        if (&value == parts) break;
        const auto given = written.find(key);
        before.push_back(given != written.end() ? given->second : value.dump());
        before_bytes += before.back().size();
    }
    std::string out;
    out.reserve(contents.bytes + before_bytes + 4096);
    std::size_t next_before = 0;
    std::size_t next_content = 0;
    append_object(out, description, [&](const std::string& key, const json& value) {
        if (next_before < before.size()) {
            out += before[next_before++];
            return;
        }
        if (&value != parts) {
            const auto given = written.find(key);
            out += given != written.end() ? given->second : value.dump();
            return;
        }
        out += '[';
        bool first = true;
        for (const json& part : value) {
            if (!first) out += ',';
            first = false;
            append_part(out, part, content_of(part) != nullptr ? contents.lengths[next_content++] : std::nullopt);
        }
        out += ']';
    });
    return out;
}

void append_json_string(std::string& out, std::string_view text) {
    append_escaped_string(out, text, escaped_length(text));
}

}  // namespace zorvik
