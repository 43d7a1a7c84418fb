/*
 * Builds the merged value of each per-slot key for the output slots, reading each slot from the
 * sources that supply it. Each function fills a read description (SlotGroupRead or
 * SquareMatrixRead) with callbacks and hands it, along with plan.supply, to a gather routine. The
 * callbacks share one optional width per key, so every source and the defaults must agree on how
 * many variants each slot holds. A missing source value or a disagreement ends in
 * throw_project_settings_error, and cells no source maps fall back to the defaults project. The
 * colour and multi-colour merges also record, per merged slot, the keys whose merged value differs
 * from a supplying source's own.
 */
#include "source_materials/merged_slots.hpp"

#include <optional>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "slots/slots.hpp"

namespace zorvik {
namespace {

// Stands in for a source label in messages, so refusals about the defaults project read like
// refusals about a source.
const std::string defaults_label = "native transition defaults";

// The first call only records the width; each later call refuses any width other than the first,
// so mixed variant counts across sources cannot slip into one merged key.
void check_width(std::optional<std::uint64_t>& known, std::uint64_t width, const std::string& message) {
    if (known && *known != width) throw_project_settings_error(message);
    known = width;
}

bool defaults_hold(const json& defaults, const std::string& key) {
    return defaults.is_object() && defaults.contains(key);
}

// Messages quote the request's slot id rather than the merged index; at() throws out_of_range for
// an index past slot_ids.
std::string slot_id_text(const MergePlan& plan, std::uint64_t output) { return std::to_string(plan.slot_ids.at(output)); }

// The width of a key's array that the project holds: the texts are built only for a refusal.
std::uint64_t variant_count_of(const json& value, const std::string& key, std::uint64_t slot_count,
                               std::uint64_t group_size, bool is_matrix, bool allow_any_multiple,
                               const std::string& label) {
    // A merged key may be any per-slot key of a source project, so it is quoted as an excerpt.
    const auto name = [&] { return "merge source " + label + "." + quote_excerpt(key); };
    // The defaults' matrix is built compact (build_native_transition_defaults).
    const bool compact = is_compact_matrix(value);
    // A compact matrix is accepted even though it is not a JSON array, since its size is read
    // through compact_matrix_size.
    if (!value.is_array() && !compact) throw_project_settings_error(name() + " must be an array");
    // Worked example with 4 slots: a matrix unit is 16 cells. 16 entries give 1, and with
    // group_size 2, 8 entries on a per-slot key give 2. With allow_any_multiple, 12 per-slot
    // entries give 3. Any other count is refused.
    const std::uint64_t unit = is_matrix ? slot_count * slot_count : slot_count;
    const std::uint64_t count = compact ? compact_matrix_size(value) : value.size();
    if (count == unit) return 1;
    // The group check comes before the any-multiple check. With a unit of 0, only an empty array
    // passes, through the first check.
    if (group_size > 1 && unit != 0 && count / group_size == unit && count % group_size == 0) return group_size;
    if (allow_any_multiple && unit != 0 && count != 0 && count % unit == 0) return count / unit;
    throw_project_settings_error(name() + " does not match the target's declared slot shape");
}

std::uint64_t slot_variant_count(const json& project, const std::string& key, std::uint64_t slot_count,
                                 std::uint64_t group_size, bool is_matrix, bool allow_any_multiple,
                                 const std::string& label) {
    const auto found = project.find(key);
    // A present value is used directly; require_member sees only the absent case, with the
    // defaults label as context.
    const json& value = found != project.end() ? *found : require_member(project, key, "merge source " + label);
    return variant_count_of(value, key, slot_count, group_size, is_matrix, allow_any_multiple, label);
}

}  // namespace

json merge_slot_field(const MergePlan& plan, const std::string& key, const json& rule, std::uint64_t group_size,
                      SlotRegistrations& registrations, const json& defaults) {
    // Rules without broadcast_singleton never broadcast.
    const bool broadcast = rule.value("broadcast_singleton", false);
    const std::string quoted = quote_excerpt(key);
    const std::string variant_message = "merged source slot field " + quoted + " has different variant counts";
    // Shared by every source_groups and fallback_groups call for this key.
    std::optional<std::uint64_t> width;
    SlotGroupRead read;
    read.source_groups = [&](std::size_t position, std::uint64_t output) {
        const MergeSource& source = plan.sources[position];
        const auto held = source.project.find(key);
        if (held == source.project.end()) {
            // When the defaults hold the key, a source lacking it yields empty groups instead of a
            // refusal.
            if (defaults_hold(defaults, key)) return SlotGroups{};
            throw_project_settings_error("merged source " + source.label + " is missing slot field " + quoted +
                                               " for global slot " + slot_id_text(plan, output));
        }
        // A one-element array counts as width 1 with the flag set, so its single value serves
        // every slot of that source.
        if (broadcast && held->is_array() && held->size() == 1) {
            check_width(width, 1, variant_message);
            return SlotGroups{&*held, 1, true, {}};
        }
        // Any whole multiple is allowed here; for example, 3 slots with 6 values read as 2
        // variants.
        const std::uint64_t w = variant_count_of(*held, key, source.slot_count, group_size, false, true, source.label);
        check_width(width, w, variant_message);
        return SlotGroups{&*held, w, false, {}};
    };
    if (key == "filament_multi_colour") {
        // A multi-colour entry that repeats its slot's own colour follows the merged slot's colour.
        read.adjust = [&](std::uint64_t output, const SourceSlot& supplier, json::array_t& values) {
            const MergeSource& source = plan.sources[supplier.source];
            const auto own = source.project.find("filament_colour");
            // Without a readable own colour for the supplying slot, the values stay as the source
            // wrote them.
            if (own == source.project.end() || !own->is_array() || supplier.slot >= own->size()) return;
            const json& own_colour = own->at(supplier.slot);
            const std::string& preview = plan.slots.at(plan.slot_ids[output]).preview_color;
            for (json& value : values) {
                // For example, if the source slot's colour is A and the merged preview is B, every
                // entry equal to A becomes B.
                if (value == own_colour) value = preview;
            }
            // The key is registered only when recolouring actually changes the slot's colour.
            if (own_colour != preview) registrations.at(output).insert(key);
        };
    }
    read.conflict = [&](std::uint64_t output, std::size_t first, std::size_t other) {
        throw_project_settings_error("merged source conflict for " + quoted + " at global slot " +
                                           slot_id_text(plan, output) + " between " + plan.sources[first].label +
                                           " and " + plan.sources[other].label);
    };
    // A key that no source supplies for a slot takes the defaults' own width.
    read.fallback_groups = [&] {
        // The defaults are laid out over the merged slot count, not any one source's.
        const std::uint64_t w =
            slot_variant_count(defaults, key, plan.slot_ids.size(), group_size, false, true, defaults_label);
        check_width(width, w, "native transition default width differs from source");
        return SlotGroups{&defaults.at(key), w, false, {}};
    };
    return gather_slot_groups(plan.supply, read);
}

json merge_slot_colours(const MergePlan& plan, const std::string& key, SlotRegistrations& registrations) {
    json merged = json::array();
    // Each merged slot takes its preview colour, and the key is registered for the slot whenever a
    // supplier's own colour is missing, out of range or different.
    for (std::uint64_t slot = 0; slot < plan.slot_ids.size(); ++slot) {
        const MergedSlot& merged_slot = plan.slots.at(plan.slot_ids[slot]);
        merged.push_back(merged_slot.preview_color);
        for (const auto& [position, k] : plan.supply.suppliers[slot]) {
            const MergeSource& source = plan.sources[position];
            const auto own = source.project.find(key);
            if (own == source.project.end() || !own->is_array() || k >= own->size() ||
                own->at(k) != merged_slot.preview_color) {
                registrations.at(slot).insert(key);
            }
        }
    }
    return merged;
}

json merge_slot_index_field(const MergePlan& plan, const std::string& key, std::uint64_t group_size) {
    std::optional<std::uint64_t> width;
    SlotGroupRead read;
    read.number_slots = true;
    read.source_groups = [&](std::size_t position, std::uint64_t) {
        const MergeSource& source = plan.sources[position];
        const auto held = source.project.find(key);
        if (held == source.project.end()) {
            throw_project_settings_error("merged source " + source.label + " is missing slot index field " + key);
        }
        // Slot-index fields allow only an exact width or a group_size multiple, never an arbitrary
        // multiple.
        const std::uint64_t w = variant_count_of(*held, key, source.slot_count, group_size, false, false, source.label);
        check_width(width, w, "merged source slot field " + key + " has different variant counts");
        return SlotGroups{&*held, w, false, {}};
    };
    return gather_slot_groups(plan.supply, read);
}

json merge_matrix_field(const MergePlan& plan, const std::string& key, std::uint64_t group_size, const json& defaults) {
    // The merged slot count, used to read the defaults' matrix.
    const std::uint64_t n = plan.slot_ids.size();
    std::optional<std::uint64_t> width;
    SquareMatrixRead read;
    read.block_cap_member = "merged matrix field " + key;
    read.source_blocks = [&](std::size_t position) {
        const MergeSource& source = plan.sources[position];
        const auto held = source.project.find(key);
        if (held == source.project.end()) {
            if (defaults_hold(defaults, key)) return MatrixBlocks{};
            throw_project_settings_error("merged source " + source.label + " is missing matrix field " + key);
        }
        const std::uint64_t w = variant_count_of(*held, key, source.slot_count, group_size, true, false, source.label);
        check_width(width, w, "merged source matrix field " + key + " has different variant counts");
        // Blocks are read over the source's own slot count, since its matrix covers only its
        // slots.
        return MatrixBlocks{&*held, source.slot_count, w};
    };
    // Cells between slots that no one source maps take the defaults.
    read.fallback_blocks = [&] {
        // Without defaults, a cell whose two slots no single source holds cannot be filled.
        if (!defaults_hold(defaults, key)) {
            throw_project_settings_error("no source contains both global slots needed for merged matrix " + key);
        }
        const std::uint64_t w = slot_variant_count(defaults, key, n, group_size, true, false, defaults_label);
        check_width(width, w, "native transition default width differs from source");
        return MatrixBlocks{&defaults.at(key), n, w};
    };
    // The defaults' matrix is built compact, so the gather reads compact matrices.
    read.form = MatrixForm::compact;
    // The refusal names both output slots of the cell and the two sources that gave different
    // values.
    read.conflict = [&](std::uint64_t row, std::uint64_t column, std::size_t previous, std::size_t source) {
        throw_project_settings_error("merged source conflict for " + key + " at global slots " +
                                           slot_id_text(plan, row) + " and " + slot_id_text(plan, column) +
                                           " between " + plan.sources[previous].label + " and " +
                                           plan.sources[source].label);
    };
    return gather_square_matrix(plan.supply, read);
}

}  // namespace zorvik
