#include "wipe_tower/json_no_duplicates.hpp"

#include <cstddef>
#include <set>
#include <string>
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

}  // namespace

json parse_json_no_duplicates(std::string_view text, bool reject_duplicates) {
    DuplicateKeys duplicates;
    json parsed;
    try {
        parsed = reject_duplicates ? parse_json(text, duplicate_key_callback(duplicates)) : parse_json(text);
    } catch (const json::exception& error) {
        throw_wipe_tower_error(std::string("invalid JSON: ") + error.what());
    }
    if (duplicates.seen) throw_wipe_tower_error("duplicate JSON field: " + duplicates.last_key);
    return parsed;
}

}  // namespace zorvik
