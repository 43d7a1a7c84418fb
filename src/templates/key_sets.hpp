#pragma once

#include "common/json_parse.hpp"
#include "common/key_set.hpp"

namespace zorvik {

// Adds the keys of a `different_settings_to_system` value: an array of ";"-separated texts,
// or any other single value read as a one-element array; null adds nothing.
void parse_difference_list(const json& value, KeySet& keys);

// Fixed sets steering the project template merge; built once, read-only afterwards.
const KeySet& machine_identity_keys();   // copied from the registry template in every merge
const KeySet& machine_settings_keys();   // copied by the compatibility merge
const KeySet& profile_reference_keys();  // members whose profile names get the nozzle rename
const KeySet& default_profile_keys();    // copied from the registry before that rename

}  // namespace zorvik
