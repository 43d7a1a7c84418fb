#include "slots/projection.hpp"

#include "common/input_readers.hpp"
#include "slots/variant_reduction.hpp"

namespace zorvik {
namespace {

using Slots = std::vector<std::uint64_t>;

[[noreturn]] void throw_empty_block() {
    throw_project_settings_error_owned("filament matrix block size must be at least one slot");
}

[[noreturn]] void throw_outside_block(std::uint64_t index, std::uint64_t n) {
    throw_project_settings_error_owned("filament matrix slot " + std::to_string(index) + " is outside its block of " +
                                       std::to_string(n) + " slots");
}

// Head entries, one entry per output slot, tail entries.
void move_difference_entries(json& list, const json& source_list, const SlotProjectionPlan& plan,
                             const SlotStructureRules& rules) {
    const std::uint64_t offset = rules.slot_offset;
    if (!plan.compact) {
        for (std::uint64_t i = 0; i < plan.source_slots.size(); ++i) {
            list.at(offset + i) = source_list.at(offset + plan.source_slots[i]);
        }
        return;
    }
    json moved = json::array();
    for (std::uint64_t i = 0; i < offset; ++i) moved.push_back(source_list.at(i));
    for (const std::uint64_t slot : plan.source_slots) moved.push_back(source_list.at(offset + slot));
    const std::uint64_t tail = offset + plan.source_slot_count;
    for (std::uint64_t i = 0; i < rules.trailing_count; ++i) moved.push_back(source_list.at(tail + i));
    list = std::move(moved);
}

// The source slot of every output row and column: the plan's, and in a preserving plan the
// untouched slots after them, so flush volumes follow the materials that moved.
Slots matrix_slots(const SlotProjectionPlan& plan) {
    Slots slots = plan.source_slots;
    if (!plan.compact) {
        for (std::uint64_t slot = slots.size(); slot < plan.source_slot_count; ++slot) slots.push_back(slot);
    }
    return slots;
}

// Cells between two different rows that take one source slot get the given value.
void fill_repeated_pairs(json& matrix, const Slots& slots, const json& cell) {
    const std::uint64_t s = slots.size();
    if (cell.is_null() || s == 0) return;
    for (std::uint64_t block = 0; block + s * s <= matrix.size(); block += s * s) {
        for (std::uint64_t row = 0; row < s; ++row) {
            for (std::uint64_t column = 0; column < s; ++column) {
                if (row != column && slots[row] == slots[column]) matrix[block + row * s + column] = cell;
            }
        }
    }
}

void move_inherits_group(json& group, const json& source_group, const SlotProjectionPlan& plan) {
    if (!plan.compact) {
        for (std::uint64_t i = 0; i < plan.source_slots.size(); ++i) {
            group.at(i + 1) = source_group.at(plan.source_slots[i] + 1);
        }
        return;
    }
    group = select_inherits_group(source_group, {plan.source_slots.begin(), plan.source_slots.end()});
}

void move_slot_groups(json& array, const json& source_array, const SlotProjectionPlan& plan,
                      std::uint64_t group_size) {
    if (plan.compact) {
        array = select_slot_groups(source_array, plan.source_slots, group_size, group_size);
        return;
    }
    for (std::uint64_t i = 0; i < plan.source_slots.size(); ++i) {
        for (std::uint64_t j = 0; j < group_size; ++j) {
            array[group_size * i + j] = source_array[group_size * plan.source_slots[i] + j];
        }
    }
}

// Each source slot's entries [start, end) in an array saved once per extruder variant, when the
// slots hold different numbers of variants (filament_self_index names each entry's slot).
struct VariantGroups {
    std::vector<std::size_t> starts;
    std::size_t total = 0;
};

VariantGroups uneven_variant_groups(const json& source, std::uint64_t e) {
    const auto self_index = source.find("filament_self_index");
    if (e == 0 || self_index == source.end() || !self_index->is_array() || self_index->size() % e == 0) return {};
    return {first_variant_positions(*self_index, e), self_index->size()};
}

// The groups of the output rows in order; a slot-index array numbers each row's group.
void move_variant_groups(json& array, const json& source_array, const VariantGroups& groups, const Slots& rows,
                         bool slot_index) {
    json moved = json::array();
    for (std::uint64_t row = 0; row < rows.size(); ++row) {
        const std::size_t start = groups.starts[rows[row]];
        const std::size_t end = rows[row] + 1 < groups.starts.size() ? groups.starts[rows[row] + 1] : groups.total;
        for (std::size_t position = start; position < end; ++position) {
            moved.push_back(slot_index ? json(std::to_string(row + 1)) : source_array.at(position));
        }
    }
    array = std::move(moved);
}

bool has_shape(const SlotKeyShapes& keys, const std::string& key, SlotKeyShape shape) {
    const auto declared = keys.find(key);
    return declared != keys.end() && declared->second == shape;
}

}  // namespace

json truncate_square_matrix(const json& matrix, std::uint64_t n, std::uint64_t k) {
    if (n == 0) throw_empty_block();
    if (k > n) throw_outside_block(n, n);
    std::vector<std::uint64_t> indexes;
    indexes.reserve(k);
    for (std::uint64_t i = 0; i < k; ++i) indexes.push_back(i);
    return project_square_matrix(matrix, n, indexes);
}

json project_square_matrix(const json& matrix, std::uint64_t n, const std::vector<std::uint64_t>& indexes) {
    if (n == 0) throw_empty_block();
    for (const std::uint64_t index : indexes) {
        if (index >= n) throw_outside_block(index, n);
    }
    const std::uint64_t size = matrix.is_array() ? matrix.size() : 0;
    // n * n may exceed 64 bits; such a block never fits in the matrix.
    const std::uint64_t blocks = n > size / n ? 0 : size / (n * n);
    json result = json::array();
    result.get_ref<json::array_t&>().reserve(blocks * indexes.size() * indexes.size());
    for (std::uint64_t b = 0; b < blocks; ++b) {
        for (const std::uint64_t r : indexes) {
            for (const std::uint64_t c : indexes) result.push_back(matrix.at(b * n * n + r * n + c));
        }
    }
    return result;
}

void overlay_square_matrix(json& grown, const json& matrix, std::uint64_t e, std::uint64_t n) {
    if (e == 0 || e > n) return;
    const std::uint64_t blocks = matrix.is_array() ? matrix.size() / e / e : 0;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        for (std::uint64_t i = 0; i < e; ++i) {
            for (std::uint64_t j = 0; j < e; ++j) grown.at(b * n * n + i * n + j) = matrix.at(b * e * e + i * e + j);
        }
    }
}

