#pragma once

#include <optional>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// What the lookup compares of one target document: its contract's `slicer_id` and
// `application_version` (a value that is not text never equals a requested text, so it comes
// back as null).
struct ContractKeys {
    json slicer_id;
    json application_version;
};

// A strict, fast validating pass over a target document (same grammar, UTF-8 and 512-level
// nesting rules as parse_json) that builds nothing. It answers only for a well-formed object
// whose `target_contract` object names each of the two keys once; on any fault or doubt it
// answers nothing, so that the JSON library reads the document and words any failure itself.
std::optional<ContractKeys> scan_target_contract(std::string_view text);

}  // namespace zorvik
