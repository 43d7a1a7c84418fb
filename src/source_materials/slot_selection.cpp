/*
 * Maps output slots onto source slots and reshapes the project to match. build_selection picks one
 * source index per output slot, either from filament_source_slots or from a default.
 * select_source_slots puts that selection into a SlotProjectionPlan and hands it to
 * apply_slot_plan. compact_slot_arrays uses the same plan machinery to keep the project's first
 * slots, as many as filament_settings_id has entries.
 */
#include "source_materials/slot_selection.hpp"

#include <utility>
#include <vector>

#include "common/input_readers.hpp"
#include "slots/slots.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

using Selection = std::vector<std::uint64_t>;

Selection build_selection(const json& source_snapshot, const json& request, std::uint64_t n, std::uint64_t e,
                          bool compact) {
    const auto explicit_slots = request.find("filament_source_slots");
    const bool has_explicit = explicit_slots != request.end();
    // An explicit list must be an array with exactly n entries; null entries within it fall back
    // to the default choice.
    if (has_explicit && (!explicit_slots->is_array() || explicit_slots->size() != n)) {
        throw_project_settings_error("filament_source_slots must match the requested source material slots");
    }
    // Any mode other than compact preserves the source layout, so it needs at least as many source
    // slots as output slots.
    if (!compact && e < n) {
        throw_project_settings_error("preserve source material mode cannot add slots beyond the imported project");
    }
    // With fewer source slots than output slots every output slot takes one source slot.
    const bool one_default = compact && e < n;
    // default_source_slot is asked only when every output shares it.
    const std::uint64_t shared_default = one_default ? default_source_slot(source_snapshot) : 0;
    Selection selection;
    selection.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        // Without an explicit entry, output i takes source i, or the shared default when the
        // source is short. Example: e = 2, n = 4, compact, default 1 gives [1,1,1,1].
        std::uint64_t choice = one_default ? shared_default : i;
        if (has_explicit && !(*explicit_slots)[i].is_null()) {
            const json& slot = (*explicit_slots)[i];
            // Negative, fractional, string or boolean entries are refused; only unsigned integers
            // pass.
            if (!slot.is_number_unsigned()) {
                throw_project_settings_error("filament_source_slots entries must be unsigned source indices or null");
            }
            choice = slot.get<std::uint64_t>();
        }
        // Every choice, defaults included, must name an existing source slot, so a source with
        // zero slots refuses any n above zero.
        if (choice >= e) throw_project_settings_error("source material slot is outside the imported project");
        selection.push_back(choice);
    }
    return selection;
}

}  // namespace

void select_source_slots(json& project, const json& source_snapshot, const json& request, std::uint64_t n,
                         const DifferenceListLayout& layout, SlotKeyShapes declared_keys, json repeated_pair_cell) {
    SlotProjectionPlan plan;
    plan.source_slot_count = project_slot_count(source_snapshot);
    // A request without filament_slot_mode counts as compact.
    plan.compact = request.value("filament_slot_mode", std::string("compact")) == "compact";
    plan.source_slots = build_selection(source_snapshot, request, n, plan.source_slot_count, plan.compact);
    apply_slot_plan(project, source_snapshot, plan,
                    {layout, std::move(declared_keys), std::move(repeated_pair_cell)});
}

json compact_slot_arrays(json project, const json& snapshot_rules) {
    const std::uint64_t kept = project.at("filament_settings_id").size();
    // A project with no more slots than filament_settings_id entries is returned unchanged.
    if (kept >= project_slot_count(project)) return project;
    const DifferenceListLayout layout = read_difference_list_layout(snapshot_rules);
    // The first `kept` slots, each in its place.
    SlotProjectionPlan plan;
    plan.source_slot_count = project_slot_count(project);
    for (std::uint64_t slot = 0; slot < kept; ++slot) plan.source_slots.push_back(slot);
    // The plan writes into a copy while reading from the untouched original, so the moved slots
    // are never read after being overwritten.
    json compacted = project;
    apply_slot_plan(compacted, project, plan,
                    {layout, snapshot_slot_keys(snapshot_rules), json()});
    return compacted;
}

}  // namespace zorvik
