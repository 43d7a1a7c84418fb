#include "metadata/strict_input.hpp"

namespace zorvik {

void raise_metadata_components_error(const std::string& message) { throw MetadataComponentsError(message); }

json parse_json_object_no_duplicates(std::string_view text, std::string_view label) {
    DuplicateKeys state;
    json parsed;
    try {
        parsed = parse_json_recording_duplicates(text, state);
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
