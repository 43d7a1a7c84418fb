#pragma once

#include "common/json_parse.hpp"
#include "common/key_set.hpp"

namespace zorvik {

// The keys of one difference-list entry (its text split at ';', trimmed, empties dropped).
KeySet difference_entry_keys(const json& entry);

}  // namespace zorvik
