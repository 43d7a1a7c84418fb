/*
 * Checks input text for two uses: resource paths, which must be relative with no ".." segment, and
 * XML content, which must be well-formed UTF-8 made only of XML 1.0 characters. decode_utf8 reads
 * one sequence at a time, and find_invalid_xml_character walks the sequences, stopping at the
 * first that fails to decode or falls outside the XML character range. require_xml_text turns that
 * byte offset into an error.
 */
#include "metadata/text_checks.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

#include "metadata/strict_input.hpp"

namespace zorvik {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_xml_character(std::uint32_t code) {
    // Below 0x20, only tab, line feed and carriage return are XML characters.
    if (code < 0x20) return code == 0x9 || code == 0xA || code == 0xD;
    if (code >= 0xD800 && code <= 0xDFFF) return false;
    // The upper bound matters: lead byte 0xF4 followed by three 0xBF continuations decodes to
    // 0x13FFFF.
    return code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF;
}

// The code point of the UTF-8 sequence at `pos` and its length, or length 0 when the
// sequence is cut off, malformed or overlong.
struct Decoded {
    std::uint32_t code = 0;
    std::size_t length = 0;
};

Decoded decode_utf8(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t smallest = 0;
    if (lead <= 0x7F) return {lead, 1};
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u, smallest = 0x10000;
    } else {
        return {};
    }
    // Guards the continuation reads; the caller keeps pos below text.size().
    if (text.size() - pos < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if (next < 0x80 || next > 0xBF) return {};
        code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms are refused: E0 80 80 decodes to 0, below the three-byte minimum of 0x800.
    if (code < smallest) return {};
    return {code, length};
}

}  // namespace

void require_relative_resource_path(std::string_view path, std::string_view label) {
    const bool drive = path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':';
    if (path.empty() || drive || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        throw_metadata_components_error(std::string(label) + " must be a non-empty relative resource path");
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('/', start);
        // Only a whole segment equal to ".." is refused: "a/../b" fails, while "a..b", "./a" and
        // "a//b" pass.
        if (path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == "..") {
            throw_metadata_components_error(std::string(label) + " must not contain a parent directory segment");
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

std::size_t find_invalid_xml_character(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded decoded = decode_utf8(text, pos);
        if (decoded.length == 0 || !is_xml_character(decoded.code)) return pos;
        pos += decoded.length;
    }
    return std::string_view::npos;
}

void require_xml_text(std::string_view text, std::string_view label) {
    const std::size_t pos = find_invalid_xml_character(text);
    if (pos != std::string_view::npos) {
        throw_metadata_components_error(std::string(label) + " contains an invalid XML 1.0 character at byte " +
                                        std::to_string(pos));
    }
}

}  // namespace zorvik
