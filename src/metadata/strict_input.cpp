#include "metadata/strict_input.hpp"

namespace zorvik {
namespace {

// Forgets the key sets of objects at `depth` or deeper. The parser reports the start of an
// object whose member was discarded but never its end, so the depth it gives, not the
// count of start and end events, says which objects are still open.
void close_objects_from(DuplicateKeyState& state, int depth) {
    while (!state.open_objects.empty() && state.open_objects.back().first >= depth) state.open_objects.pop_back();
}

}  // namespace

void raise_metadata_components_error(const std::string& message) { throw MetadataComponentsError(message); }

bool duplicate_key_parse_callback(DuplicateKeyState& state, int depth, json::parse_event_t event,
                                  const json& parsed) {
    switch (event) {
        case json::parse_event_t::object_start:
            close_objects_from(state, depth);
            state.open_objects.emplace_back(depth, std::unordered_set<std::string>{});
            break;
        case json::parse_event_t::object_end:
            close_objects_from(state, depth);
            break;
        case json::parse_event_t::key: {
            // A key is reported one level below the object that holds it.
            close_objects_from(state, depth);
            if (state.open_objects.empty() || state.open_objects.back().first != depth - 1) break;
            const std::string& key = parsed.get_ref<const std::string&>();
            if (!state.open_objects.back().second.insert(key).second) {
                state.repeated = true;
                state.repeated_key = key;
            }
            break;
        }
        default:
            break;
    }
    return true;
}

json::parser_callback_t bind_duplicate_key_callback(DuplicateKeyState& state) {
    return [&state](int depth, json::parse_event_t event, json& parsed) {
        return duplicate_key_parse_callback(state, depth, event, parsed);
    };
}

json parse_json_object_no_duplicates(std::string_view text, std::string_view label) {
    DuplicateKeyState state;
    json parsed;
    try {
        parsed = parse_json(text, bind_duplicate_key_callback(state));
    } catch (const json::exception& error) {
        raise_metadata_components_error("invalid " + std::string(label) + " JSON: " + error.what());
    }
    if (state.repeated) {
        raise_metadata_components_error("duplicate JSON field in " + std::string(label) + ": " + state.repeated_key);
    }
    if (!parsed.is_object()) raise_metadata_components_error(std::string(label) + " must be a JSON object");
    return parsed;
}

}  // namespace zorvik
