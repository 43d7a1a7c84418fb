/*
 * Assembles the final project template from a base project, an optional registry machine document
 * and options. With registry JSON, kind "none" takes the registry as the whole result, and any
 * other kind goes through merge_registry_into_template. Without registry JSON, an empty base is
 * replaced by a built-in minimal template, but only for kind "minimal". Every path then wraps
 * filament-spillage lines before the compact output is produced.
 */
#include <utility>

#include "templates/registry_merge.hpp"
#include "templates/templates.hpp"

namespace zorvik {
namespace {

json minimal_project_template() {
    // Builds an eight-element array of one repeated text, the same count read_slot_count uses by
    // default.
    const auto eight = [](const char* text) { return json::array({text, text, text, text, text, text, text, text}); };
    return json{
        {"bottom_shell_layers", "1"},
        {"bottom_surface_pattern", "monotonicline"},
        {"elefant_foot_compensation", "0"},
        {"filament_settings_id", eight("Generic PLA")},
        {"filament_type", eight("PLA")},
        {"initial_layer_height", "0.08"},
        {"layer_height", "0.08"},
        {"nozzle_temperature", eight("220")},
        {"nozzle_temperature_initial_layer", eight("220")},
        {"sparse_infill_density", "100%"},
        {"sparse_infill_pattern", "zig-zag"},
        {"top_shell_layers", "0"},
        {"wall_loops", "1"},
    };
}

// Strings, numbers and booleans are never empty, unlike json::empty() which calls null empty too.
bool empty_document(const json& value) { return value.is_null() || (value.is_structured() && value.empty()); }

// An absent kind reads as "printer".
std::string template_kind(const json& options) { return options.value("project_template_kind", std::string("printer")); }

}  // namespace

std::string assemble_project_template(std::string_view base_project_json,
                                      std::optional<std::string_view> registry_machine_json,
                                      std::string_view options_json) {
    json result = parse_json(base_project_json);
    const json options = parse_json(options_json);
    if (registry_machine_json) {
        json registry = parse_json(*registry_machine_json);
        const std::string kind = template_kind(options);
        if (kind == "none") {
            result = std::move(registry);
        } else {
            result = merge_registry_into_template(std::move(result), registry, options, kind);
        }
    } else if (empty_document(result) && template_kind(options) == "minimal") {
        result = minimal_project_template();
    }
    wrap_filament_flush_blocks(result);
    return dump_compact(result);
}

}  // namespace zorvik
