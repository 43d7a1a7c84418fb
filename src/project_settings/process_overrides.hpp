#pragma once

#include <string>
#include <string_view>

#include "common/applied_keys.hpp"
#include "common/json_parse.hpp"

namespace zorvik {

// The target's process_settings_contract, required.
const json& require_process_contract(const json& target);

// Every process override of a request (request.process_settings strictly, then the top-level
// members the contract knows, which win) as native key -> normalised text. Changes nothing.
json collect_process_overrides(const json& request, const json& target);

// The overrides of one candidate object; `context` is "request.process_settings" or "request".
// Strict refuses a member the contract does not know; lenient passes over it.
json apply_process_contract(const json& candidates, const json& target, std::string_view context, bool strict);

// One value checked against its field and normalised to the text the project holds.
std::string validate_process_value(const json& value, const json& field, const json& contract,
                                   std::string_view native_key, std::string_view qualified_name,
                                   const json& target);

// Collects and checks every override first, then writes them into the project (array fields as
// one equal element per entry) and appends the native keys written to `applied_keys`.
void write_process_overrides(json& project, const json& request, const json& target, AppliedKeyList& applied_keys);

// Equal as JSON values, or both decimal texts of the same number.
bool process_values_equal(const json& a, const json& b);

// Whether the contract's fields, aliases or unsupported fields name `key`.
bool is_process_contract_key(const json& target, std::string_view key);

}  // namespace zorvik
