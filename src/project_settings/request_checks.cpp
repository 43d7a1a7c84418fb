/*
 * Refuses requests and projects the composition cannot accept, each check throwing a
 * project-settings error that names the failing field rather than returning a status. Request
 * members are matched against a fixed field list, then against the target's process contract.
 * Canonical machine support is checked by list membership and entry lookup. Source projects are
 * checked for a plate matching the preserved template, for per-slot filament arrays of one shared
 * length, and for the exact machine model and nozzle diameter.
 */
#include "project_settings/request_checks.hpp"

#include <array>
#include <initializer_list>
#include <string>

#include "common/message_excerpt.hpp"
#include "project_settings/input_readers.hpp"

namespace zorvik {
namespace {

// The request fields the composition core accepts besides the process contract's names, sorted.
constexpr std::array<std::string_view, 30> fixed_request_fields = {
    "application_version",
    "build_plate_uid",
    "consumer_type",
    "default_filament_source_slot",
    "disable_cut_retraction",
    "enable_prime_tower",
    "filament_colour",
    "filament_multi_colour",
    "filament_slot_mode",
    "filament_source_slots",
    "hardware_mode",
    "machine_uid",
    "material_mode",
    "material_uid",
    "material_uids",
    "merge_default_project",
    "merge_sources",
    "nozzle_uid",
    "preserve_source_material_settings",
    "prime_tower_width",
    "process_settings",
    "project_preset_name",
    "slicer_id",
    "source_materials",
    "source_profile",
    "source_slot_colours",
    "wipe_tower_positions",
    "wipe_tower_rotation_angle",
    "wipe_tower_x",
    "wipe_tower_y",
};

}  // namespace

bool is_fixed_request_field(std::string_view key) {
    for (std::string_view field : fixed_request_fields) {
        if (field == key) return true;
    }
    return false;
}

namespace {

// A table that is not an object, such as null or an array, names no key rather than being refused.
bool names_member(const json& table, const std::string& key) { return table.is_object() && table.contains(key); }

// at() is used for each table, so the contract must hold fields, aliases and unsupported_fields as
// far as the lookup reaches; the first table naming the key ends the search.
bool is_contract_field(const json& contract, const std::string& key) {
    return names_member(contract.at("fields"), key) || names_member(contract.at("aliases"), key) ||
           names_member(contract.at("unsupported_fields"), key);
}

// The same JSON value, with a member that is absent on the project side never equal.
bool project_member_equals(const json& project, std::string_view key, const json& expected) {
    // A non-object project or an absent member is unequal, so an absent printer_model never
    // matches even a null expected value.
    if (!project.is_object()) return false;
    const auto found = project.find(key);
    return found != project.end() && *found == expected;
}

void check_canonical_list(const json& machine, std::string_view key, std::string_view uid, std::string_view what) {
    if (!json_array_contains_text(require_member(machine, key, "canonical machine"), uid)) {
        throw_project_settings_error_owned("canonical machine does not support the requested " + std::string(what) +
                                           " '" + quote_excerpt(uid) + "'");
    }
}

}  // namespace

// The contract is looked up only once a non-fixed member appears, so a request holding only fixed
// fields passes even when the target has no process_settings_contract. For example, with
// machine_uid and layer_height, machine_uid is skipped and layer_height passes only if the
// contract names it.
void check_request_fields(const json& request, const json& target) {
    const json* contract = nullptr;
    for (const auto& [key, value] : request.items()) {
        if (is_fixed_request_field(key)) continue;
        if (contract == nullptr) contract = &require_member(target, "process_settings_contract", "target data");
        if (is_contract_field(*contract, key)) continue;
        throw_project_settings_error_owned("request contains unsupported field '" + quote_excerpt(key) +
                                           "' in Zorvik's request API [sdk_not_supported]; native compatibility "
                                           "has not been checked");
    }
}

void check_canonical_machine_support(const json& canonical, std::string_view machine_uid,
                                     std::string_view nozzle_uid, std::string_view build_plate_uid) {
    // The order decides which failure is reported: machine entry, nozzle list, plate list, then
    // the nozzle and plate entries, whose lookups serve only as existence checks.
    const json& machine = find_target_binding(canonical, "machines", "machine_uid", machine_uid, {}, {}, false);
    check_canonical_list(machine, "supported_nozzle_uids", nozzle_uid, "nozzle");
    check_canonical_list(machine, "supported_build_plate_uids", build_plate_uid, "build plate");
    find_target_binding(canonical, "nozzles", "nozzle_uid", nozzle_uid, {}, {}, false);
    find_target_binding(canonical, "build_plates", "build_plate_uid", build_plate_uid, {}, {}, false);
}

// Passes when the project is not an object or lacks curr_bed_type; a present value must be text
// and equal the binding's project_value.
void check_preserve_template_plate(const json& project, const json& binding) {
    if (!project.is_object()) return;
    const auto bed = project.find("curr_bed_type");
    if (bed == project.end()) return;
    if (!bed->is_string()) throw_project_settings_error_owned("project.curr_bed_type must be text in preserve_template mode");
    if (bed->get_ref<const std::string&>() != require_text(binding, "project_value", "build plate")) {
        throw_project_settings_error_owned("preserve_template build plate conflicts with the selected target plate");
    }
}

namespace {

// The third read_string_array argument is true for every key but filament_ids, which takes the
// caller's flag, so only filament_ids can refuse an empty entry.
void check_optional_slot_arrays(const json& project, std::initializer_list<std::string_view> keys, std::size_t slots,
                                bool empty_ids_allowed) {
    for (std::string_view key : keys) {
        const auto found = project.find(key);
        if (found == project.end()) continue;
        const std::string label = "project." + std::string(key);
        if (read_string_array(*found, label, empty_ids_allowed || key != "filament_ids").size() != slots) {
            throw_project_settings_error_owned(label + " slots must match filament_settings_id");
        }
    }
}

}  // namespace

std::uint64_t check_filament_identity_slots(const json& project, bool empty_ids_allowed) {
    // filament_settings_id sets the slot count and filament_type must match it; three settings ids
    // with two types is refused.
    const std::size_t slots = get_string_array_field(project, "filament_settings_id", "project").size();
    const std::size_t types = get_string_array_field(project, "filament_type", "project").size();
    if (slots == 0) throw_project_settings_error_owned("project filament_settings_id must contain at least one slot");
    if (types != slots) throw_project_settings_error_owned("project.filament_type slots must match filament_settings_id");
    check_optional_slot_arrays(project, {"filament_ids", "filament_vendor", "filament_compatible_printers"}, slots,
                               empty_ids_allowed);
    return slots;
}

std::uint64_t check_project_filament_slots(const json& project) {
    // Empty filament ids are refused here, and the colour arrays join the per-slot checks.
    const std::uint64_t slots = check_filament_identity_slots(project, false);
    check_optional_slot_arrays(project, {"filament_colour", "filament_multi_colour"}, slots, false);
    return slots;
}

// slot_count is written only when every check passes, since any failure throws before the
// assignment.
void check_project_filament_slots(const json& project, std::uint64_t& slot_count) {
    slot_count = check_project_filament_slots(project);
}

// Whole JSON values are compared, so a nozzle_diameter of ["0.4"] on one side and "0.4" on the
// other is a mismatch.
void check_source_machine(const json& project, const json& machine_binding) {
    if (!project_member_equals(project, "printer_model", require_member(machine_binding, "printer_model", "machine"))) {
        throw_project_settings_error_owned("source project machine model does not match the exact target machine");
    }
    if (!project_member_equals(project, "nozzle_diameter",
                               require_member(machine_binding, "nozzle_diameter", "machine"))) {
        throw_project_settings_error_owned("source project machine/nozzle does not match the exact target nozzle");
    }
}

}  // namespace zorvik
