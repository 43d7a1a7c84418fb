#include "wipe_tower/json_no_duplicates.hpp"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "wipe_tower/wipe_tower_error.hpp"

namespace zorvik {
namespace {

// Key sets are indexed by the parser's own depth, not pushed and popped on events: the
// library reports the start but not the end of an object it discards, so an event-driven
// stack would fall out of step after a dropped repeated member.
struct DuplicateKeys {
    std::vector<std::set<std::string>> key_sets;  // [d]: keys of the object that opened at depth d
    bool seen = false;
    std::string last_key;
};

json::parser_callback_t duplicate_key_callback(DuplicateKeys& state) {
    return [&state](int depth, json::parse_event_t event, json& parsed) {
        const auto level = static_cast<std::size_t>(depth);
        if (event == json::parse_event_t::object_start) {
            state.key_sets.resize(level + 1);
            state.key_sets[level].clear();
        } else if (event == json::parse_event_t::key && level > 0 && level <= state.key_sets.size()) {
            // A key event carries the depth inside its object, one more than the object's own.
            if (!state.key_sets[level - 1].insert(parsed.get_ref<const std::string&>()).second) {
                state.seen = true;
                state.last_key = parsed.get_ref<const std::string&>();
                return false;  // drop the repeat and read on, so a later syntax error still wins
            }
        }
        return true;
    };
}

// Length of the well-formed UTF-8 sequence at `pos`, or 0.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0u; };
    const auto in = [](unsigned value, unsigned low, unsigned high) { return value >= low && value <= high; };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    if (in(lead, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
    if (in(lead, 0xE0, 0xEF)) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(lead, 0xF0, 0xF4)) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// The library quotes the bytes it last read, which may be invalid UTF-8; such bytes become
// U+FFFD so the message can still be raised as a text (in Python as the ValueError it is).
std::string valid_utf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = utf8_sequence_length(text, pos);
        if (length == 0) {
            result += "\xEF\xBF\xBD";
            ++pos;
        } else {
            result.append(text, pos, length);
            pos += length;
        }
    }
    return result;
}

}  // namespace

json parse_json_no_duplicates(std::string_view text, bool reject_duplicates) {
    DuplicateKeys duplicates;
    json parsed;
    try {
        parsed = reject_duplicates ? parse_json(text, duplicate_key_callback(duplicates)) : parse_json(text);
    } catch (const json::exception& error) {
        throw_wipe_tower_error("invalid JSON: " + valid_utf8(error.what()));
    }
    if (duplicates.seen) throw_wipe_tower_error("duplicate JSON field: " + duplicates.last_key);
    return parsed;
}

}  // namespace zorvik
