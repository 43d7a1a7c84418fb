/*
 * Collects the process settings that must become per-object overrides when a source project's
 * object is merged into an output project. Each print and per-tool key of the source's first
 * configuration is compared with the output's value. It is skipped when equal, with extruder
 * numbers compared after mapping through output_extruder_number. A remaining difference must be a
 * field of the target's process contract that lists "Object" in overrides_in. Per-tool values
 * collapse to one value only when every tool agrees.
 */
#include "prusa3/process_differences.hpp"

#include <algorithm>
#include <string>

#include "common/message_excerpt.hpp"
#include "prusa3/extruder_remap.hpp"
#include "prusa3/native_project.hpp"

namespace zorvik {
namespace {

bool overridable_per_object(const json& spec) {
    // overrides_in must be an array, or get_ref fails with the library's type error.
    for (const json& level : spec.at("overrides_in").get_ref<const json::array_t&>()) {
        if (level == "Object") return true;
    }
    return false;
}

// Per-tool values become one object value only when every tool holds the same one.
const json& single_tool_value(const json& values, const std::string& key) {
    // [0.2, 0.2] gives 0.2; [0.2, 0.3], an empty array or a non-array value fail.
    const bool uniform = values.is_array() && !values.empty() &&
                         std::all_of(values.begin(), values.end(), [&](const json& v) { return v == values.front(); });
    if (!uniform) throw_prusa3_error("different per-tool process values cannot become one object override: " + quote_excerpt(key));
    return values.front();
}

}  // namespace

json merge_prusa3_process_differences(const json& source, const json& output, const json& target,
                                      const json& object_entry, std::size_t material_count) {
    json differences = json::object();
    const json& fields = target.at("process_settings_contract").at("fields");
    const json& source_configuration = first_config_container(source).at("configuration");
    const json& output_configuration = first_config_container(output).at("configuration");
    // print_settings is read first, so a per-tool value under the same key overwrites the print
    // value in the result.
    for (const char* group : {"print_settings", "toolprint_settings"}) {
        const json& output_group = output_configuration.at(group);
        for (const auto& [key, value] : source_configuration.at(group).items()) {
            // wipe_tower_width is never turned into an object override, whatever its values.
            if (key == "wipe_tower_width") continue;
            const auto same = output_group.find(key);
            if (same != output_group.end()) {
                // Only scalar extruder keys are mapped; an array under an extruder key is compared
                // raw.
                const bool extruder = names_extruder(key) && !value.is_array();
                if (extruder ? *same == output_extruder_number(value, object_entry, material_count) : *same == value) {
                    continue;
                }
            }
            const auto spec = fields.find(key);
            if (spec == fields.end()) {
                throw_prusa3_error("merged process difference cannot be represented per object: " + quote_excerpt(key));
            }
            if (!overridable_per_object(*spec)) throw_prusa3_error("merged process difference is project-wide: " + quote_excerpt(key));
            // The stored value keeps the source's own numbering, even for an extruder key compared
            // after mapping.
            differences[key] = std::string(group) == "toolprint_settings" ? single_tool_value(value, key) : value;
        }
    }
    return differences;
}

}  // namespace zorvik
