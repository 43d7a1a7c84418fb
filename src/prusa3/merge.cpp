/*
 * Merges material slots from several native source projects into the base project's slots. Each
 * source is first checked to share the base's hardware, printer settings, project-wide settings,
 * bed G-code and process differences. Its slots are then read into native records keyed by slot
 * id, and slots with equal ids across sources must agree. The records are written into the base in
 * ascending slot-id order, and the per-source mappings receive their output indexes. The wiping
 * matrix is then rebuilt from the sources' transitions, which needs those indexes first.
 */
#include "prusa3/merge.hpp"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/message_excerpt.hpp"
#include "prusa3/material_slots.hpp"
#include "prusa3/native_project.hpp"
#include "prusa3/process_differences.hpp"
#include "prusa3/prusa3.hpp"
#include "prusa3/slot_index.hpp"

namespace zorvik {
namespace {

// Tool members that name material instances: left out of the hardware comparison and carried per
// slot instead.
const char* const instance_members[] = {"slicer_material", "material_package_instance"};

// record is what the result lists for the slot; values is compared between sources that supply the
// same slot id.
struct SuppliedSlot {
    json record;  // {material_id, preview_color, slot_id, slot_name}
    json values;  // the native record
};

// Takes a copy; erasing a member the object lacks leaves it unchanged.
json without_members(json object, std::initializer_list<const char*> members) {
    for (const char* member : members) object.erase(member);
    return object;
}

const json& only_bed(const json& container) {
    const json& beds = container.at("beds");
    // Exactly one bed is required, since only that bed's custom G-code is compared.
    if (!beds.is_array() || beds.size() != 1) throw_prusa3_error("merged sources require one bed per configuration");
    return beds.at(0);
}

// The hardware description without the members that name material instances.
json strip_material_instances_by_config(json hw_config) {
    // Works on a copy; config_id is dropped along with each tool's instance members before
    // comparing.
    hw_config.erase("config_id");
    for (auto& [id, tool] : hw_config.at("tools").items()) {
        for (const char* member : instance_members) tool.erase(member);
    }
    return hw_config;
}

void check_same_configuration(const json& source, const json& base, const json& target) {
    const json& source_container = first_config_container(source);
    const json& base_container = first_config_container(base);
    if (strip_material_instances_by_config(source_container.at("preset").at("hw_config")) !=
            strip_material_instances_by_config(base_container.at("preset").at("hw_config")) ||
        source_container.at("configuration").at("printer_settings") !=
            base_container.at("configuration").at("printer_settings")) {
        throw_prusa3_error("merged sources have different physical hardware or printer settings");
    }
    // Colours and the wiping matrix vary per slot and are merged separately, so they are left out
    // of this comparison.
    const auto project_wide = [](const json& container) {
        return without_members(container.at("configuration").at("project_settings"),
                               {"extruder_colour", "wiping_volumes_matrix"});
    };
    if (project_wide(source_container) != project_wide(base_container)) {
        throw_prusa3_error("merged sources have different project-wide settings");
    }
    const json& source_bed = only_bed(source_container);
    const json& base_bed = only_bed(base_container);
    // An absent custom_gcode reads as null, so two beds without one compare equal.
    if (source_bed.value("custom_gcode", json()) != base_bed.value("custom_gcode", json())) {
        throw_prusa3_error("merged sources have different bed custom G-code");
    }
    // Runs last, once the hardware and project-wide checks on this source have passed.
    merge_prusa3_process_differences(source, base, target);
}

// Integer square root, so the matrix side never depends on floating-point rounding.
std::uint64_t matrix_side(std::uint64_t count) {
    // Example: count 9 gives side 3; count 10 also gives 3, so callers compare side * side with
    // the count to tell a square.
    std::uint64_t side = 0;
    while ((side + 1) * (side + 1) <= count) ++side;
    return side;
}

void merge_wiping_volumes(json& project, const std::vector<json>& sources, const json& mappings,
                          std::size_t material_count, std::size_t merged_count) {
    json& settings = first_config_container(project).at("configuration").at("project_settings");
    // Looked up, never created: a project without a matrix keeps none.
    const auto found = settings.find("wiping_volumes_matrix");
    // Shapes that are too small or not square likewise leave the matrix as it is, and the sources'
    // matrices then go unchecked.
    if (found == settings.end() || !found->is_array()) return;
    json& matrix = *found;
    const std::uint64_t side = matrix_side(matrix.size());
    if (side < material_count || side * side != matrix.size()) return;
    std::map<std::pair<std::uint64_t, std::uint64_t>, json> transitions;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const json& source_settings = first_config_container(sources[k]).at("configuration").at("project_settings");
        // A source without a matrix has no shape to read transitions from.
        const auto held = source_settings.find("wiping_volumes_matrix");
        const bool square = held != source_settings.end() && held->is_array();
        const std::uint64_t t = square ? matrix_side(held->size()) : 0;
        // Unlike the base, every source must hold a square matrix whose side is at least
        // material_count.
        if (!square || t * t != held->size() || t < material_count) {
            throw_prusa3_error("native wiping matrix has an inconsistent shape");
        }
        const json& slots = mappings.at(k).at("slots");
        for (const json& a : slots) {
            for (const json& b : slots) {
                const auto key = std::make_pair(read_slot_index(a.at("output_slot_index")),
                                                read_slot_index(b.at("output_slot_index")));
                // Example: with t = 4, source slot indexes 2 and 0 read element 2 * 4 + 0 = 8,
                // stored under the pair of their output indexes.
                const json& value = held->at(read_slot_index(a.at("source_slot_index")) * t +
                                                     read_slot_index(b.at("source_slot_index")));
                const auto [entry, added] = transitions.emplace(key, value);
                // Two sources may give the same output pair only with equal values.
                if (!added && entry->second != value) {
                    throw_prusa3_error("merged wiping transition has conflicting native values");
                }
            }
        }
    }
    // Every pair of merged output slots needs a value; two slots that no single source holds
    // together have none. Rows and columns past merged_count keep the base values.
    for (std::uint64_t i = 0; i < merged_count; ++i) {
        for (std::uint64_t j = 0; j < merged_count; ++j) {
            const auto found = transitions.find({i, j});
            if (found == transitions.end()) {
                throw_prusa3_error("merged material transition has no source value; provide a source with the "
                                   "complete palette");
            }
            matrix.at(i * side + j) = found->second;
        }
    }
}

// The native record of one source material slot: preset, filament values, tool features and
// the tool's material instances.
json collect_prusa3_slot_values(const json& container, std::uint64_t index) {
    // index is a position in the physical slot list, whose length must also be the length of every
    // filament_settings array.
    const json& hw_config = container.at("preset").at("hw_config");
    const std::vector<std::string> physical = list_prusa3_physical_slots(hw_config);
    if (index >= physical.size()) throw_prusa3_error("source material index exceeds native hardware capacity");
    json values = json::object();
    for (const auto& [key, member] : container.at("configuration").at("filament_settings").items()) {
        if (!member.is_array() || member.size() != physical.size()) {
            throw_prusa3_error("native filament field has an inconsistent slot count: " + quote_excerpt(key));
        }
        values[key] = member.at(index);
    }
    const json& tools = hw_config.at("tools");
    const json* entry = find_prusa3_tool_entry(tools, physical[index]);
    // A feeder slot without its own tool entry gets null instance members.
    const auto instance = [&](const char* member) { return entry ? entry->value(member, json()) : json(); };
    return {{"material_package_instance", instance("material_package_instance")},
            {"preset", container.at("preset").at("materials").at(index)},
            {"slicer_material", instance("slicer_material")},
            {"tool_features", prusa3_slot_tool(tools, physical[index]).at("features")},
            {"values", std::move(values)}};
}

}  // namespace

