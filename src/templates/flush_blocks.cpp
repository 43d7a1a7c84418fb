/*
 * Brackets each filament-spillage compensation line of a project's change_filament_gcode between
 * "; FLUSH_START" and "; FLUSH_END" marker lines. wrap_filament_flush_blocks first checks that the
 * member is a string containing the phrase. Only then does wrap_lines walk the text line by line,
 * using line_length so each original line end is kept. It tracks whether a line sits inside an
 * existing marked block, and lines there pass through unchanged.
 */
#include "templates/templates.hpp"

#include <string>
#include <string_view>

#include "common/value_text.hpp"

namespace zorvik {
namespace {

constexpr std::string_view spillage_phrase = "Compensate for filament spillage during waiting temperature";
constexpr std::string_view block_start = "; FLUSH_START";
constexpr std::string_view block_end = "; FLUSH_END";

// Length of the line starting at `from`, its line end ("\r\n", "\r" or "\n") included.
std::size_t line_length(std::string_view text, std::size_t from) {
    const auto end = text.find_first_of("\r\n", from);
    if (end == std::string_view::npos) return text.size() - from;
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2 - from;
    return end + 1 - from;
}

std::string wrap_lines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 64);
    bool inside_block = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view line = text.substr(at, line_length(text, at));
        at += line.size();
        // Markers are matched after trimming, so indented or CR-terminated marker lines still
        // count, and each marker line itself is copied as is.
        const std::string_view marker = trim_c_spaces(line);
        if (marker == block_start) inside_block = true;
        if (marker == block_end) inside_block = false;
        if (inside_block || line.find(spillage_phrase) == std::string_view::npos) {
            out += line;
            continue;
        }
        const bool crlf = line.ends_with("\r\n");
        const bool has_line_end = line.ends_with('\n') || line.ends_with('\r');
        const std::string_view eol = crlf ? "\r\n" : "\n";
        out.append(block_start).append(eol).append(line);
        // A final line without an ending gets one, so the closing marker starts on its own line; a
        // lone "\r" ending yields "\n" markers.
        if (!has_line_end) out.append(eol);
        out.append(block_end).append(eol);
    }
    return out;
}

}  // namespace

void wrap_filament_flush_blocks(json& project) {
    if (!project.is_object()) return;
    const auto member = project.find("change_filament_gcode");
    if (member == project.end() || !member->is_string()) return;
    auto& gcode = member->get_ref<json::string_t&>();
    if (gcode.find(spillage_phrase) == std::string::npos) return;
    gcode = wrap_lines(gcode);
}

}  // namespace zorvik
