#include "metadata/strict_input.hpp"

namespace zorvik {

void raise_metadata_components_error(const std::string& message) { throw_metadata_components_error(message); }

json parse_json_object_no_duplicates(std::string_view text, std::string_view label) {
    return parse_object_refusing_repeats(text, label, raise_metadata_components_error);
}

}  // namespace zorvik
