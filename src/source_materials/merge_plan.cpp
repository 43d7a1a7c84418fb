/*
 * Turns request.merge_sources into a MergePlan. The first source's project comes from the base
 * argument and each later one from its project_settings; every project is normalised and checked
 * before its slot mappings are read. All mappings go into one shared plan.slots keyed by
 * source_slot_id, so one id used by several sources becomes one output slot. When all sources are
 * read, output indexes follow plan.slots' iteration order, and each source's mappings then receive
 * those indexes before they go to add_plan_source. synthesize_merge_array_rules derives array
 * rules for a copy of a dialect from the array lengths in a project.
 */
#include "source_materials/merge_plan.hpp"

#include <map>
#include <set>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "common/setting_keys.hpp"
#include "common/value_readers.hpp"
#include "slots/slots.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

std::string label_of(std::string_view context, std::string_view key) {
    return std::string(context) + "." + std::string(key);
}

// A one-entry difference list stands for the whole layout; it is widened so slots line up.
void expand_difference_list(json& project, const json& filament_snapshot, const std::string& key,
                            std::uint64_t slots) {
    // Only a one-entry list is widened, with empty texts up to the length the layout gives for
    // `slots`; longer or missing lists are left alone.
    const auto list = project.find(key);
    if (list == project.end() || !list->is_array() || list->size() != 1) return;
    const std::uint64_t total = difference_list_length(read_difference_list_layout(filament_snapshot), slots);
    while (list->size() < total) list->push_back("");
}

std::uint64_t require_unsigned_field(const json& object, std::string_view key, std::string_view context) {
    // require_member refuses a missing field; a present value that is negative, fractional or not
    // a number is refused below.
    if (const std::optional<std::uint64_t> number = read_nonnegative_integer(require_member(object, key, context))) {
        return *number;
    }
    throw_project_settings_error(label_of(context, key) + " must be a non-negative integer");
}

void read_mappings(MergeSource& source, const json& entry, const std::string& label, MergePlan& plan) {
    const json& slots = require_nonempty_array(entry, "slots", label);
    std::set<std::uint64_t> ids;
    std::set<std::uint64_t> indexes;
    // source_slot_index defaults to the mapping's position.
    for (std::size_t position = 0; position < slots.size(); ++position) {
        const std::string slot_label = label + ".slots[" + std::to_string(position) + "]";
        const json& mapping = slots.at(position);
        if (!mapping.is_object()) throw_project_settings_error(slot_label + " must be an object");
        const std::uint64_t id = require_unsigned_field(mapping, "source_slot_id", slot_label);
        const std::uint64_t index =
            mapping.contains("source_slot_index") ? require_unsigned_field(mapping, "source_slot_index", slot_label)
                                                  : position;
        if (index >= source.slot_count) {
            throw_project_settings_error(slot_label + " source slot index is outside the project arrays");
        }
        const std::string name = require_text(mapping, "slot_name", slot_label);
        const std::string material = require_text(mapping, "material_id", slot_label);
        const std::string colour = require_text(mapping, "preview_color", slot_label);
        // Within one source, both ids and indexes must be unique.
        if (!ids.insert(id).second || !indexes.insert(index).second) {
            throw_project_settings_error(label + " contains a duplicate source or output slot mapping");
        }
        // The output index stays 0 until build_merge_plan numbers all slots. When the same id
        // comes from another source, that source's slot_name is ignored, but its material and
        // colour must agree: "#FF0000" in one source and "#00FF00" in another are refused.
        const auto [slot, added] = plan.slots.try_emplace(id, MergedSlot{id, 0, name, material, colour});
        if (!added && (slot->second.material_id != material || slot->second.preview_color != colour)) {
            throw_project_settings_error("merged output slot " + std::to_string(id) +
                                               " has conflicting material_id or color in source " + source.label);
        }
        source.slot_indexes[id] = index;
        source.mappings.push_back({id, index, id, 0});
    }
}

}  // namespace

const json& require_nonempty_array(const json& object, std::string_view key, std::string_view context) {
    const json* value = find_member_of_kind(object, key, MemberKind::array);
    // Any other outcome is refused: an empty array, a value of the wrong kind, or a missing key.
    if (value != nullptr && !value->empty()) return *value;
    require_member(object, key, context);  // a missing member is refused as missing
    throw_project_settings_error(label_of(context, key) + " must be a non-empty array");
}

const json& require_object_field(const json& object, std::string_view key, std::string_view context) {
    if (const json* value = find_member_of_kind(object, key, MemberKind::object)) return *value;
    require_member(object, key, context);
    throw_project_settings_error(label_of(context, key) + " must be an object");
}

