#pragma once

#include "common/json_parse.hpp"
#include "common/key_set.hpp"

namespace zorvik {

// True when the material binding resolves to a target parameter set that manages keys; those
// keys are then added to `keys`.
bool collect_native_managed_keys(const json& material_binding, const json& target, KeySet& keys);

}  // namespace zorvik
