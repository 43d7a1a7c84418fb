/*
 * Builds the package's relationship list from the target's model_relationships descriptor and the
 * finished component plan. Each part role in the descriptor that has a part in the plan yields one
 * relationship, with a numbered id, the declared source and type, and "/" plus the part's path as
 * its target. The relationships declared by emitted resources follow.
 */
#include <set>
#include <string>

#include "metadata/field_checks.hpp"
#include "metadata/package_descriptors.hpp"
#include "metadata/strict_input.hpp"

namespace zorvik {
namespace {

// The optional components whose descriptors carry an object-count gate.
constexpr const char* gated_components[] = {"plate_summary", "filament_sequence", "cut_information",
                                            "layer_config_ranges"};

// The roles a descriptor may name: the three settings parts and wipe_tower_placement always, the
// gated components only when enabled for this object count, per-layer G-code when declared, and
// every resource role.
std::set<std::string, std::less<>> known_part_roles(const json& metadata_components, std::size_t object_count,
                                                    const std::vector<ResourceRoleRecord>& resources) {
    std::set<std::string, std::less<>> roles = {"model_settings", "project_settings", "slice_info",
                                                "wipe_tower_placement"};
    for (const char* component : gated_components) {
        if (component_enabled(metadata_components, component, object_count)) roles.insert(component);
    }
    if (metadata_components.contains("custom_gcode_per_layer")) roles.insert("custom_gcode_per_layer");
    for (const ResourceRoleRecord& resource : resources) roles.insert(resource.role);
    return roles;
}

}  // namespace

json build_model_relationships(const json& metadata_components, std::size_t object_count,
                               const std::vector<ResourceRoleRecord>& resources, const ComponentPlan& plan) {
    const std::set<std::string, std::less<>> known = known_part_roles(metadata_components, object_count, resources);
    const json& declared = require_object(metadata_components, "model_relationships", "target metadata components");
    constexpr std::string_view label = "target model relationships";
    const std::string source = require_metadata_text(declared, "source", label, true);
    const std::string type = require_metadata_text(declared, "type", label, false);
    const std::string id_prefix = require_metadata_text(declared, "id_prefix", label, false);
    const json& part_roles = require_array(declared, "part_roles", label, true);

    json relationships = json::array();
    // Counts only the relationships actually added, so ids stay consecutive: with roles A, B and C
    // and no part for B, the ids end in 0 and 1.
    std::size_t counter = 0;
    for (const json& entry : part_roles) {
        if (!entry.is_string()) throw_metadata_components_error("target model relationship part_roles entries must be text");
        const std::string& role = entry.get_ref<const std::string&>();
        // A role whose component is declared but disabled for this object count is skipped before
        // the known check, so naming it is not an error.
        if (metadata_components.contains(role) && !component_enabled(metadata_components, role, object_count)) continue;
        if (known.find(role) == known.end()) {
            throw_metadata_components_error("target model relationship references an unknown metadata part role");
        }
        const auto part = plan.role_paths.find(role);
        // A known role without a part in the plan, such as a wipe tower placement the request did
        // not supply, is skipped without error.
        if (part == plan.role_paths.end()) continue;
        relationships.push_back(
            {{"id", id_prefix + std::to_string(counter)}, {"source", source}, {"target", "/" + part->second}, {"type", type}});
        ++counter;
    }
    for (const ResourceRoleRecord& resource : resources) {
        if (!resource.relationship.is_null()) relationships.push_back(resource.relationship);
    }
    return relationships;
}

}  // namespace zorvik
