#pragma once

#include <string_view>

#include "common/applied_keys.hpp"
#include "common/json_parse.hpp"
#include "common/request_fields.hpp"

namespace zorvik {

// A request's process overrides, read through the target's process settings contract: the
// composition and the source-material road both write them.

// Every process override of a request (request.process_settings strictly, then the top-level
// members the contract knows, which win) as native key -> normalised text. Changes nothing.
json collect_process_overrides(const json& request, const json& target);

// Collects and checks every override first, then writes them into the project (array fields as
// one equal element per entry) and appends the native keys written to `applied_keys`.
void write_process_overrides(json& project, const json& request, const json& target, AppliedKeyList& applied_keys);

}  // namespace zorvik
