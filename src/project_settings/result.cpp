/*
 * Assembles the result object a composition returns and turns it into text.
 * build_effective_settings copies a fixed list of project keys beside the request's four
 * identifiers, expanding compact matrices. build_composition_result adds build-item properties and
 * metadata defaults drawn from the package dialect and plate binding.
 * write_composition_result_text then writes the result, embedding a project document as the text
 * of project_settings_json. It makes sure a project the writer refuses is reported ahead of any
 * other member's failure.
 */
#include "project_settings/result.hpp"

#include <array>
#include <string>
#include <utility>

#include "common/input_readers.hpp"
#include "common/json_text_writer.hpp"
#include "slots/slots.hpp"

namespace zorvik {
namespace {

// Project keys the host reads without parsing the project, in the order they are copied.
constexpr std::array<std::string_view, 39> effective_setting_keys = {
    "version",
    "printer_settings_id",
    "printer_model",
    "printer_variant",
    "nozzle_diameter",
    "printable_area",
    "printable_height",
    "print_settings_id",
    "curr_bed_type",
    "layer_height",
    "initial_layer_print_height",
    "initial_layer_height",
    "sparse_infill_density",
    "sparse_infill_pattern",
    "brim_type",
    "brim_width",
    "enable_prime_tower",
    "prime_tower_width",
    "prime_tower_brim_width",
    "prime_tower_rib_wall",
    "prime_tower_rib_width",
    "prime_tower_extra_rib_length",
    "prime_tower_fillet_wall",
    "prime_tower_infill_gap",
    "wipe_tower_wall_type",
    "wipe_tower_rib_width",
    "wipe_tower_extra_rib_length",
    "wipe_tower_fillet_wall",
    "wipe_tower_cone_angle",
    "wipe_tower_rotation_angle",
    "wipe_tower_x",
    "wipe_tower_y",
    "bed_exclude_area",
    "extruder_printable_area",
    "filament_prime_volume",
    "prime_volume",
    "flush_volumes_vector",
    "filament_change_length",
    "filament_diameter",
};

// Starts from the binding's plate and sidecar values with identify_id "1" and plate_summary false,
// which a dialect without a metadata_components object keeps. plate_summary becomes true whenever
// its member exists, whatever its value. properties is replaced only when build_item_properties is
// present.
json metadata_defaults(const json& dialect, const json& binding, json& properties) {
    json defaults = {{"plate_value", require_text(binding, "plate_value", "build plate")},
                     {"sidecar_bed_value", require_text(binding, "sidecar_value", "build plate")},
                     {"identify_id", "1"},
                     {"plate_summary", false}};
    if (!dialect.is_object()) return defaults;
    const auto found = dialect.find("metadata_components");
    if (found == dialect.end() || !found->is_object()) return defaults;
    const json& components = *found;
    defaults["identify_id"] = components.value("identify_id", std::string("1"));
    defaults["plate_summary"] = components.contains("plate_summary");
    // slice_uuid defaults to false, so the seed prefix is required only when slice_uuid is true.
    if (components.value("slice_uuid", false)) {
        defaults["slice_uuid_seed_prefix"] = require_text(components, "slice_uuid_seed_prefix", "metadata components");
    }
    const auto build_items = components.find("build_item_properties");
    if (build_items != components.end()) {
        if (!build_items->is_object()) {
            throw_project_settings_error(
                "package dialect metadata_components.build_item_properties must be an object");
        }
        properties = *build_items;
    }
    return defaults;
}

// Room the result text starts with beside its compact matrices: a one-slot result fits; a larger
// one grows as it is written.
constexpr std::size_t first_result_size = std::size_t{64} << 10;

// The project as the contents of the `project_settings_json` text.
void write_project_member(const json& project, CompactTextWriter& writer) {
    writer.begin_string();
    write_project_text(project, writer);
    writer.end_string();
}

// A member written before the project holds a text the library refuses: the project's own
// refusal, when it has one, is reported first, whichever members precede it in the result.
[[noreturn]] void refuse_project_first(const json& project) {
    CompactTextWriter writer(0);
    write_project_text(project, writer);
    // With no project error, this rethrows the type_error the caller is handling, so it must only
    // be called inside a catch block.
    throw;
}

}  // namespace

json build_effective_settings(const json& project, std::string_view material_mode, std::string_view machine_uid,
                              std::string_view nozzle_uid, std::string_view build_plate_uid) {
    json effective = {{"material_mode", material_mode},
                      {"machine_uid", machine_uid},
                      {"nozzle_uid", nozzle_uid},
                      {"build_plate_uid", build_plate_uid}};
    // A non-object project yields only the four request identifiers; a key missing from the
    // project is left out rather than set to null.
    if (!project.is_object()) return effective;
    for (std::string_view key : effective_setting_keys) {
        const auto found = project.find(key);
        // The effective settings are handed out as they are: a compact value goes as its array.
        if (found != project.end()) {
            effective[std::string(key)] = is_compact_matrix(*found) ? expand_compact_matrix(*found) : *found;
        }
    }
    return effective;
}

json build_composition_result(json project, const json& dialect, const json& binding, json wipe_tower_dialect,
                              json effective_settings) {
    json properties = json::object();
    json defaults = metadata_defaults(dialect, binding, properties);
    return json{{"project_settings_json", std::move(project)},
                {"wipe_tower_dialect", std::move(wipe_tower_dialect)},
                {"build_item_properties", std::move(properties)},
                {"metadata_defaults", std::move(defaults)},
                {"effective_settings", std::move(effective_settings)}};
}

std::string write_composition_result_text(const json& result) {
    const auto project = result.is_object() ? result.find("project_settings_json") : result.end();
    // A result without a project member, or whose project is already text, is dumped as it stands;
    // only a project document takes the streaming path.
    if (project == result.end() || project->is_string()) return dump_compact(result);
    // Starts with 65536 bytes plus the room the project's compact matrices need, so the buffer
    // grows only for larger results.
    CompactTextWriter writer(first_result_size + compact_matrices_room(*project));
    writer.verbatim("{");
    bool project_written = false;
    for (auto member = result.begin(); member != result.end(); ++member) {
        if (member != result.begin()) writer.verbatim(",");
        writer.key(member.key());
        if (member == project) {
            write_project_member(*member, writer);
            project_written = true;
            continue;
        }
        // Members go in the result's own iteration order. A type_error from a member written
        // before the project gives way to the project's own error when it has one; one after the
        // project is rethrown as is.
        try {
            writer.value(*member);
        } catch (const json::type_error&) {
            if (!project_written) refuse_project_first(*project);
            throw;
        }
    }
    writer.verbatim("}");
    return writer.take();
}

}  // namespace zorvik
