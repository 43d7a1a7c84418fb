#pragma once

#include "common/json_parse.hpp"
#include "templates/key_sets.hpp"

namespace zorvik {

// The request turned into a target_binding request with target-native material presets when
// the project's machine and every requested material have target bindings; null otherwise.
json derive_target_binding_request(const json& project, const json& request, const json& target);

// True when the material binding resolves to a target parameter set that manages keys; those
// keys are then added to `keys`.
bool collect_native_managed_keys(const json& material_binding, const json& target, KeySet& keys);

}  // namespace zorvik
