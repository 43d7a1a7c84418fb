/*
 * Rebuilds the per-slot arrays of a project for a SlotPlan, following the array rules of the
 * filament snapshot. apply_filament_array_rules keeps an untouched copy of the project as `source`
 * and walks every rule that is not merged_only. Each key that is present as a non-empty array goes
 * through project_matrix_rule when the rule's shape is matrix. Otherwise key_shape and then
 * select_rule_key handle it, and select_rule_key records in a SlotSelectionMap which source slot
 * fed each output slot. Later steps read those selections: the flush matrix is grown,
 * inherits_group and unnamed per-slot arrays follow filament_settings_id, and override and colour
 * differences are marked per output slot. The difference list is rebuilt from those marks.
 */
#include "project_settings/array_rules.hpp"

#include <cstddef>
#include <string>

#include "common/input_readers.hpp"
#include "project_settings/snapshot_format.hpp"
#include "slots/slots.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

// One entry of the snapshot's array_rules. shape is not stored in the rule; it is derived from the
// selection text by selection_shape.
struct ArrayRule {
    std::string selection;
    SlotKeyShape shape = SlotKeyShape::per_slot;
    std::uint64_t group_size = 0;
    bool material_source_override = false;
    std::vector<std::string> keys;
};

// Every field is required, and a missing one is refused under the "filament array rule" label.
// keys is read as a list of strings.
ArrayRule read_array_rule(const json& rule) {
    ArrayRule read;
    read.selection = require_text(rule, "selection", "filament array rule");
    read.shape = selection_shape(read.selection);
    read.group_size = require_member(rule, "group_size", "filament array rule").get<std::uint64_t>();
    read.material_source_override = require_member(rule, "material_source_override", "filament array rule").get<bool>();
    read.keys = get_string_array_field(rule, "keys", "filament array rule");
    return read;
}

// A missing array_rules, or one that is not an array, is refused rather than read as having no
// rules.
const json& rule_list(const json& snapshot) {
    const json& rules = require_member(snapshot, "array_rules", "filament snapshot");
    if (!rules.is_array()) throw_project_settings_error("filament snapshot.array_rules must be an array");
    return rules;
}

// Gives a shared empty array when the binding is not an object or lacks the member, so callers can
// test membership without checks first. The static lives for the whole run, so the returned
// reference stays valid.
const json& binding_keys(const json& machine_binding, const char* member) {
    static const json none = json::array();
    if (!machine_binding.is_object()) return none;
    const auto found = machine_binding.find(member);
    return found == machine_binding.end() ? none : *found;
}

// value == count * size, tested without the product, which may not fit in 64 bits.
bool equals_product(std::uint64_t value, std::uint64_t count, std::uint64_t size) {
    // A count of zero gives false before any division. Example: value 12, count 3, size 4 gives 12
    // % 3 == 0 and 12 / 3 == 4, so the result is true.
    return count != 0 && value % count == 0 && value / count == size;
}

// Added slots have no source purge volumes: the grown matrix takes their cells from the output's flush
// vector, as the flush defaults build them, and keeps the source's volumes between the slots it had.
void grow_flush_matrix(json& project, const json& source, const SlotPlan& plan) {
    // e is the number of source slots and n the number of output slots.
    const std::uint64_t e = plan.source_slot_count;
    const std::uint64_t n = plan.output_slot_count;
    const auto matrix = source.find("flush_volumes_matrix");
    // Only a compact plan that adds slots gets here, and only when the project has no matrix yet
    // (project_matrix_rule erased it) and the source matrix splits into whole e-by-e blocks.
    // Example: e = 2 with 8 values gives 8 % 2 == 0 and 4 % 2 == 0.
    if (!plan.compact || e == 0 || e >= n || project.contains("flush_volumes_matrix") || matrix == source.end() ||
        !matrix->is_array() || matrix->empty() || matrix->size() % e != 0 || matrix->size() / e % e != 0) {
        return;
    }
    // Example: 3 source slots with 18 values give 18 / 3 / 3 = 2 blocks.
    const std::uint64_t blocks = matrix->size() / e / e;
    // The matrix is built at n slots per block, then the source matrix is laid over it. If
    // building leaves no matrix, nothing is overlaid.
    build_flush_matrix(project, n, blocks);
    const auto built = project.find("flush_volumes_matrix");
    if (built != project.end()) overlay_square_matrix(*built, *matrix, e, n);
}

