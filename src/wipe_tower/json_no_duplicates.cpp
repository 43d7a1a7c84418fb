/*
 * Parses one JSON value, recording repeated keys only when asked. Library parse errors become
 * wipe-tower errors carrying a printable message.
 */
#include "wipe_tower/json_no_duplicates.hpp"

#include <string>

#include "common/message_excerpt.hpp"
#include "wipe_tower/wipe_tower_error.hpp"

namespace zorvik {

json parse_json_no_duplicates(std::string_view text, bool reject_duplicates) {
    DuplicateKeys duplicates;
    json parsed;
    try {
        parsed = reject_duplicates ? parse_json_recording_duplicates(text, duplicates) : parse_json(text);
    } catch (const json::exception& error) {
        throw_wipe_tower_error("invalid JSON: " + printable_message(error.what()));
    }
    // Checked only after the try block, so a parse error always wins over a duplicate.
    if (duplicates.repeated) throw_wipe_tower_error("duplicate JSON field: " + quote_excerpt(duplicates.repeated_key));
    return parsed;
}

}  // namespace zorvik
