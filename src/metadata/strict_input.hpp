#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bindings/json_parse.hpp"
#include "metadata/metadata_components_error.hpp"

namespace zorvik {

[[noreturn]] void raise_metadata_components_error(const std::string& message);

// What one strict parse has seen: the keys of each open object (with the parser depth
// at which it opened) and the last key that repeated within its own object.
struct DuplicateKeyState {
    std::vector<std::pair<int, std::unordered_set<std::string>>> open_objects;
    bool repeated = false;
    std::string repeated_key;
};

// Parser callback that records repeated keys in `state`; keeps every element.
bool duplicate_key_parse_callback(DuplicateKeyState& state, int depth, json::parse_event_t event,
                                  const json& parsed);

// The callback above bound to `state`, ready for parse_json.
json::parser_callback_t bind_duplicate_key_callback(DuplicateKeyState& state);

// The text as one JSON object with every repeated key refused; failures are
// MetadataComponentsError naming `label`.
json parse_json_object_no_duplicates(std::string_view text, std::string_view label);

}  // namespace zorvik