json merge_prusa3_source_projects(json& project, const json& request, const json& target) {
    const json& sources_in = request.at("merge_sources");
    if (!sources_in.is_array() || sources_in.empty()) throw_prusa3_error("merge_sources must be a nonempty array");
    // A copy of the project as it was: the first source reads it, and every check compares against
    // it while project is rewritten.
    const json base = project;
    // The merged slot count may not exceed this count of base materials.
    const std::size_t material_count = first_config_container(base).at("preset").at("materials").size();

    std::vector<json> sources;
    std::map<std::uint64_t, SuppliedSlot> supplied;
    std::set<std::string> source_ids;
    json mappings = json::array();
    for (std::size_t k = 0; k < sources_in.size(); ++k) {
        const json& source = sources_in.at(k);
        // Source 0 must omit project_settings, and later ones must supply it.
        if (source.contains("project_settings") != (k > 0)) {
            throw_prusa3_error("first merge source uses the base project; later sources require project_settings");
        }
        sources.push_back(k == 0 ? base : normalize_prusa3_project(source.at("project_settings")));
        const json& native = sources.back();
        check_same_configuration(native, base, target);
        const std::string id = source.at("source_id").get<std::string>();
        // Source IDs must be unique across all sources; slot ids need not be, which is how sources
        // share a slot.
        if (id.empty() || !source_ids.insert(id).second) throw_prusa3_error("merge source IDs must be nonempty and unique");
        const json& slots = source.at("slots");
        if (!slots.is_array() || slots.empty()) throw_prusa3_error("each merge source requires material slots");
        json mapping = {{"slots", json::array()}, {"source_id", id}};
        std::set<std::uint64_t> seen_ids;
        std::set<std::uint64_t> seen_indexes;
        for (std::size_t position = 0; position < slots.size(); ++position) {
            const json& slot = slots.at(position);
            const std::uint64_t slot_id = read_slot_index(slot.at("source_slot_id"));
            // source_slot_id names the output slot; source_slot_index, the native slot read,
            // defaults to the slot's position in the list. Repeating either within one source
            // throws.
            const std::uint64_t index =
                read_slot_index(slot.contains("source_slot_index") ? slot.at("source_slot_index") : json(position));
            if (!seen_ids.insert(slot_id).second || !seen_indexes.insert(index).second) {
                throw_prusa3_error("duplicate source slot mapping");
            }
            SuppliedSlot next{{{"material_id", slot.at("material_id")},
                               {"preview_color", slot.at("preview_color")},
                               {"slot_id", slot_id},
                               {"slot_name", slot.at("slot_name")}},
                              collect_prusa3_slot_values(first_config_container(native), index)};
            // The preview colour replaces the native one, so the written filament_colour matches
            // the record and sources compare on it.
            next.values.at("values")["filament_colour"] = slot.at("preview_color");
            if (const auto earlier = supplied.find(slot_id); earlier != supplied.end()) {
                const SuppliedSlot& was = earlier->second;
                // Equal slot ids must agree on material, colour and native values; slot_name is
                // not compared, and the later source's record replaces the earlier one.
                if (was.record.at("material_id") != next.record.at("material_id") ||
                    was.record.at("preview_color") != next.record.at("preview_color") || was.values != next.values) {
                    throw_prusa3_error("merged material slot has conflicting identity or native tuning: " +
                                       std::to_string(slot_id));
                }
            }
            supplied[slot_id] = std::move(next);
            mapping.at("slots").push_back(
                {{"output_slot_id", slot_id}, {"source_slot_id", slot_id}, {"source_slot_index", index}});
        }
        mappings.push_back(std::move(mapping));
        // Refused at the first source past the capacity, so thousands of sources are not normalized first.
        if (supplied.size() > material_count) throw_prusa3_error("merged materials exceed native hardware capacity");
    }

    json& container = first_config_container(project);
    json& hw_config = container.at("preset").at("hw_config");
    const std::vector<std::string> physical = list_prusa3_physical_slots(hw_config);
    json merged_slots = json::array();
    std::map<std::uint64_t, std::uint64_t> output_index;
    // std::map iterates in ascending slot id, so output index n is the slot id's rank. Example:
    // supplied ids 2, 5 and 9 become output slots 0, 1 and 2.
    for (const auto& [slot_id, slot] : supplied) {
        const std::uint64_t n = output_index.size();
        output_index[slot_id] = n;
        merged_slots.push_back(slot.record);
        json& tools = hw_config.at("tools");
        // physical.at throws if the hardware has fewer physical slots than merged materials.
        const std::string& physical_id = physical.at(n);
        // The slot moves to physical slot n, whose tool features must equal those of the tool the
        // slot was read from.
        if (prusa3_slot_tool(tools, physical_id).at("features") != slot.values.at("tool_features")) {
            throw_prusa3_error("merged material remapping changes physical nozzle features");
        }
        container.at("preset").at("materials").at(n) = slot.values.at("preset");
        json& filament = container.at("configuration").at("filament_settings");
        // Each native filament field must exist in the base, and entry n of its array is
        // overwritten.
        for (const auto& [key, value] : slot.values.at("values").items()) filament.at(key).at(n) = value;
        container.at("configuration").at("project_settings").at("extruder_colour").at(n) = slot.record.at("preview_color");
        json* entry = find_prusa3_tool_entry(tools, physical_id);
        // A null instance value erases the member; a slot without its own tool entry gets neither
        // member written.
        for (const char* member : instance_members) {
            const json& value = slot.values.at(member);
            if (!entry) continue;
            if (value.is_null()) {
                entry->erase(member);
            } else {
                (*entry)[member] = value;
            }
        }
    }
    // output_slot_id equals source_slot_id, so each lookup finds its slot in output_index.
    for (json& mapping : mappings) {
        for (json& entry : mapping.at("slots")) {
            entry["output_slot_index"] = output_index.at(entry.at("output_slot_id").get<std::uint64_t>());
        }
    }
    // Runs after the output indexes are set, since the transitions are keyed by them; base slots
    // past the merged count keep their values.
    merge_wiping_volumes(project, sources, mappings, material_count, supplied.size());
    return {{"merged_slots", std::move(merged_slots)}, {"source_slot_mappings", std::move(mappings)}};
}

}  // namespace zorvik
