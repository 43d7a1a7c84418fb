#pragma once

#include <functional>
#include <set>
#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// Distinct setting keys in ascending byte order (std::string compares bytes as unsigned).
using KeySet = std::set<std::string, std::less<>>;

// Adds the keys of a `different_settings_to_system` value: an array of ";"-separated texts,
// or any other single value read as a one-element array; null adds nothing.
void parse_difference_list(const json& value, KeySet& keys);

// The keys joined by ";"; an empty key leaves no trace and there is no leading separator.
std::string join_key_set(const KeySet& keys);

// Fixed sets steering the project template merge; built once, read-only afterwards.
const KeySet& machine_identity_keys();   // copied from the registry template in every merge
const KeySet& machine_settings_keys();   // copied by the compatibility merge
const KeySet& profile_reference_keys();  // members whose profile names get the nozzle rename
const KeySet& default_profile_keys();    // copied from the registry before that rename

}  // namespace zorvik
