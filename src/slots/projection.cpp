#include "slots/projection.hpp"

#include <algorithm>
#include <string_view>

#include "common/input_readers.hpp"
#include "slots/slots.hpp"
#include "slots/variant_reduction.hpp"

namespace zorvik {
namespace {

using Slots = std::vector<std::uint64_t>;

[[noreturn]] void throw_empty_block() {
    throw_project_settings_error("filament matrix block size must be at least one slot");
}

[[noreturn]] void throw_outside_block(std::uint64_t index, std::uint64_t n) {
    throw_project_settings_error("filament matrix slot " + std::to_string(index) + " is outside its block of " +
                                       std::to_string(n) + " slots");
}

// The source slot of every output slot: the plan's, and in a preserving plan the untouched slots
// after them, so flush volumes follow the materials that moved.
Slots output_slots(const SlotProjectionPlan& plan) {
    Slots slots = plan.source_slots;
    if (!plan.compact) {
        for (std::uint64_t slot = slots.size(); slot < plan.source_slot_count; ++slot) slots.push_back(slot);
    }
    return slots;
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

// Every output slot takes its own source slot and no other.
bool is_identity(const Slots& outputs, std::uint64_t e) {
    if (outputs.size() != e) return false;
    for (std::uint64_t slot = 0; slot < e; ++slot) {
        if (outputs[slot] != slot) return false;
    }
    return true;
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
    const std::uint64_t parents = group.size() < 2 ? 0 : group.size() - 2;
    return gather_inherits_group(one_source_plan(parents, slots), {&group}, group);
}

void apply_slot_plan(json& project, const json& source, const SlotProjectionPlan& plan,
                     const SlotStructureRules& rules) {
    const std::uint64_t e = plan.source_slot_count;
    const std::uint64_t n = plan.source_slots.size();
    const Slots outputs = output_slots(plan);
    const SlotSupplyPlan supply = one_source_plan(e, {outputs.begin(), outputs.end()});
    const VariantGroups variants = uneven_variant_groups(source, e);
    const bool identity = is_identity(outputs, e);
    // Read from the project itself with every whole group in its own slot, only the structures
    // that are rebuilt or numbered can change: every other key is passed without a closer look.
    const bool in_place = identity && &source == &project && variants.starts.empty();
    // Per-slot texts held compactly pass in place only; moved, they are moved as arrays.
    if (!in_place && &source == &project) expand_compact_matrices(project);
    const auto project_member = [&](const std::string& key, json& value) {
        if (!value.is_array() || value.empty()) return;
        const std::uint64_t length = value.size();
        if (key == rules.difference_list.key) {
            if (length == 1) return;
            if (length == difference_list_length(rules.difference_list, e)) {
                // In place, every entry stays where it is.
                if (in_place) return;
                const json& list = source.at(key);
                DifferenceEntryRead read;
                read.layout = rules.difference_list;
                read.source_list = [&](std::size_t) -> const json& { return list; };
                value = gather_difference_entries(supply, read);
            } else if (rules.difference_list.scoped) {
                throw_project_settings_error("source project " + key +
                                             " count does not match its declared filament-slot protocol");
            }
            return;
        }
        if (key == "inherits_group") {
            if (length == e + 2 && !in_place) {
                const json& group = source.at(key);
                value = gather_inherits_group(supply, {&group}, group);
            }
            return;
        }
        const std::optional<SlotKeyShape> shape = classify_slot_key(key, rules.declared_keys);
        if (in_place && shape != SlotKeyShape::matrix && shape != SlotKeyShape::slot_index) return;
        if (shape == SlotKeyShape::matrix) {
            // With added slots the matrix is rebuilt below; projecting it first would only
            // multiply its blocks.
            if (e >= n && e > 0 && length % (e * e) == 0) {
                const json& matrix = source.at(key);
                SquareMatrixRead read;
                read.source_blocks = [&](std::size_t) { return MatrixBlocks{&matrix, e, matrix.size() / (e * e)}; };
                read.repeated_pair_cell = rules.repeated_pair_cell;
                value = gather_square_matrix(supply, read);
            }
        } else if (shape) {
            const bool uneven = !variants.starts.empty() && length == variants.total;
            if (!uneven && (e == 0 || length % e != 0)) return;
            const bool number_slots = shape == SlotKeyShape::slot_index;
            // Read from the project itself, whole groups that each stay with their own slot are
            // the array as it is.
            if (identity && &source == &project && !uneven && !number_slots) return;
            SlotGroups groups;
            if (uneven) {
                groups.starts = variants.starts;
            } else {
                groups.width = length / e;
            }
            groups.values = &source.at(key);
            SlotGroupRead read;
            read.source_groups = [&](std::size_t, std::uint64_t) { return groups; };
            read.number_slots = number_slots;
            value = gather_slot_groups(supply, read);
        }
    };
    if (in_place) {
        // Every other key passes as it is: only these are numbered, rebuilt or checked. They are
        // visited in the project's own key order, as a walk of every key would meet them.
        std::vector<std::string_view> changing = {rules.difference_list.key, "flush_volumes_matrix",
                                                  "filament_self_index"};
        for (const auto& [key, shape] : rules.declared_keys.by_key) {
            if (shape != SlotKeyShape::per_slot) changing.push_back(key);
        }
        std::sort(changing.begin(), changing.end());
        changing.erase(std::unique(changing.begin(), changing.end()), changing.end());
        for (const std::string_view key : changing) {
            const auto member = project.find(key);
            if (member != project.end()) project_member(member.key(), member.value());
        }
    } else {
        for (auto member = project.begin(); member != project.end(); ++member) project_member(member.key(), member.value());
    }
    // Slots the source never had get no copied purge volumes: the flush defaults rebuild them.
    if (plan.compact && e < n) {
        project.erase("flush_volumes_vector");
        project.erase("flush_volumes_matrix");
    }
}

}  // namespace zorvik
