/*
 * Binds the shared repeated-key-refusing object parser to the metadata components error.
 */
#include "metadata/strict_input.hpp"

namespace zorvik {

json parse_json_object_no_duplicates(std::string_view text, std::string_view label) {
    return parse_object_refusing_repeats(text, label, throw_metadata_components_error);
}

}  // namespace zorvik
