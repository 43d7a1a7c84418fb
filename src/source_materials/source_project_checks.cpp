/*
 * Checks a source project's filament slot arrays against the slot count that filament_settings_id
 * sets, and its machine and plate against the target's bindings. Every failed check throws a
 * project settings error. The two slot checks return the count, and check_project_filament_slots
 * runs the identity check with empty ids refused and then adds the colour arrays.
 */
#include "source_materials/source_materials.hpp"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/input_readers.hpp"

namespace zorvik {
namespace {

// The same JSON value, with a member that is absent on the project side never equal.
bool project_member_equals(const json& project, std::string_view key, const json& expected) {
    // A project that is not an object has no members, so it matches nothing instead of being
    // searched.
    if (!project.is_object()) return false;
    const auto found = project.find(key);
    return found != project.end() && *found == expected;
}

void check_optional_slot_arrays(const json& project, std::initializer_list<std::string_view> keys, std::size_t slots,
                                bool empty_ids_allowed) {
    for (std::string_view key : keys) {
        const auto found = project.find(key);
        // An absent array is optional and skipped. A present one must hold exactly one entry per
        // slot.
        if (found == project.end()) continue;
        const std::string label = "project." + std::string(key);
        // Empty entries pass for every key but filament_ids, and pass for filament_ids only when
        // empty_ids_allowed is set.
        if (read_string_array(*found, label, empty_ids_allowed || key != "filament_ids").size() != slots) {
            throw_project_settings_error(label + " slots must match filament_settings_id");
        }
    }
}

}  // namespace

std::uint64_t check_filament_identity_slots(const json& project, bool empty_ids_allowed) {
    const std::size_t slots = get_string_array_field(project, "filament_settings_id", "project").size();
    const std::size_t types = get_string_array_field(project, "filament_type", "project").size();
    // Zero slots is refused before the type count is compared, so an empty pair reports the
    // missing slot rather than a mismatch.
    if (slots == 0) throw_project_settings_error("project filament_settings_id must contain at least one slot");
    if (types != slots) throw_project_settings_error("project.filament_type slots must match filament_settings_id");
    check_optional_slot_arrays(project, {"filament_ids", "filament_vendor", "filament_compatible_printers"}, slots,
                               empty_ids_allowed);
    return slots;
}

std::uint64_t check_project_filament_slots(const json& project) {
    const std::uint64_t slots = check_filament_identity_slots(project, false);
    check_optional_slot_arrays(project, {"filament_colour", "filament_multi_colour"}, slots, false);
    return slots;
}

void check_source_machine(const json& project, const json& machine_binding) {
    if (!project_member_equals(project, "printer_model", require_member(machine_binding, "printer_model", "machine"))) {
        throw_project_settings_error("source project machine model does not match the exact target machine");
    }
    // The comparison is between JSON values, so the text "0.4" does not equal the number 0.4.
    if (!project_member_equals(project, "nozzle_diameter",
                               require_member(machine_binding, "nozzle_diameter", "machine"))) {
        throw_project_settings_error("source project machine/nozzle does not match the exact target nozzle");
    }
}

void check_preserve_template_plate(const json& project, const json& binding) {
    // Only a curr_bed_type that is present is checked, and it must be text equal to the binding's
    // project_value.
    if (!project.is_object()) return;
    const auto bed = project.find("curr_bed_type");
    if (bed == project.end()) return;
    if (!bed->is_string()) throw_project_settings_error("project.curr_bed_type must be text in preserve_template mode");
    if (bed->get_ref<const std::string&>() != require_text(binding, "project_value", "build plate")) {
        throw_project_settings_error("preserve_template build plate conflicts with the selected target plate");
    }
}

}  // namespace zorvik