// The matrix key keeps the first output slots' rows and columns of every block.
void project_matrix_rule(json& project, const json& values, const SlotPlan& plan, const ArrayRule& rule,
                         const std::string& key) {
    // A plan that is not compact leaves the project's value as the source copy had it.
    if (!plan.compact) return;
    if (plan.source_slot_count < plan.output_slot_count) {
        // Rebuilt for the added slots once the flush vector has its output size (grow_flush_matrix).
        if (key == "flush_volumes_matrix") project.erase(key);
        return;
    }
    // The source matrix must be one n-by-n block or group_size such blocks. Example: with n = 2
    // and group_size 2, sizes 4 and 8 pass and size 6 is refused.
    const std::uint64_t n = plan.source_slot_count;
    const std::uint64_t size = values.size();
    const bool square = equals_product(size, n, n);
    const bool grouped = size % n == 0 && equals_product(size / n, n, rule.group_size);
    if (!square && !grouped) throw_slot_matrix_shape_error(key);
    project[key] = truncate_square_matrix(values, n, plan.output_slot_count);
}

// How one key's values are laid out, as key_shape works it out. group and width differ when a
// slot's several values are cut down to one per output slot.
struct KeyShape {
    std::uint64_t group = 1;   // values per source slot
    std::uint64_t width = 1;   // values per output slot
    bool aligned = false;      // one value per slot, already one per output slot
    bool group_like = false;   // keeps each slot's own group
};

KeyShape key_shape(const json& values, const SlotPlan& plan, const ArrayRule& rule, const std::string& key,
                   const json& first_variant_keys, const json& compact_group_keys) {
    // Example: 3 source slots holding 6 values with group_size 2 give group 2. If the machine
    // binding lists the key as first-variant, width becomes 1.
    KeyShape shape;
    // A slot's position number is saved once per extruder variant of the slot.
    const bool divisible =
        (rule.material_source_override && rule.selection == "default_or_group") || rule.shape == SlotKeyShape::slot_index;
    // divisible lets any whole multiple of the slot count pass as the group size, not only
    // group_size itself.
    shape.group = filament_array_group_count(values, plan, rule.group_size, divisible, key);
    const bool first_variant = shape.group == 2 && json_array_contains_text(first_variant_keys, key);
    // aligned needs one value per slot and a length that already equals the output slot count. A
    // first-variant key is never aligned.
    shape.aligned = !first_variant && shape.group == 1 && values.size() == plan.output_slot_count;
    shape.group_like = rule.selection == "group" || rule.shape == SlotKeyShape::slot_index ||
                       (rule.selection == "default_or_group" && shape.group > 1);
    // In a compact plan, a key that does not keep its slot's own group, and is not listed in
    // compact_default_group_keys, is cut down to one value per output slot.
    const bool single = first_variant || (plan.compact && !shape.group_like &&
                                          !json_array_contains_text(compact_group_keys, key));
    shape.width = single ? 1 : shape.group;
    return shape;
}

// Output slot i reads source slot i by default. A compact plan sends it to default_source_slot
// instead, unless the key is aligned, or keeps its own groups and no slots are added. An override
// rule's explicit source_slots[i] wins over both.
std::uint64_t output_source_slot(const SlotPlan& plan, const ArrayRule& rule, const KeyShape& shape, std::uint64_t i) {
    std::uint64_t slot = i;
    if (plan.compact && !shape.aligned && !(shape.group_like && plan.source_slot_count >= plan.output_slot_count)) {
        slot = plan.default_source_slot;
    }
    if (rule.material_source_override && plan.source_slots[i]) slot = *plan.source_slots[i];
    return slot;
}

