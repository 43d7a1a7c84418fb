#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {
namespace {

// Whether eight bytes are all plain ASCII: no control character, quote, backslash or byte of a
// multi-byte sequence (the word tests of "Bit Twiddling Hacks", exact once no high bit is set).
bool plain_word(const char* bytes) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    const auto has_zero = [](std::uint64_t value) { return ((value - ones) & ~value & highs) != 0; };
    const bool below_space = ((word - ones * 0x20) & ~word & highs) != 0;
    return (word & highs) == 0 && !below_space && !has_zero(word ^ (ones * '"')) && !has_zero(word ^ (ones * '\\'));
}

// The library escapes a text byte by byte through its UTF-8 decoder; runs of plain bytes are
// copied here at once, with the same escapes: the short forms, \u00xx in lower case for the
// other control characters, nothing else. False on ill-formed UTF-8, which the library refuses.
bool append_text(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text.size() - at >= 8 && plain_word(text.data() + at)) {
            at += 8;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const std::size_t length = utf8_sequence_length(text, at);
            if (length == 0) return false;
            at += length;
            continue;
        }
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            ++at;
            continue;
        }
        out.append(text, run, at - run);
        out.push_back('\\');
        switch (byte) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '\b': out.push_back('b'); break;
            case '\f': out.push_back('f'); break;
            case '\n': out.push_back('n'); break;
            case '\r': out.push_back('r'); break;
            case '\t': out.push_back('t'); break;
            default:
                out.append("u00");
                out.push_back(hex[byte >> 4]);
                out.push_back(hex[byte & 0x0F]);
        }
        run = ++at;
    }
    out.append(text, run, at - run);
    out.push_back('"');
    return true;
}

template <typename Number>
void append_integer(std::string& out, Number number) {
    std::array<char, 24> digits;
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    out.append(digits.data(), written.ptr);
}

// Written as dump() writes the value; false where only dump() can (ill-formed UTF-8, binary
// values). Nesting is bounded where documents are read, as for the library's own writer.
bool append_value(std::string& out, const json& value) {
    switch (value.type()) {
        case json::value_t::null: out.append("null"); return true;
        case json::value_t::boolean: out.append(value.get_ref<const bool&>() ? "true" : "false"); return true;
        case json::value_t::number_integer: append_integer(out, value.get_ref<const std::int64_t&>()); return true;
        case json::value_t::number_unsigned: append_integer(out, value.get_ref<const std::uint64_t&>()); return true;
        case json::value_t::number_float: {
            const double number = value.get_ref<const double&>();
            if (!std::isfinite(number)) {
                out.append("null");
                return true;
            }
            // The library's own shortest round-trip form ("1.0", "1e-05", "1e+16").
            std::array<char, 64> digits;
            out.append(digits.data(), nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), number));
            return true;
        }
        case json::value_t::string: return append_text(out, value.get_ref<const std::string&>());
        case json::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const json& element : value.get_ref<const json::array_t&>()) {
                if (!first) out.push_back(',');
                first = false;
                if (!append_value(out, element)) return false;
            }
            out.push_back(']');
            return true;
        }
        case json::value_t::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : value.get_ref<const json::object_t&>()) {
                if (!first) out.push_back(',');
                first = false;
                if (!append_text(out, key)) return false;
                out.push_back(':');
                if (!append_value(out, member)) return false;
            }
            out.push_back('}');
            return true;
        }
        default: return false;
    }
}

}  // namespace

std::string dump_compact(const json& value) {
    std::string text;
    if (!append_value(text, value)) return value.dump();
    return text;
}

}  // namespace zorvik
