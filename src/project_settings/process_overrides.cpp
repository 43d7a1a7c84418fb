/*
 * Reads the process settings contract from the target data. Its fields, aliases and
 * unsupported_fields tables decide which request members outside the fixed fields are accepted.
 */
#include "project_settings/process_overrides.hpp"

#include "project_settings/input_readers.hpp"

namespace zorvik {

// The member is required, and require_member is given "target data" as the owner to name. The
// contract is returned by reference into target, so it lives only as long as target does.
const json& require_process_contract(const json& target) {
    return require_member(target, "process_settings_contract", "target data");
}
json collect_process_overrides(const json&, const json&) {
    throw_project_settings_error("collect_process_overrides is not built yet");
}
json apply_process_contract(const json&, const json&, std::string_view, bool) {
    throw_project_settings_error("apply_process_contract is not built yet");
}
std::string validate_process_value(const json&, const json&, const json&, std::string_view, std::string_view,
                                   const json&) {
    throw_project_settings_error("validate_process_value is not built yet");
}
void write_process_overrides(json&, const json&, const json&, AppliedKeyList&) {
    throw_project_settings_error("write_process_overrides is not built yet");
}
bool process_values_equal(const json&, const json&) {
    throw_project_settings_error("process_values_equal is not built yet");
}
bool is_process_contract_key(const json&, std::string_view) {
    throw_project_settings_error("is_process_contract_key is not built yet");
}

}  // namespace zorvik