void select_rule_key(json& project, const json& values, const SlotPlan& plan, const ArrayRule& rule,
                     const std::string& key, const KeyShape& shape, SlotSelectionMap& selections) {
    std::vector<std::optional<std::uint64_t>> selected;
    selected.reserve(plan.output_slot_count);
    // Slot-number keys in a compact plan are renumbered, not copied. Output slots beyond the
    // source count get no selection.
    if (plan.compact && rule.shape == SlotKeyShape::slot_index) {
        // Slot numbers name the output slots; only the slots the source had carry over.
        for (std::uint64_t i = 0; i < plan.output_slot_count; ++i) {
            selected.push_back(i < plan.source_slot_count ? std::optional<std::uint64_t>(i) : std::nullopt);
        }
        // The array is sized output slots times width before number_slot_groups fills in the
        // numbers.
        json numbered(json::array_t(plan.output_slot_count * shape.width));
        number_slot_groups(numbered, plan.output_slot_count);
        selections[key] = std::move(selected);
        project[key] = std::move(numbered);
        return;
    }
    for (std::uint64_t i = 0; i < plan.output_slot_count; ++i) {
        const std::uint64_t slot = output_source_slot(plan, rule, shape, i);
        const std::uint64_t size = values.size();
        // The first test keeps size - width from wrapping below zero. Example: size 6, width 2 and
        // group 2 allow slots 0 to (6 - 2) / 2 = 2.
        if (shape.width > size || slot > (size - shape.width) / shape.group) {
            throw_project_settings_error("project." + key + " does not contain the requested material source slot");
        }
        selected.push_back(slot);
    }
    // Each output slot takes `width` values from its source slot's group of `group` values. The
    // lambda gives the same description whatever source is asked for, as `values` is the only
    // array.
    SlotGroups groups;
    groups.values = &values;
    groups.width = shape.group;
    groups.taken = shape.width;
    SlotGroupRead read;
    read.source_groups = [&groups](std::size_t, std::uint64_t) { return groups; };
    project[key] = gather_slot_groups(one_source_plan(plan.source_slot_count, selected), read);
    // selected is moved into the map only after gather_slot_groups has read it through
    // one_source_plan.
    selections[key] = std::move(selected);
}

// inherits_group holds one parent preset per slot between the process and machine parents; no
// array rule names it, so each output slot takes the parent of the slot its identity came from.
void follow_identity_inherits_group(json& project, const json& source, const SlotPlan& plan,
                                    const SlotSelectionMap& selections) {
    const auto group = source.find("inherits_group");
    const auto identity = selections.find("filament_settings_id");
    if (group == source.end() || !group->is_array() || identity == selections.end()) return;
    // There is one entry per source slot plus two parents. Example: 3 slots need 5 entries; any
    // other size leaves the array as the source had it.
    if (group->size() != plan.source_slot_count + 2) return;
    project["inherits_group"] = select_inherits_group(*group, identity->second);
}

// Per-slot arrays the target's rules do not name (keys of another slicer's save) still hold one
// group per source slot: they follow each output slot's identity, and slot numbers name the
// output slots, so every per-slot array ends at the output slot count.
void move_unnamed_slot_arrays(json& project, const json& source, const SlotPlan& plan,
                              const SlotSelectionMap& selections, const KeySet& rule_keys) {
    const auto identity = selections.find("filament_settings_id");
    // Without a rule that selects filament_settings_id, unnamed arrays stay as they were.
    if (identity == selections.end()) return;
    json unnamed = json::object();
    for (const auto& [key, value] : source.items()) {
        // Keys named by any rule are left out, even rules whose key was absent. classify_slot_key
        // decides whether an unnamed key is per-slot at all.
        if (value.is_array() && !value.empty() && !rule_keys.contains(key) && classify_slot_key(key, {})) {
            unnamed[key] = value;
        }
    }
    if (unnamed.empty()) return;
    SlotProjectionPlan moves;
    moves.compact = plan.compact;
    moves.source_slot_count = plan.source_slot_count;
    for (const std::optional<std::uint64_t>& slot : identity->second) {
        // An output slot whose identity came from no source slot reads default_source_slot.
        moves.source_slots.push_back(slot.value_or(plan.default_source_slot));
    }
    // apply_slot_plan reads the arrays from `before` while it writes the moved arrays into
    // `unnamed`.
    const json before = unnamed;
    apply_slot_plan(unnamed, before, moves, {});
    for (auto& [key, value] : unnamed.items()) project[key] = std::move(value);
}