json select_inherits_group(const json& group, const std::vector<std::optional<std::uint64_t>>& slots) {
    json::array_t selected;
    selected.reserve(slots.size() + 2);
    selected.push_back(group.at(0));
    for (const std::optional<std::uint64_t>& slot : slots) selected.push_back(slot ? group.at(*slot + 1) : json(""));
    selected.push_back(group.at(group.size() - 1));
    return selected;
}

void apply_slot_plan(json& project, const json& source, const SlotProjectionPlan& plan,
                     const SlotStructureRules& rules) {
    const std::uint64_t e = plan.source_slot_count;
    const std::uint64_t n = plan.source_slots.size();
    const VariantGroups variants = uneven_variant_groups(source, e);
    for (auto member = project.begin(); member != project.end(); ++member) {
        json& value = member.value();
        if (!value.is_array() || value.empty()) continue;
        const std::string& key = member.key();
        const std::uint64_t length = value.size();
        if (key == rules.difference_list_key) {
            if (length == 1) continue;
            if (length == rules.slot_offset + e + rules.trailing_count) {
                move_difference_entries(value, source.at(key), plan, rules);
            } else if (rules.scoped) {
                throw_project_settings_error("source project " + key +
                                             " count does not match its declared filament-slot protocol");
            }
        } else if (key == "inherits_group") {
            if (length == e + 2) move_inherits_group(value, source.at(key), plan);
        } else if (key == "flush_volumes_matrix" || has_shape(rules.declared_keys, key, SlotKeyShape::matrix)) {
            // With added slots the matrix is rebuilt below; projecting it first would only
            // multiply its blocks.
            if (e >= n && e > 0 && length % (e * e) == 0) {
                const Slots slots = matrix_slots(plan);
                value = project_square_matrix(source.at(key), e, slots);
                fill_repeated_pairs(value, slots, rules.repeated_pair_cell);
            }
        } else if (key == "flush_volumes_vector" || is_slot_array_key(key) || rules.declared_keys.contains(key)) {
            const bool slot_index =
                key == "filament_self_index" || has_shape(rules.declared_keys, key, SlotKeyShape::slot_index);
            if (!variants.starts.empty() && length == variants.total) {
                move_variant_groups(value, source.at(key), variants, matrix_slots(plan), slot_index);
                continue;
            }
            if (e == 0 || length % e != 0) continue;
            move_slot_groups(value, source.at(key), plan, length / e);
            // A slot's position number names its own slot, whatever the target's rules declare.
            if (slot_index) number_slot_groups(value, plan.compact ? n : e);
        }
    }
    // Slots the source never had get no copied purge volumes: the flush defaults rebuild them.
    if (plan.compact && e < n) {
        project.erase("flush_volumes_vector");
        project.erase("flush_volumes_matrix");
    }
}

}  // namespace zorvik
