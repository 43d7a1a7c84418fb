/*
 * Maps the tools of a native hardware configuration to physical material slot ids and back to tool
 * entries. Also reads a project's material slot records from its presets and the flat view's
 * colours.
 */
#include "prusa3/material_slots.hpp"

#include <cstdint>
#include <utility>

#include "common/slot_cap.hpp"
#include "prusa3/flatten.hpp"
#include "prusa3/native_project.hpp"
#include "prusa3/prusa3.hpp"

namespace zorvik {

std::vector<std::string> list_prusa3_physical_slots(const json& hw_config) {
    std::vector<std::string> slots;
    for (std::uint64_t index = 0; index < read_prusa3_tool_count(hw_config); ++index) {
        const std::string tool_id = std::to_string(index);
        const json& tool = hw_config.at("tools").at(tool_id);
        // A tool that is not an object, or has no feeder, counts as one slot. Example: tool_count
        // 2 with tool "1" holding a feeder of slot_count 3 gives "0", "1.0", "1.1", "1.2"; a
        // feeder of slot_count 0 gives none.
        if (!tool.is_object() || !tool.contains("feeder")) {
            slots.push_back(tool_id);
            continue;
        }
        const std::uint64_t slot_count = read_unsigned_count(tool.at("feeder").at("slot_count"));
        if (slot_count > max_slot_count) throw_prusa3_error("feeder.slot_count must not exceed 256");
        for (std::uint64_t slot = 0; slot < slot_count; ++slot) slots.push_back(tool_id + "." + std::to_string(slot));
    }
    return slots;
}

const json* find_prusa3_tool_entry(const json& tools, const std::string& slot_id) {
    // A feeder slot is looked up under its full dotted id, such as "1.0", as a key of tools.
    if (slot_id.find('.') == std::string::npos) return &tools.at(slot_id);
    const auto entry = tools.find(slot_id);
    return entry == tools.end() ? nullptr : &*entry;
}

json* find_prusa3_tool_entry(json& tools, const std::string& slot_id) {
    // Reuses the const lookup; the returned pointer refers into the non-const tools passed in.
    return const_cast<json*>(find_prusa3_tool_entry(std::as_const(tools), slot_id));
}

const json& prusa3_slot_tool(const json& tools, const std::string& slot_id) {
    // Without a point, find gives npos and substr keeps the whole id.
    return tools.at(slot_id.substr(0, slot_id.find('.')));
}

json read_prusa3_material_slots(const json& project) {
    const json flat = flatten_prusa3_project(project);
    const json& colours = flat.at("filament_colour");
    const json& materials = first_config_container(project).at("preset").at("materials");
    json slots = json::array();
    for (std::size_t index = 0; index < materials.size(); ++index) {
        const json& material = materials.at(index);
        // slot_id is the material's index, and colours must hold at least as many entries as
        // materials or at throws.
        slots.push_back({{"material_id", material.at("id")},
                         {"preview_color", colours.at(index)},
                         {"slot_id", static_cast<std::uint64_t>(index)},
                         {"slot_name", material.at("name")}});
    }
    return slots;
}

}  // namespace zorvik
