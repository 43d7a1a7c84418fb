/*
 * Resolves which build plate a custom 3MF template uses and returns the chosen binding as compact
 * JSON {build_plate_uid, project_value, plate_value, sidecar_value}. Prusa3 targets derive a sheet
 * uid from the project's sheet type. Other targets match candidate values, taken from the model
 * plate, then the sidecar, then the project, against the target's build_plate_bindings. When no
 * candidate is usable, they fall back to the default binding.
 */
#include <array>

#include "common/message_excerpt.hpp"
#include "prusa3/prusa3.hpp"
#include "source_import/source_import.hpp"
#include "source_import/template_inputs.hpp"

namespace zorvik {
namespace {

// The plate the slicer writes when none was chosen; it names no plate of its own.
constexpr std::string_view unset_bed_value = "Default";

// Absent, empty or "Default" values are skipped, so the next source gets its turn.
bool is_usable_candidate(const OptionalText& value) {
    return value && !value->empty() && *value != unset_bed_value;
}

// Copies only these four members, and a binding missing any of them throws.
std::string build_plate_binding_json(const json& binding) {
    json resolution = json::object();
    for (const char* key : {"build_plate_uid", "project_value", "plate_value", "sidecar_value"}) {
        resolution[key] = require_target_string(binding, key);
    }
    return dump_compact(resolution);
}

// Example: sheet "Satin" gives uid "prusa-sheet:Satin", with "Satin" in all three value fields. An
// empty default uid accepts any sheet.
std::string resolve_prusa3_sheet(std::string_view default_build_plate_uid, OptionalText project_bed_value) {
    if (!project_bed_value || project_bed_value->empty()) {
        throw_template_import_error("Prusa sheet resolution requires the native project's sheet type");
    }
    const std::string sheet(*project_bed_value);
    const std::string uid = "prusa-sheet:" + sheet;
    if (!default_build_plate_uid.empty() && default_build_plate_uid != uid) {
        throw_template_import_error("Prusa template sheet differs from the selected native sheet");
    }
    return dump_compact(
        json{{"build_plate_uid", uid}, {"project_value", sheet}, {"plate_value", sheet}, {"sidecar_value", sheet}});
}

// With no requested uid, the first binding whose project_value is "Textured PEI Plate" wins;
// otherwise bindings are matched by uid. No match throws.
std::string default_build_plate(const json& bindings, std::string_view default_build_plate_uid) {
    for (const json& binding : bindings) {
        const bool chosen = default_build_plate_uid.empty()
                                ? require_target_string(binding, "project_value") == "Textured PEI Plate"
                                : require_target_string(binding, "build_plate_uid") == default_build_plate_uid;
        if (chosen) return build_plate_binding_json(binding);
    }
    throw_template_import_error("Zorvik target is missing its default build plate");
}

}  // namespace

std::string resolve_template_build_plate(std::string_view target_json, std::string_view default_build_plate_uid,
                                         OptionalText model_plate_value, OptionalText sidecar_bed_value,
                                         OptionalText project_bed_value) {
    const json target = parse_json_or_throw(target_json, "Zorvik target is invalid JSON");
    if (is_prusa3_target(target)) return resolve_prusa3_sheet(default_build_plate_uid, project_bed_value);

    // at() throws the library's error when the target has no build_plate_bindings.
    const json& bindings = target.at("build_plate_bindings");
    const std::array<std::pair<OptionalText, const char*>, 3> candidates{{
        {model_plate_value, "plate_value"},
        {sidecar_bed_value, "sidecar_value"},
        {project_bed_value, "project_value"},
    }};
    for (const auto& [value, member] : candidates) {
        if (!is_usable_candidate(value)) continue;
        // The first value the template names decides alone: a later one never overrides it.
        for (const json& binding : bindings) {
            if (require_target_string(binding, member) == *value) return build_plate_binding_json(binding);
        }
        // A usable value that matches no binding fails here, rather than falling through to later
        // candidates or the default.
        throw_template_import_error("Custom 3MF template has unsupported build plate '" + quote_excerpt(*value) + "'");
    }
    return default_build_plate(bindings, default_build_plate_uid);
}

}  // namespace zorvik