// For each colour member the request carries, an output slot whose requested colour differs from
// the project's value is marked changed. Its selection for that member is also cleared, so the
// slot no longer counts as carrying its source colour. Requested colours beyond the output slot
// count are ignored.
void record_request_colours(const json& project, const json& request, const SlotPlan& plan,
                            SlotSelectionMap& selections, SlotChangeSets& changes) {
    for (const char* member : {"filament_colour", "filament_multi_colour"}) {
        const auto found = request.find(member);
        if (found == request.end()) continue;
        const std::vector<std::string> colours = read_string_array(*found, std::string("request.") + member, false);
        const auto selection = selections.find(member);
        const auto current = project.find(member);
        for (std::uint64_t i = 0; i < plan.output_slot_count && i < colours.size(); ++i) {
            if (current != project.end() && current->at(i) == colours[i]) continue;
            changes[i].emplace(member);
            if (selection != selections.end()) selection->second.at(i).reset();
        }
    }
}

// Marks the output slots whose material-source-override values differ from their source material.
// An output slot without a source slot for filament_settings_id has no source material to
// compare with, so every override key counts as changed there.
void apply_material_source_override_rule(const json& project, const json& source_copy, const json& rules,
                                         const SlotPlan& plan, const SlotSelectionMap& selections,
                                         SlotChangeSets& changes, std::string_view target_name) {
    const auto identity_entry = selections.find("filament_settings_id");
    // Every target must select filament_settings_id. The target name and its trailing space appear
    // in the message only when the name is non-empty.
    if (identity_entry == selections.end()) {
        throw_project_settings_error("target data " + std::string(target_name) + (target_name.empty() ? "" : " ") +
                                           "has no filament array rule that selects filament_settings_id");
    }
    const auto& identity = identity_entry->second;
    // Zero output slots return here, which also keeps the division by the output slot count below
    // from dividing by zero.
    if (plan.output_slot_count == 0) return;
    for (const json& entry : rules) {
        // The rules are read raw again, merged_only ones included. Their keys were never selected,
        // though, so they are skipped below.
        if (!require_member(entry, "material_source_override", "filament array rule").get<bool>()) continue;
        const std::uint64_t group_size = require_member(entry, "group_size", "filament array rule").get<std::uint64_t>();
        const std::string selection = require_text(entry, "selection", "filament array rule");
        const std::vector<std::string> keys =
            read_string_array(require_member(entry, "keys", "filament array rule"), "filament array rule.keys", false);
        for (const std::string& key : keys) {
            // Only keys a rule actually selected are compared.
            if (!selections.contains(key)) continue;
            const json& source = source_copy.at(key);
            const json& output = project.at(key);
            const std::uint64_t group =
                filament_array_group_count(source, plan, group_size, selection == "default_or_group", key);
            // width is the number of output values per output slot, and group the number of source
            // values per source slot.
            const std::uint64_t width = output.size() / plan.output_slot_count;
            for (std::uint64_t i = 0; i < plan.output_slot_count; ++i) {
                const std::optional<std::uint64_t> slot = i < identity.size() ? identity[i] : std::nullopt;
                // Example: with group 2, width 1 and identity slot 1, output value i is compared
                // with source value 2. A slot whose values would run past the source array counts
                // as changed.
                bool same = slot.has_value() && width <= source.size() && *slot <= (source.size() - width) / group;
                for (std::uint64_t j = 0; same && j < width; ++j) {
                    same = source.at(*slot * group + j) == output.at(width * i + j);
                }
                if (!same) changes.at(i).insert(key);
            }
        }
    }
}

}  // namespace

