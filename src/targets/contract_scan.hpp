#pragma once

#include <optional>

#include "common/json_parse_dom.hpp"

namespace zorvik {

// What the lookup compares of one target document: its contract's `slicer_id` and
// `application_version`, each as the text it holds in the reading (a value that is not text never
// equals a requested text, so it comes back as none).
struct ContractKeys {
    std::optional<std::string_view> slicer_id;
    std::optional<std::string_view> application_version;
};

// The two keys of a target document read by simdjson (see parse_json_dom), which checked it
// whole. They come only from an object whose `target_contract` object names each key once;
// otherwise nothing, so that the JSON library reads the document and words any failure itself.
std::optional<ContractKeys> scan_target_contract(simdjson::dom::element root);

}  // namespace zorvik
