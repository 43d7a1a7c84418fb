/*
 * Reads the request's slot-mapping members into a SlotPlan, checking each one against the source
 * project's filament slot count, and offers two helpers that work from the result.
 * plan_filament_slots starts from a one-to-one plan in which the output slot count equals the
 * source slot count. Compact mode replaces that count with the number of filament_colour entries
 * and makes default_filament_source_slot mandatory. filament_source_slots then fills the
 * per-output-slot optional source ids, which has_explicit_source_slot scans.
 * apply_first_variant_per_slot works apart from the plan and trims paired per-slot arrays named by
 * the machine binding.
 */
#include "project_settings/slot_plan.hpp"

#include <cstddef>
#include <string>

#include "common/input_readers.hpp"
#include "common/project_settings_error.hpp"
#include "slots/slots.hpp"

namespace zorvik {
namespace {

const std::string source_slot_phrase = " must be an unsigned source slot less than the source filament count";

// Only an unsigned JSON integer below the count passes; a negative, fractional or too-large value
// fails. With 4 source slots, 3 passes and 4 fails.
bool is_source_slot(const json& value, std::uint64_t source_slot_count) {
    return value.is_number_unsigned() && value.get<std::uint64_t>() < source_slot_count;
}

// An absent member counts as zero colours; a present one is counted by the strings
// read_string_array returns from it.
std::size_t colour_count(const json& request, const char* member) {
    const auto found = request.find(member);
    if (found == request.end()) return 0;
    return read_string_array(*found, std::string("request.") + member, false).size();
}

}  // namespace

SlotPlan plan_filament_slots(const json& request, std::uint64_t source_slot_count) {
    SlotPlan plan;
    plan.source_slot_count = source_slot_count;
    plan.output_slot_count = source_slot_count;
    // Without filament_slot_mode the plan stays in preserve mode, one output slot per source slot.
    if (request.contains("filament_slot_mode")) {
        const std::string mode = require_text(request, "filament_slot_mode", "request");
        if (mode != "preserve" && mode != "compact") {
            throw_project_settings_error("request.filament_slot_mode must be preserve or compact");
        }
        plan.compact = mode == "compact";
    }
    const std::size_t colours = colour_count(request, "filament_colour");
    if (plan.compact) {
        if (colours == 0) throw_project_settings_error("compact request.filament_colour must contain at least one slot");
        // A compact palette sizes every per-slot array of the output, so its slot count is capped.
        check_slot_count(colours, "request.filament_colour", "slots");
        plan.output_slot_count = colours;
        // Only presence is required here; the value is range-checked below, together with the
        // preserve-mode case.
        require_member(request, "default_filament_source_slot", "compact request");
        if (request.contains("filament_multi_colour") && colour_count(request, "filament_multi_colour") != colours) {
            throw_project_settings_error("compact request.filament_multi_colour must match filament_colour slots");
        }
    }
    if (const auto found = request.find("default_filament_source_slot"); found != request.end()) {
        if (!is_source_slot(*found, source_slot_count)) {
            throw_project_settings_error("request.default_filament_source_slot" + source_slot_phrase);
        }
        plan.default_source_slot = found->get<std::uint64_t>();
    }
    // One entry per output slot, all unnamed to start. With 3 compact colours and 5 source slots
    // this holds three entries.
    plan.source_slots.assign(plan.output_slot_count, std::nullopt);
    if (const auto found = request.find("filament_source_slots"); found != request.end()) {
        const json& slots = *found;
        // In preserve mode the list has source_slot_count entries, so more colours than source
        // slots could not be indexed. In compact mode colours equals the output count, so a list
        // of that size always fits.
        if (!slots.is_array() || colours == 0 || (!plan.compact && colours > source_slot_count) ||
            slots.size() != colours) {
            throw_project_settings_error("request.filament_source_slots must match the nonempty filament_colour slots");
        }
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const json& slot = slots.at(i);
            // A null entry leaves that output slot without an explicit source slot.
            if (slot.is_null()) continue;
            if (!is_source_slot(slot, source_slot_count)) {
                throw_project_settings_error("request.filament_source_slots[" + std::to_string(i) + "]" +
                                                   source_slot_phrase);
            }
            // In preserve mode there may be fewer colours than output slots; the rest stay unnamed.
            plan.source_slots[i] = slot.get<std::uint64_t>();
        }
    }
    // A false value is accepted in either mode; only true demands compact mode.
    if (const auto found = request.find("disable_cut_retraction"); found != request.end()) {
        if (!found->is_boolean()) throw_project_settings_error("request.disable_cut_retraction must be a boolean");
        plan.disable_cut_retraction = found->get<bool>();
        if (plan.disable_cut_retraction && !plan.compact) {
            throw_project_settings_error("request.disable_cut_retraction requires compact filament_slot_mode");
        }
    }
    return plan;
}

// An empty plan, or one where every entry is unnamed, gives false.
bool has_explicit_source_slot(const SlotPlan& plan) {
    for (const auto& slot : plan.source_slots) {
        if (slot) return true;
    }
    return false;
}

void apply_first_variant_per_slot(json& project, const json& machine_binding, std::uint64_t slot_count) {
    // A binding that is not an object, or that has no key list, leaves the project unchanged.
    if (!machine_binding.is_object()) return;
    const auto found = machine_binding.find("first_variant_per_slot_keys");
    if (found == machine_binding.end()) return;
    const std::vector<std::string> keys = read_string_array(*found, "machine.first_variant_per_slot_keys", true);
    for (const std::string& key : keys) {
        const auto value = project.find(key);
        if (value == project.end() || !value->is_array()) continue;
        const std::size_t size = value->size();
        // Only arrays with exactly two entries per slot are trimmed; with slot_count 3, a size of
        // 6 qualifies, while 5 or 8 are left as they are.
        if (size % 2 != 0 || size / 2 != slot_count) continue;
        *value = keep_first_slot_entries(*value, slot_count, 2, 1);
    }
}

}  // namespace zorvik