json synthesize_merge_array_rules(const json& package_dialect, const json& project) {
    // Read from the target's own rules: the copy's rules are replaced below.
    const SlotKeyShapes declared = snapshot_slot_keys(package_dialect.at("filament_snapshot"));
    json dialect = package_dialect;
    json& rules = dialect.at("filament_snapshot")["array_rules"];
    rules = json::array();
    const std::uint64_t slots = project_slot_count(project);
    // With zero slots the copy keeps an empty rule list.
    if (slots == 0) return dialect;
    for (const auto& [key, value] : project.items()) {
        if (!value.is_array() || value.empty()) continue;
        const std::optional<SlotKeyShape> shape = classify_slot_key(key, declared, FixedSlotKeys::material);
        if (!shape) continue;
        const bool matrix = shape == SlotKeyShape::matrix;
        // A slot-pair matrix holds slots squared entries per group, and any other slot key holds
        // one entry per slot.
        const std::uint64_t unit = matrix ? slots * slots : slots;
        const std::uint64_t count = value.size();
        // Lengths that are not a whole number of groups are skipped, except a single entry. With 3
        // slots, 4 entries are skipped.
        if (count % unit != 0 && count != 1) continue;
        const std::uint64_t quotient = count / unit;
        const std::string selection = matrix                             ? "matrix"
                                      : shape == SlotKeyShape::slot_index ? "slot_index"
                                                                          : "default_or_group";
        // With 3 slots, a matrix of 18 entries gives group_size 2. A one-entry slot key gives
        // group_size 1 and broadcast_singleton true, because its quotient is 0. A one-entry matrix
        // is kept but is not broadcast.
        rules.push_back({{"broadcast_singleton", selection != "matrix" && count == 1},
                         {"group_size", quotient < 2 ? std::uint64_t{1} : quotient},
                         {"keys", json::array({key})},
                         {"selection", selection}});
    }
    return dialect;
}

void check_merged_slot_count(const json& merge_sources) {
    // Malformed entries are skipped here and left to build_merge_plan to refuse.
    if (!merge_sources.is_array()) return;
    std::set<std::uint64_t> ids;
    for (const json& entry : merge_sources) {
        const json* slots = find_member_of_kind(entry, "slots", MemberKind::array);
        if (slots == nullptr) continue;
        for (const json& mapping : *slots) {
            const json* id = find_member_of_kind(mapping, "source_slot_id", MemberKind::any);
            const std::optional<std::uint64_t> number = id != nullptr ? read_nonnegative_integer(*id) : std::nullopt;
            if (!number) continue;
            // Every merged slot sizes each slot-pair matrix by the square of their number.
            if (ids.insert(*number).second) {
                check_slot_count(ids.size(), "request.merge_sources", "output slots");
            }
        }
    }
}

MergePlan build_merge_plan(json base, json& request, const json& merge_dialect, const json& machine, const json& plate) {
    require_nonempty_array(request, "merge_sources", "request");
    // Each source's project moves into its plan entry.
    json& entries = request.at("merge_sources");
    MergePlan plan;
    plan.sources.reserve(entries.size());
    std::set<std::string, std::less<>> source_ids;
    for (std::size_t position = 0; position < entries.size(); ++position) {
        const std::string label = "request.merge_sources[" + std::to_string(position) + "]";
        json& entry = entries.at(position);
        if (!entry.is_object()) throw_project_settings_error(label + " must be an object");
        // The first source is always the base argument, and every later source must carry its own
        // project.
        if (position == 0 && entry.contains("project_settings")) {
            throw_project_settings_error(label + " must use the base project argument");
        }
        if (position > 0 && !entry.contains("project_settings")) {
            throw_project_settings_error(label + " must include project_settings");
        }
        MergeSource source;
        source.source_id = require_text(entry, "source_id", label);
        source.label = quote_excerpt(source.source_id);
        if (!source_ids.insert(source.source_id).second) {
            throw_project_settings_error("request.merge_sources contains duplicate source_id '" +
                                               source.label + "'");
        }
        source.project = std::move(position == 0 ? base : entry.at("project_settings"));
        // Surplus slot entries are dropped before identities are counted, and the difference list
        // is widened to that count before the slot count is checked.
        drop_surplus_slot_entries(source.project);
        const std::uint64_t identities = get_string_array_field(source.project, "filament_settings_id", label).size();
        const json& filament_snapshot = merge_dialect.at("filament_snapshot");
        require_nonempty_array(filament_snapshot, "array_rules", "filament snapshot");
        const std::string list_key = read_difference_list_key(filament_snapshot);
        expand_difference_list(source.project, filament_snapshot, list_key, identities);
        source.slot_count = check_project_filament_slots(source.project);
        check_source_machine(source.project, machine);
        check_preserve_template_plate(source.project, plate);
        read_mappings(source, entry, label, plan);
        plan.sources.push_back(std::move(source));
    }
    // Numbering only after all sources are read means an id first met in a later source still gets
    // its place in plan.slots' order.
    for (auto& [id, slot] : plan.slots) {
        slot.output_slot_index = plan.slot_ids.size();
        plan.slot_ids.push_back(id);
    }
    plan.supply.suppliers.resize(plan.slot_ids.size());
    for (MergeSource& source : plan.sources) {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> slots;
        slots.reserve(source.mappings.size());
        for (SourceSlotMapping& mapping : source.mappings) {
            // at() always finds the id, because read_mappings inserted every mapped id into
            // plan.slots.
            mapping.output_slot_index = plan.slots.at(mapping.output_slot_id).output_slot_index;
            // Each pair is the source's own slot index followed by its output slot index.
            slots.emplace_back(mapping.source_slot_index, mapping.output_slot_index);
        }
        add_plan_source(plan.supply, source.slot_count, std::move(slots));
    }
    return plan;
}

json build_source_slot_mappings(const MergePlan& plan) {
    json mappings = json::array();
    // Sources appear in request order, with their mappings in the order they were read.
    for (const MergeSource& source : plan.sources) {
        json slots = json::array();
        for (const SourceSlotMapping& mapping : source.mappings) {
            slots.push_back({{"output_slot_id", mapping.output_slot_id},
                             {"output_slot_index", mapping.output_slot_index},
                             {"source_slot_id", mapping.source_slot_id},
                             {"source_slot_index", mapping.source_slot_index}});
        }
        mappings.push_back({{"slots", std::move(slots)}, {"source_id", source.source_id}});
    }
    return mappings;
}

}  // namespace zorvik
