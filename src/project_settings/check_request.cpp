/*
 * Checks a request before composition starts. check_request_fields lets a request member through
 * only if it is a fixed request field, or if the target's process contract names it in fields,
 * aliases or unsupported_fields. check_canonical_machine_support looks up the canonical machine
 * and requires its supported lists to name the requested nozzle and build plate.
 */
#include "project_settings/check_request.hpp"

#include <string>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "common/request_fields.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

// A table that is not an object names nothing.
bool names_member(const json& table, const std::string& key) { return table.is_object() && table.contains(key); }

bool is_contract_field(const json& contract, const std::string& key) {
    // A field listed as unsupported still passes this check. The contract must hold all three
    // tables.
    return names_member(contract.at("fields"), key) || names_member(contract.at("aliases"), key) ||
           names_member(contract.at("unsupported_fields"), key);
}

void check_canonical_list(const json& machine, std::string_view key, std::string_view uid, std::string_view what) {
    if (!json_array_contains_text(require_member(machine, key, "canonical machine"), uid)) {
        throw_project_settings_error("canonical machine does not support the requested " + std::string(what) +
                                           " '" + quote_excerpt(uid) + "'");
    }
}

}  // namespace

void check_request_fields(const json& request, const json& target) {
    const json* contract = nullptr;
    for (const auto& [key, value] : request.items()) {
        if (is_fixed_request_field(key)) continue;
        // The contract is looked up only when a non-fixed field appears, so a request of fixed
        // fields needs no process_settings_contract in the target.
        if (contract == nullptr) contract = &require_member(target, "process_settings_contract", "target data");
        if (is_contract_field(*contract, key)) continue;
        throw_project_settings_error("request contains unsupported field '" + quote_excerpt(key) +
                                           "' in Zorvik's request API [sdk_not_supported]; native compatibility "
                                           "has not been checked");
    }
}

void check_canonical_machine_support(const json& canonical, std::string_view machine_uid,
                                     std::string_view nozzle_uid, std::string_view build_plate_uid) {
    const json& machine = find_target_binding(canonical, "machines", "machine_uid", machine_uid, {}, {}, false);
    check_canonical_list(machine, "supported_nozzle_uids", nozzle_uid, "nozzle");
    check_canonical_list(machine, "supported_build_plate_uids", build_plate_uid, "build plate");
    // The machine's lists may name uids with no canonical entry. These lookups require the entries
    // themselves.
    find_target_binding(canonical, "nozzles", "nozzle_uid", nozzle_uid, {}, {}, false);
    find_target_binding(canonical, "build_plates", "build_plate_uid", build_plate_uid, {}, {}, false);
}

}  // namespace zorvik