// The tests run in order: one value per source slot gives 1; exactly slots times group_size gives
// group_size; when allowed, any whole multiple gives that multiple; a compact array already at
// output size gives 1; anything else is refused. A non-array counts as zero values. Example: 2
// slots with 4 values and group_size 2 give 2 by the second test.
std::uint64_t filament_array_group_count(const json& array, const SlotPlan& plan, std::uint64_t group_size,
                                         bool allow_divisible, std::string_view key) {
    const std::uint64_t n = array.is_array() ? array.size() : 0;
    const std::uint64_t slots = plan.source_slot_count;
    if (n == slots) return 1;
    if (group_size != 0 && equals_product(n, slots, group_size)) return group_size;
    if (allow_divisible && slots != 0 && n != 0 && n % slots == 0) return n / slots;
    if (plan.compact && n == plan.output_slot_count) return 1;
    throw_slot_array_shape_error(key);
}

void check_source_slot_arrays(const json& project) {
    SlotPlan plan;
    // A preset without a filament id gives its slot an empty one, which this road keeps as it stands.
    plan.source_slot_count = plan.output_slot_count = check_filament_identity_slots(project, true);
    const auto vector = project.find("flush_volumes_vector");
    if (vector != project.end() && vector->is_array() && !vector->empty()) {
        filament_array_group_count(*vector, plan, 2, false, "flush_volumes_vector");
    }
    const auto matrix = project.find("flush_volumes_matrix");
    const std::uint64_t n = plan.source_slot_count;
    // The matrix must split into whole n-by-n blocks. Example: with 3 slots, 18 values pass and 12
    // fail, because 12 / 3 = 4 is not divisible by 3.
    if (matrix != project.end() && matrix->is_array() && !matrix->empty() &&
        !(matrix->size() % n == 0 && matrix->size() / n % n == 0)) {
        throw_slot_matrix_shape_error("flush_volumes_matrix");
    }
}

void apply_filament_array_rules(json& project, const json& request, const json& package_dialect,
                                const json& machine_binding, const SlotPlan& plan, AppliedKeyList& applied_keys,
                                std::string_view target_name) {
    // A full copy taken before any rule writes, so each rule reads the original arrays even after
    // earlier rules have replaced project keys.
    const json source = project;
    const json& snapshot = require_filament_snapshot(package_dialect);
    const json& rules = rule_list(snapshot);
    const json& first_variant_keys = binding_keys(machine_binding, "first_variant_per_slot_keys");
    const json& compact_group_keys = binding_keys(machine_binding, "compact_default_group_keys");
    SlotSelectionMap selections;
    KeySet rule_keys;
    SlotChangeSets changes(plan.output_slot_count);
    for (const json& entry : rules) {
        if (entry.value("merged_only", false)) continue;
        const ArrayRule rule = read_array_rule(entry);
        for (const std::string& key : rule.keys) {
            // Keys are recorded even when absent from the project, so move_unnamed_slot_arrays
            // never treats them as unnamed.
            rule_keys.insert(key);
            const auto found = source.find(key);
            if (found == source.end() || !found->is_array() || found->empty()) continue;
            const json& values = *found;
            if (rule.shape == SlotKeyShape::matrix) {
                project_matrix_rule(project, values, plan, rule, key);
            } else {
                const KeyShape shape = key_shape(values, plan, rule, key, first_variant_keys, compact_group_keys);
                select_rule_key(project, values, plan, rule, key, shape, selections);
            }
            const auto now = project.find(key);
            // A key counts as applied when the rules removed it or changed its value. A key
            // several rules name may appear more than once.
            if (now == project.end() || *now != values) applied_keys.push_back(key);
        }
    }
    // Runs after all rules, once project_matrix_rule has erased the matrix and the flush vector
    // holds its output size.
    grow_flush_matrix(project, source, plan);
    follow_identity_inherits_group(project, source, plan, selections);
    move_unnamed_slot_arrays(project, source, plan, selections, rule_keys);
    // Throws when no rule selected filament_settings_id, which the two steps above had to
    // tolerate.
    apply_material_source_override_rule(project, source, rules, plan, selections, changes, target_name);
    record_request_colours(project, request, plan, selections, changes);
    // Rebuilt last, from the change sets the two steps above filled.
    project_difference_list(project, source, snapshot, plan, selections, rule_keys, changes);
}

}  // namespace zorvik
