/*
 * Shared readers that turn bad source input into a SourceMaterialSlotsError whose message names
 * the offending input or its dotted JSON path. read_settings_parts walks
 * target.package_dialect.settings_parts with these readers.
 */
#include "source_import/source_inputs.hpp"

#include "common/value_readers.hpp"
#include "source_import/source_material_slots_error.hpp"

namespace zorvik {

// Only json::exception is converted; any other exception passes through unchanged. The catch ends
// in a noreturn throw, so no return follows it.
json parse_json_text_labelled(std::string_view text, std::string_view label) {
    try {
        return parse_json(text);
    } catch (const json::exception& error) {
        throw_source_material_slots_error(std::string(label) + " is invalid JSON: " + error.what());
    }
}

json parse_project_settings_config(std::string_view text) {
    json project = parse_json_text_labelled(text, "Metadata/project_settings.config");
    // Valid JSON that is an array or scalar is rejected with its own message, distinct from a
    // parse error.
    if (!project.is_object()) throw_source_material_slots_error("Metadata/project_settings.config must be a JSON object");
    return project;
}

const json& require_object_member(const json& object, std::string_view name, std::string_view path) {
    if (const json* member = find_member_of_kind(object, name, MemberKind::object)) return *member;
    throw_source_material_slots_error(std::string(path) + "." + std::string(name) + " must be an object");
}

std::string require_nonempty_text_member(const json& object, std::string_view name, std::string_view path) {
    if (const json* member = find_member_of_kind(object, name, MemberKind::nonempty_text)) {
        return member->get<std::string>();
    }
    throw_source_material_slots_error(std::string(path) + "." + std::string(name) + " must be non-empty text");
}

// Both paths are required, and model_settings is checked first, so its failure is the one reported
// when both are missing.
json read_settings_parts(const json& target) {
    const json& dialect = require_object_member(target, "package_dialect", "target");
    const json& parts = require_object_member(dialect, "settings_parts", "target.package_dialect");
    const std::string path = "target.package_dialect.settings_parts";
    std::string model_settings = require_nonempty_text_member(parts, "model_settings", path);
    std::string project_settings = require_nonempty_text_member(parts, "project_settings", path);
    return json{{"model_settings", std::move(model_settings)}, {"project_settings", std::move(project_settings)}};
}

}  // namespace zorvik
