#include "source_materials/source_materials.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

#include "common/input_readers.hpp"
#include "common/key_set.hpp"
#include "common/value_readers.hpp"
#include "slots/slots.hpp"
#include "source_materials/flush_volumes.hpp"
#include "source_materials/merge_plan.hpp"
#include "source_materials/merged_slots.hpp"

namespace zorvik {
namespace {

std::uint64_t rule_group_size(const json& rule) {
    const json size = rule.value("group_size", json(1));
    const std::optional<std::uint64_t> number = read_nonnegative_integer(size);
    if (!number) throw_project_settings_error("filament array rule.group_size must be a non-negative integer");
    return *number;
}

bool any_source_holds(const MergePlan& plan, const std::string& key) {
    for (const MergeSource& source : plan.sources) {
        if (source.project.contains(key)) return true;
    }
    return false;
}

json merge_difference_lists(const MergePlan& plan, const DifferenceListLayout& layout,
                            const SlotRegistrations& registrations) {
    const std::string& key = layout.key;
    std::optional<DifferenceListFrame> first_frame;
    DifferenceEntryRead read;
    read.layout = layout;
    read.as_key_sets = true;
    read.added = &registrations;
    read.source_list = [&](std::size_t position) -> const json& {
        const MergeSource& source = plan.sources[position];
        const auto held = source.project.find(key);
        if (held == source.project.end()) {
            throw_project_settings_error("merged source " + source.label +
                                               " is missing slot difference registrations");
        }
        const std::vector<std::string> entries = read_string_array(*held, "merge source " + key, true);
        std::optional<DifferenceListFrame> frame = difference_list_frame(entries, layout, source.slot_count);
        if (!frame) {
            throw_project_settings_error("merge source " + source.label + " has a mismatched " + key +
                                               " slot count");
        }
        if (position == 0) {
            first_frame = std::move(frame);
        } else if (frame->head != first_frame->head || frame->tail != first_frame->tail) {
            throw_project_settings_error("merged sources have different process or machine-tail difference entries");
        }
        return *held;
    };
    read.conflict = [&](std::uint64_t output) {
        throw_project_settings_error("merged source conflict for " + key + " at global slot " +
                                           std::to_string(plan.slot_ids.at(output)));
    };
    return gather_difference_entries(plan.supply, read);
}

// inherits_group holds one parent preset per slot between the process and machine parents; no
// array rule names it, so each merged slot takes the parent from the source that supplies it.
bool holds_inherits_group(const MergeSource& source) {
    const auto held = source.project.find("inherits_group");
    return held != source.project.end() && held->is_array() && held->size() == source.slot_count + 2;
}

json merge_inherits_group(const MergePlan& plan) {
    std::vector<const json*> groups;
    groups.reserve(plan.sources.size());
    for (const MergeSource& source : plan.sources) {
        groups.push_back(holds_inherits_group(source) ? &source.project.at("inherits_group") : nullptr);
    }
    return gather_inherits_group(plan.supply, groups, plan.sources.front().project.at("inherits_group"));
}

// The keys of the array rules, each as often as the rules name it; a malformed rule is refused
// where it is merged.
std::map<std::string, std::size_t, std::less<>> rule_key_uses(const json& filament_snapshot) {
    std::map<std::string, std::size_t, std::less<>> uses;
    const auto rules = filament_snapshot.find("array_rules");
    if (rules == filament_snapshot.end() || !rules->is_array()) return uses;
    for (const json& rule : *rules) {
        const auto named = rule.is_object() ? rule.find("keys") : rule.end();
        if (!rule.is_object() || named == rule.end() || !named->is_array()) continue;
        for (const json& key : *named) {
            if (key.is_string()) ++uses[key.get<std::string>()];
        }
    }
    return uses;
}

// What the merge reads of a source project besides the per-slot keys of its rules, after their
// own merge too: the colours that mark multi-colour values, the preset parents, the difference
// entries and the flush matrix whose cover decides the defaults.
KeySet keys_read_besides_rules(const DifferenceListLayout& layout) {
    return KeySet{"filament_colour", "inherits_group", "flush_volumes_matrix", layout.key};
}

// The sources after the first (whose copy becomes the merged project) keep only what the merge
// reads, once the plan has checked them: a source's other settings are never read again.
void drop_unread_source_settings(MergePlan& plan, const json& filament_snapshot, const DifferenceListLayout& layout) {
    KeySet read = keys_read_besides_rules(layout);
    for (const auto& [key, count] : rule_key_uses(filament_snapshot)) read.insert(key);
    for (std::size_t position = 1; position < plan.sources.size(); ++position) {
        json& project = plan.sources[position].project;
        if (!project.is_object()) continue;
        // Both are in key order: one walk through each.
        json::object_t& members = project.get_ref<json::object_t&>();
        auto wanted = read.begin();
        for (auto member = members.begin(); member != members.end();) {
            while (wanted != read.end() && *wanted < member->first) ++wanted;
            member = wanted != read.end() && *wanted == member->first ? std::next(member) : members.erase(member);
        }
    }
}

bool sources_supply_flush_matrix(const MergePlan& plan) {
    for (std::size_t row = 0; row < plan.slot_ids.size(); ++row) {
        for (const std::uint64_t column : plan.slot_ids) {
            bool supplied = false;
            for (const auto& [position, index] : plan.supply.suppliers[row]) {
                const MergeSource& source = plan.sources[position];
                if (source.project.contains("flush_volumes_matrix") && source.slot_indexes.contains(column)) {
                    supplied = true;
                    break;
                }
            }
            if (!supplied) return false;
        }
    }
    return true;
}

bool all_sources_singleton(const std::vector<MergeSource>& sources, const std::string& key) {
    for (const MergeSource& source : sources) {
        const auto held = source.project.find(key);
        if (held == source.project.end() || !held->is_array() || held->size() != 1) return false;
    }
    return true;
}

// The project that supplies values for slots and slot pairs no source supplies, or null; it is
// taken out of request.merge_default_project.
json build_native_transition_defaults(json& request, const json& machine, const json& merge_dialect,
                                      const MergePlan& plan) {
    json defaults;
    if (request.contains("merge_default_project")) {
        require_object_field(request, "merge_default_project", "request");
        defaults = std::move(request.at("merge_default_project"));
        check_source_machine(defaults, machine);
    }
    if (!merge_dialect.contains("flush_volume_defaults")) return defaults;
    if (defaults.is_null()) defaults = machine;
    const bool rebuild_matrix = !defaults.contains("flush_volumes_matrix") && !sources_supply_flush_matrix(plan);
    const std::uint64_t slots = plan.slot_ids.size();
    // A matrix rebuilt from the merged vector below is only checked against the defaults' own vector.
    // The merge alone reads the defaults' matrix, through the gather that reads compact matrices.
    apply_flush_volume_defaults(defaults, merge_dialect, slots, !rebuild_matrix, MatrixForm::compact);
    for (const json& rule : merge_dialect.at("filament_snapshot").at("array_rules")) {
        const json& keys = rule.at("keys");
        if (!keys.is_array() || std::find(keys.begin(), keys.end(), json("flush_volumes_vector")) == keys.end()) {
            continue;
        }
        SlotRegistrations scratch(slots);
        defaults["flush_volumes_vector"] =
            merge_slot_field(plan, "flush_volumes_vector", rule, rule_group_size(rule), scratch, defaults);
        break;
    }
    if (rebuild_matrix) apply_flush_volume_defaults(defaults, merge_dialect, slots, true, MatrixForm::compact);
    return defaults;
}

// Frees each source's values of a key once the key is merged.
MergeResult build_merged_project(MergePlan& plan, const json& merge_dialect, const DifferenceListLayout& layout,
                                 const json& defaults) {
    MergeResult result;
    result.project = plan.sources.front().project;
    const std::uint64_t slots = plan.slot_ids.size();
    SlotRegistrations registrations(slots);
    const json& filament_snapshot = require_member(merge_dialect, "filament_snapshot", "package dialect");
    const json& rules = require_nonempty_array(filament_snapshot, "array_rules", "filament snapshot");
    // Each source's values of a key are freed once the key is merged, so the merged project grows
    // into the room the sources leave; the keys read again further on stay.
    auto uses = rule_key_uses(filament_snapshot);
    for (const std::string& key : keys_read_besides_rules(layout)) uses.erase(key);
    const auto release = [&](const std::string& key) {
        const auto counted = uses.find(key);
        if (counted == uses.end() || --counted->second > 0) return;
        for (MergeSource& source : plan.sources) {
            if (source.project.is_object()) source.project.erase(key);
        }
    };
    for (const json& rule : rules) {
        const SlotKeyShape shape = selection_shape(require_text(rule, "selection", "filament array rule"));
        const std::uint64_t group_size = rule_group_size(rule);
        for (const std::string& key : get_string_array_field(rule, "keys", "filament array rule")) {
            if (key == "filament_colour") {
                result.project[key] = merge_slot_colours(plan, key, registrations);
                continue;
            }
            const bool supplied = defaults.is_object() && defaults.contains(key) &&
                                  (shape == SlotKeyShape::matrix || key == "flush_volumes_vector");
            if (!any_source_holds(plan, key) && !supplied) {
                result.project.erase(key);
            } else if (shape == SlotKeyShape::slot_index) {
                result.project[key] = merge_slot_index_field(plan, key, group_size);
            } else if (shape == SlotKeyShape::matrix) {
                result.project[key] = merge_matrix_field(plan, key, group_size, defaults);
            } else {
                static const json no_defaults;
                const json& d = key == "flush_volumes_vector" ? defaults : no_defaults;
                result.project[key] = merge_slot_field(plan, key, rule, group_size, registrations, d);
            }
            release(key);
        }
    }
    if (holds_inherits_group(plan.sources.front())) result.project["inherits_group"] = merge_inherits_group(plan);
    const std::string& list_key = layout.key;
    if (!any_source_holds(plan, list_key)) {
        result.project.erase(list_key);
    } else if (all_sources_singleton(plan.sources, list_key)) {
        result.project[list_key] = plan.sources.front().project.at(list_key);
    } else {
        result.project[list_key] = merge_difference_lists(plan, layout, registrations);
    }
    result.merged_slots = json::array();
    for (const std::uint64_t id : plan.slot_ids) {
        const MergedSlot& slot = plan.slots.at(id);
        result.merged_slots.push_back({{"material_id", slot.material_id},
                                       {"preview_color", slot.preview_color},
                                       {"slot_id", slot.output_slot_id},
                                       {"slot_name", slot.slot_name}});
    }
    result.merged_slot_count = slots;
    return result;
}

}  // namespace

MergeResult merge_source_projects(json project, json& request, const json& package_dialect, const json& machine,
                                  const json& plate) {
    const json& filament_snapshot = require_member(package_dialect, "filament_snapshot", "package dialect");
    if (const auto sources = request.find("merge_sources"); sources != request.end()) check_merged_slot_count(*sources);
    // A target that reads one value per slot merges each source's first variants.
    const bool one_variant = !reads_slot_variants(filament_snapshot);
    project = compact_slot_arrays(std::move(project), filament_snapshot);
    if (one_variant) keep_first_variant_per_slot(project);
    // Each source's project is compacted where it stands; the plan then takes it out of the request.
    // Only an array has entries; any other form is refused by the plan's first check.
    if (json& sources = request.at("merge_sources"); sources.is_array()) {
        for (json& source : sources) {
            const auto settings = source.find("project_settings");
            if (settings == source.end()) continue;
            *settings = compact_slot_arrays(std::move(*settings), filament_snapshot);
            if (one_variant) keep_first_variant_per_slot(*settings);
        }
    }
    const std::uint64_t slots = project.at("filament_settings_id").size();
    json with_flush_defaults = project;
    apply_flush_volume_defaults(with_flush_defaults, package_dialect, slots);
    const json merge_dialect = synthesize_merge_array_rules(package_dialect, with_flush_defaults);
    MergePlan plan = build_merge_plan(std::move(project), request, merge_dialect, machine, plate);
    // The plan has checked the list's key; the whole layout is read once for the merge.
    const DifferenceListLayout layout = read_difference_list_layout(merge_dialect.at("filament_snapshot"));
    drop_unread_source_settings(plan, merge_dialect.at("filament_snapshot"), layout);
    const json defaults = build_native_transition_defaults(request, machine, merge_dialect, plan);
    MergeResult result = build_merged_project(plan, merge_dialect, layout, defaults);
    result.source_slot_mappings = build_source_slot_mappings(plan);
    // The sources go before the defaults: the library frees a large array (a matrix the request's defaults
    // bring) through a scratch array as long, which would otherwise add to every source still held.
    plan.sources.clear();
    return result;
}

}  // namespace zorvik
