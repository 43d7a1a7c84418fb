/*
 * Reports, as a compact JSON object, the package member paths the template inputs are read from:
 * source model, project settings, model settings, slice info, plate sidecar and wipe tower
 * placement. A PrusaSlicer 3 target gets fixed paths; any other target's paths come from its
 * package_dialect, and each one is required.
 */
#include "prusa3/prusa3.hpp"
#include "source_import/source_import.hpp"
#include "source_import/template_inputs.hpp"

namespace zorvik {

std::string template_import_parts(std::string_view target_json) {
    const json target = parse_json_or_throw(target_json, "Zorvik target is invalid JSON");
    // package_dialect must be an object even for a PrusaSlicer 3 target, because it is required
    // before the branch.
    const json& dialect = require_target_object(target, "package_dialect");
    if (is_prusa3_target(target)) {
        // PrusaSlicer 3 keeps project and model settings in one native member and writes no
        // slice information or plate sidecar.
        return dump_compact(json{{"source_model", "3D/3dmodel.model"},
                                 {"project_settings", "Metadata/PrusaSlicer3_project.json"},
                                 {"model_settings", "Metadata/PrusaSlicer3_project.json"},
                                 {"slice_info", ""},
                                 {"plate_sidecar", ""},
                                 {"wipe_tower_placement", "Metadata/wipe_tower_placement.json"}});
    }
    // A missing object or text member at any step fails with "Zorvik target is missing <key>".
    const json& settings_parts = require_target_object(dialect, "settings_parts");
    const json& components = require_target_object(dialect, "metadata_components");
    const json& relationships = require_target_object(components, "model_relationships");
    const json& placement = require_target_object(components, "wipe_tower_placement");
    json parts = json::object();
    parts["source_model"] = require_target_string(relationships, "source");
    parts["project_settings"] = require_target_string(settings_parts, "project_settings");
    parts["model_settings"] = require_target_string(settings_parts, "model_settings");
    parts["slice_info"] = require_target_string(settings_parts, "slice_info");
    parts["plate_sidecar"] = require_target_string(settings_parts, "plate_sidecar");
    parts["wipe_tower_placement"] = require_target_string(placement, "path");
    return dump_compact(parts);
}

}  // namespace zorvik
