#include "wipe_tower/decimal_text.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "common/value_text.hpp"

namespace zorvik {
namespace {

bool ends_scalar(char c) { return c == ',' || c == ']' || c == '}' || is_c_space(c); }

std::size_t skip_space(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_c_space(text[pos])) ++pos;
    return pos;
}

// Structural character at `pos`, or NUL past the end (NUL never appears outside strings).
char at(std::string_view text, std::size_t pos) { return pos < text.size() ? text[pos] : '\0'; }

// The JSON parser accepts a leading UTF-8 byte-order mark; the scans must look past it too.
std::size_t scan_start(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    return skip_space(text, text.starts_with(bom) ? bom.size() : 0);
}

bool skip_string(std::string_view text, std::size_t& pos) {
    if (at(text, pos) != '"') return false;
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] == '\\') {
            ++pos;
        } else if (text[pos] == '"') {
            ++pos;
            return true;
        }
    }
    return false;
}

// Skips one whole value: a string, a bracketed container up to its match, or a scalar.
bool skip_value(std::string_view text, std::size_t& pos) {
    const char first = at(text, pos);
    if (first == '"') return skip_string(text, pos);
    if (first == '{' || first == '[') {
        std::size_t depth = 0;
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == '"') {
                if (!skip_string(text, pos)) return false;
                continue;
            }
            ++pos;
            if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return true;
            }
        }
        return false;
    }
    const std::size_t start = pos;
    while (pos < text.size() && !ends_scalar(text[pos])) ++pos;
    return pos > start;
}

// Reads an object key (escapes decoded as the JSON library decodes them), the colon and
// the white space after it, leaving `pos` at the member's value.
bool read_member_key(std::string_view text, std::size_t& pos, std::string& key) {
    const std::size_t start = pos;
    if (!skip_string(text, pos)) return false;
    const std::string_view literal = text.substr(start, pos - start);
    if (literal.find('\\') == std::string_view::npos) {
        key.assign(literal.substr(1, literal.size() - 2));
    } else {
        const auto decoded = nlohmann::json::parse(literal.begin(), literal.end(), nullptr, false);
        if (!decoded.is_string()) return false;
        key = decoded.get_ref<const std::string&>();
    }
    pos = skip_space(text, pos);
    if (at(text, pos) != ':') return false;
    pos = skip_space(text, pos + 1);
    return true;
}

// Whether the JSON value starting at `position` of `text` is a negative-zero literal
// ("-0", "-0.00", "-0e+0", ...) that ends at the end of the text or before a delimiter.
bool is_negative_zero_literal(std::string_view text, std::size_t position) {
    std::size_t pos = position;
    if (at(text, pos) != '-' || at(text, pos + 1) != '0') return false;
    pos += 2;
    if (at(text, pos) == '.') {
        ++pos;
        while (at(text, pos) == '0') ++pos;
    }
    if (at(text, pos) == 'e' || at(text, pos) == 'E') {
        ++pos;
        if (at(text, pos) == '+' || at(text, pos) == '-') ++pos;
        const std::size_t digits = pos;
        while (at(text, pos) == '0') ++pos;
        if (pos == digits) return false;
    }
    return pos == text.size() || ends_scalar(text[pos]);
}

// Flags of one positions element; an element that is not an object keeps (false, false).
bool scan_position(std::string_view text, std::size_t& pos, std::pair<bool, bool>& flags) {
    if (at(text, pos) != '{') return skip_value(text, pos);
    pos = skip_space(text, pos + 1);
    if (at(text, pos) == '}') {
        ++pos;
        return true;
    }
    std::string key;
    for (;;) {
        if (!read_member_key(text, pos, key)) return false;
        if (key == "x_mm") flags.first = is_negative_zero_literal(text, pos);
        if (key == "y_mm") flags.second = is_negative_zero_literal(text, pos);
        if (!skip_value(text, pos)) return false;
        pos = skip_space(text, pos);
        if (at(text, pos) == '}') {
            ++pos;
            return true;
        }
        if (at(text, pos) != ',') return false;
        pos = skip_space(text, pos + 1);
    }
}

// Appends one pair per element of the array at `pos`; false when the scan must end.
bool scan_positions(std::string_view text, std::size_t& pos, std::vector<std::pair<bool, bool>>& position_flags) {
    pos = skip_space(text, pos + 1);
    if (at(text, pos) == ']') {
        ++pos;
        return true;
    }
    for (;;) {
        std::pair<bool, bool> flags{false, false};
        if (!scan_position(text, pos, flags)) return false;
        position_flags.push_back(flags);
        pos = skip_space(text, pos);
        if (at(text, pos) == ']') {
            ++pos;
            return true;
        }
        if (at(text, pos) != ',') return false;
        pos = skip_space(text, pos + 1);
    }
}

}  // namespace

// Walks the whole value with an explicit stack of open containers instead of recursion.
bool scan_plate_index_negative_zero(std::string_view text) {
    std::size_t pos = scan_start(text);
    std::string open;  // '{' or '[' per open container, innermost last
    std::string key;
    for (;;) {
        const char first = at(text, pos);
        if (first == '{' || first == '[') {
            const char close = first == '{' ? '}' : ']';
            pos = skip_space(text, pos + 1);
            if (at(text, pos) == close) {
                ++pos;
            } else {
                open.push_back(first);
                if (first == '{') {
                    if (!read_member_key(text, pos, key)) return false;
                    if (key == "plate_index" && is_negative_zero_literal(text, pos)) return true;
                }
                continue;
            }
        } else if (!skip_value(text, pos)) {
            return false;
        }
        // A value has ended: close finished containers, then move to the next element or member.
        for (;;) {
            if (open.empty()) return false;
            pos = skip_space(text, pos);
            const char next = at(text, pos);
            if (next == (open.back() == '{' ? '}' : ']')) {
                ++pos;
                open.pop_back();
                continue;
            }
            if (next != ',') return false;
            pos = skip_space(text, pos + 1);
            if (open.back() == '{') {
                if (!read_member_key(text, pos, key)) return false;
                if (key == "plate_index" && is_negative_zero_literal(text, pos)) return true;
            }
            break;
        }
    }
}

NegativeZeroScan scan_negative_zero_settings(std::string_view text) {
    NegativeZeroScan scan;
    std::size_t pos = scan_start(text);
    if (at(text, pos) != '{') return scan;
    pos = skip_space(text, pos + 1);
    if (at(text, pos) == '}') return scan;
    std::string key;
    for (;;) {
        if (!read_member_key(text, pos, key)) return scan;
        if (key == "rotation_deg") {
            scan.rotation_deg_negative_zero = is_negative_zero_literal(text, pos);
            if (!skip_value(text, pos)) return scan;
        } else if (key == "positions" && at(text, pos) == '[') {
            if (!scan_positions(text, pos, scan.position_flags)) return scan;
        } else if (!skip_value(text, pos)) {
            return scan;
        }
        pos = skip_space(text, pos);
        if (at(text, pos) != ',') return scan;  // "}" ends the object, anything else the scan
        pos = skip_space(text, pos + 1);
    }
}

}  // namespace zorvik
