#include "source_materials/merged_slots.hpp"

#include <optional>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "slots/slot_limits.hpp"
#include "slots/slot_arrays.hpp"

namespace zorvik {
namespace {

const std::string defaults_label = "native transition defaults";

// The entries [first, first + count) of an array, which the width checks have made safe.
json array_slice(const json& array, std::uint64_t first, std::uint64_t count) {
    json slice = json::array();
    for (std::uint64_t i = 0; i < count; ++i) slice.push_back(array.at(first + i));
    return slice;
}

void check_width(std::optional<std::uint64_t>& known, std::uint64_t width, const std::string& message) {
    if (known && *known != width) throw_project_settings_error_owned(message);
    known = width;
}

}  // namespace

std::uint64_t slot_variant_count(const json& project, const std::string& key, std::uint64_t slot_count,
                                 std::uint64_t group_size, bool is_matrix, bool allow_any_multiple,
                                 const std::string& label) {
    // Asked once per source slot and key: the texts are built only for a refusal.
    const auto found = project.find(key);
    const json& value = found != project.end() ? *found : require_member(project, key, "merge source " + label);
    // A merged key may be any per-slot key of a source project, so it is quoted as an excerpt.
    const auto name = [&] { return "merge source " + label + "." + quote_excerpt(key); };
    if (!value.is_array()) throw_project_settings_error_owned(name() + " must be an array");
    const std::uint64_t unit = is_matrix ? slot_count * slot_count : slot_count;
    const std::uint64_t count = value.size();
    if (count == unit) return 1;
    if (group_size > 1 && unit != 0 && count / group_size == unit && count % group_size == 0) return group_size;
    if (allow_any_multiple && unit != 0 && count != 0 && count % unit == 0) return count / unit;
    throw_project_settings_error_owned(name() + " does not match the target's declared slot shape");
}

json merge_slot_field(const MergePlan& plan, const std::string& key, const json& rule, std::uint64_t group_size,
                      SlotRegistrations& registrations, const json& defaults) {
    const bool broadcast = rule.value("broadcast_singleton", false);
    const std::string quoted = quote_excerpt(key);
    const std::string variant_message = "merged source slot field " + quoted + " has different variant counts";
    std::optional<std::uint64_t> width;
    std::vector<std::optional<json>> values(plan.slot_ids.size());
    std::vector<std::string> suppliers(plan.slot_ids.size());
    for (std::uint64_t slot = 0; slot < plan.slot_ids.size(); ++slot) {
        const std::uint64_t id = plan.slot_ids[slot];
        const MergedSlot& merged = plan.slots.at(id);
        for (const auto& [position, k] : plan.suppliers[slot]) {
            const MergeSource& source = plan.sources[position];
            const auto held = source.project.find(key);
            if (held == source.project.end()) {
                if (defaults.is_object() && defaults.contains(key)) continue;
                throw_project_settings_error_owned("merged source " + source.label + " is missing slot field " +
                                                   quoted + " for global slot " + std::to_string(id));
            }
            json slot_values;
            if (broadcast && held->is_array() && held->size() == 1) {
                check_width(width, 1, variant_message);
                slot_values = *held;
            } else {
                const std::uint64_t w =
                    slot_variant_count(source.project, key, source.slot_count, group_size, false, true, source.label);
                check_width(width, w, variant_message);
                slot_values = array_slice(*held, k * w, w);
            }
            if (key == "filament_multi_colour") {
                const auto own = source.project.find("filament_colour");
                if (own != source.project.end() && own->is_array() && k < own->size()) {
                    const json& own_colour = own->at(k);
                    for (json& value : slot_values) {
                        if (value == own_colour) value = merged.preview_color;
                    }
                    if (own_colour != merged.preview_color) registrations.at(slot).insert(key);
                }
            }
            if (values[slot]) {
                if (*values[slot] != slot_values) {
                    throw_project_settings_error_owned("merged source conflict for " + quoted + " at global slot " +
                                                       std::to_string(id) + " between " + suppliers[slot] + " and " +
                                                       source.label);
                }
            } else {
                values[slot] = std::move(slot_values);
                suppliers[slot] = source.label;
            }
        }
    }
    json merged = json::array();
    const std::uint64_t slots = plan.slot_ids.size();
    for (std::uint64_t slot = 0; slot < slots; ++slot) {
        if (!values[slot]) {
            const std::uint64_t w = slot_variant_count(defaults, key, slots, group_size, false, true, defaults_label);
            // A key that no source supplies takes the defaults' own width.
            check_width(width, w, "native transition default width differs from source");
            values[slot] = array_slice(defaults.at(key), slot * w, w);
        }
        for (json& value : *values[slot]) merged.push_back(std::move(value));
    }
    return merged;
}

json merge_slot_colours(const MergePlan& plan, const std::string& key, SlotRegistrations& registrations) {
    json merged = json::array();
    for (std::uint64_t slot = 0; slot < plan.slot_ids.size(); ++slot) {
        const MergedSlot& merged_slot = plan.slots.at(plan.slot_ids[slot]);
        merged.push_back(merged_slot.preview_color);
        for (const auto& [position, k] : plan.suppliers[slot]) {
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
    for (const auto& slot_suppliers : plan.suppliers) {
        for (const auto& [position, k] : slot_suppliers) {
            const MergeSource& source = plan.sources[position];
            if (!source.project.contains(key)) {
                throw_project_settings_error_owned("merged source " + source.label +
                                                   " is missing slot index field " + key);
            }
            check_width(width,
                        slot_variant_count(source.project, key, source.slot_count, group_size, false, false,
                                           source.label),
                        "merged source slot field " + key + " has different variant counts");
        }
    }
    json merged = json::array();
    for (std::uint64_t slot = 0; slot < plan.slot_ids.size(); ++slot) {
        for (std::uint64_t i = 0; i < width.value_or(1); ++i) merged.push_back(std::to_string(slot + 1));
    }
    return merged;
}

namespace {

// One cell's values in a source's (or the defaults') matrix: w variants of an s x s block.
struct MatrixCell {
    const json* matrix = nullptr;
    std::uint64_t size = 0;
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    std::uint64_t width = 0;
    const std::string* supplier = nullptr;

    const json& value(std::uint64_t variant) const { return matrix->at(size * (variant * size + row) + column); }
};

bool same_values(const MatrixCell& a, const MatrixCell& b) {
    for (std::uint64_t t = 0; t < a.width; ++t) {
        if (a.value(t) != b.value(t)) return false;
    }
    return true;
}

}  // namespace

json merge_matrix_field(const MergePlan& plan, const std::string& key, std::uint64_t group_size, const json& defaults) {
    const std::uint64_t n = plan.slot_ids.size();
    std::optional<std::uint64_t> width;
    json merged = json::array();
    const std::string width_message = "merged source matrix field " + key + " has different variant counts";
    const auto size_result = [&](std::uint64_t w) {
        // Each variant is a block of n x n cells, so the count is bounded before anything is allocated.
        if (!merged.empty()) return;
        check_slot_count(w, "merged matrix field " + key, "variants");
        merged = json(json::array_t(w * n * n));
    };
    // Each source's width is read once, where the source is first consulted; the cells stay n x n.
    std::vector<std::optional<std::uint64_t>> source_widths(plan.sources.size());
    std::optional<std::uint64_t> defaults_width;
    for (std::uint64_t row = 0; row < n; ++row) {
        for (std::uint64_t column = 0; column < n; ++column) {
            const std::uint64_t row_id = plan.slot_ids[row];
            const std::uint64_t column_id = plan.slot_ids[column];
            std::optional<MatrixCell> cell;
            // Sources that map both slots, in source order: the row's suppliers that also map the column.
            for (const auto& [position, row_index] : plan.suppliers[row]) {
                const MergeSource& source = plan.sources[position];
                const auto b = source.slot_indexes.find(column_id);
                if (b == source.slot_indexes.end()) continue;
                const auto held = source.project.find(key);
                if (held == source.project.end()) {
                    if (defaults.is_object() && defaults.contains(key)) continue;
                    throw_project_settings_error_owned("merged source " + source.label + " is missing matrix field " +
                                                       key);
                }
                std::optional<std::uint64_t>& w = source_widths[position];
                if (!w) w = slot_variant_count(source.project, key, source.slot_count, group_size, true, false, source.label);
                check_width(width, *w, width_message);
                size_result(*w);
                const MatrixCell values{&*held, source.slot_count, row_index, b->second, *w, &source.label};
                if (cell && !same_values(*cell, values)) {
                    throw_project_settings_error_owned("merged source conflict for " + key + " at global slots " +
                                                       std::to_string(row_id) + " and " + std::to_string(column_id) +
                                                       " between " + *cell->supplier + " and " + source.label);
                }
                cell = values;
            }
            if (!cell) {
                if (!defaults.is_object() || !defaults.contains(key)) {
                    throw_project_settings_error_owned(
                        "no source contains both global slots needed for merged matrix " + key);
                }
                if (!defaults_width) {
                    defaults_width = slot_variant_count(defaults, key, n, group_size, true, false, defaults_label);
                }
                check_width(width, *defaults_width, "native transition default width differs from source");
                size_result(*defaults_width);
                cell = MatrixCell{&defaults.at(key), n, row, column, *defaults_width, &defaults_label};
            }
            for (std::uint64_t t = 0; t < cell->width; ++t) merged.at(t * n * n + row * n + column) = cell->value(t);
        }
    }
    return merged;
}

}  // namespace zorvik
