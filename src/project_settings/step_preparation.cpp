/*
 * In target_native_preset mode, prepares the source project before material and colour steps. A
 * project that already has filament_settings_id only gets its registry difference list widened.
 * One without it must be a registry machine template, which gains synthesized filament identity,
 * one settings id per filament type, project naming, a version and the machine's native defaults.
 * apply_request_colours then writes the request's colour arrays over the first slots and records
 * each key it applied.
 */
#include "project_settings/step_preparation.hpp"

#include <string>

#include "common/input_readers.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

// A project whose type is "machine", or a request whose source_profile.registry is true, marks a
// registry template; when both are absent the answer is false.
bool is_registry_template(const json& project, const json& request) {
    if (project.value("type", std::string()) == "machine") return true;
    return request.value("source_profile", json::object()).value("registry", false);
}

void add_native_project_defaults(json& project, const json& machine_binding) {
    // A missing member gives an empty object and adds nothing. A member that is present but not an
    // object is returned as is and refused on the next line.
    const json defaults = machine_binding.value("native_project_defaults", json::object());
    if (!defaults.is_object()) throw_project_settings_error("native project defaults must be a source-bound object");
    for (const auto& [key, value] : defaults.items()) {
        if (!value.is_string()) throw_project_settings_error("native project default must be a string: " + key);
        // Values already in the project win over the machine's defaults.
        if (!project.contains(key)) project[key] = value;
    }
}

// A registry project's one-entry difference list widened to a head entry, one entry per slot
// and a trailing entry.
void rebuild_difference_list_per_slot(bool registry, json& project) {
    if (!registry || !project.is_object()) return;
    const auto list = project.find("different_settings_to_system");
    // Only a list with exactly one entry is widened, so calling this again after widening changes
    // nothing.
    if (list == project.end() || !list->is_array() || list->size() != 1) return;
    const std::size_t slots = project.at("filament_settings_id").size();
    // Pushes slots + 1 empty texts. With three slots the list grows from 1 entry to 5: the
    // original head entry, three slot entries and a trailing entry.
    for (std::size_t entry = 0; entry <= slots; ++entry) list->push_back("");
}

}  // namespace

void apply_registry_machine_template(json& project, const json& machine_binding, std::string_view material_mode,
                                     const json& request) {
    if (material_mode != "target_native_preset") return;
    const bool registry = is_registry_template(project, request);
    // A project that already has filament identity is not rebuilt; only its difference list is
    // widened, and only when it is a registry template.
    if (project.is_object() && project.contains("filament_settings_id")) {
        rebuild_difference_list_per_slot(registry, project);
        return;
    }
    if (!registry) {
        throw_project_settings_error("native source without filament_settings_id must be a registry machine template");
    }
    // The project is moved into synthesize_filament_identity and replaced by its result.
    project = synthesize_filament_identity(std::move(project), request);
    // The slot count comes from the filament_type array; for example, four types give four
    // settings ids below.
    const std::size_t slots = get_string_array_field(project, "filament_type", "project").size();
    if (slots == 0) throw_project_settings_error("registry machine template has no filament slots");
    const json& profile = require_member(project, "default_filament_profile", "project");
    if (!profile.is_array() || profile.empty() || !profile.front().is_string()) {
        throw_project_settings_error("registry machine template has no default material identity");
    }
    project["filament_settings_id"] = json::array();
    json& ids = project["filament_settings_id"];
    // Every slot starts from the first default_filament_profile entry.
    for (std::size_t slot = 0; slot < slots; ++slot) ids.push_back(profile.front());
    // These template-only keys are removed so the result reads as a project rather than a machine
    // preset.
    for (const char* key : {"type", "instantiation", "inherits", "setting_id"}) project.erase(key);
    project["name"] = "project_settings";
    project["from"] = "project";
    // A version already in the project is kept; source_version is used only when the project has
    // none.
    if (!project.contains("version") && machine_binding.contains("source_version")) {
        project["version"] = require_text(machine_binding, "source_version", "machine binding");
    }
    add_native_project_defaults(project, machine_binding);
    // registry is always true here, so a one-entry list is widened to match the new slots.
    rebuild_difference_list_per_slot(registry, project);
}

void apply_request_colours(json& project, const json& request, std::uint64_t slot_count,
                           AppliedKeyList& applied_keys) {
    // The two keys are handled independently, and each one is recorded in applied_keys only after
    // it has been written.
    for (const std::string key : {"filament_colour", "filament_multi_colour"}) {
        const auto member = request.find(key);
        if (member == request.end()) continue;
        const std::vector<std::string> values = read_string_array(*member, "request." + key, false);
        if (values.empty()) throw_project_settings_error("request." + key + " must contain at least one slot");
        if (values.size() > slot_count) {
            throw_project_settings_error("request." + key + " has more slots than filament_settings_id");
        }
        // When the project lacks the key, filament_colour must cover every slot, while
        // filament_multi_colour may be partial and is padded with empty texts.
        if (!project.contains(key)) {
            if (key == "filament_colour" && values.size() != slot_count) {
                throw_project_settings_error("project.filament_colour is missing; provide all material slots");
            }
            project[key] = json::array();
            for (std::uint64_t slot = 0; slot < slot_count; ++slot) project[key].push_back("");
        }
        json& slots = project.at(key);
        if (!slots.is_array() || slots.size() != slot_count) {
            throw_project_settings_error("project." + key + " slots must match filament_settings_id");
        }
        // Only the first values.size() slots are overwritten. For example, with three slots and
        // request ["c1"], slots 1 and 2 keep their project values.
        for (std::size_t slot = 0; slot < values.size(); ++slot) slots[slot] = values[slot];
        applied_keys.push_back(key);
    }
}

}  // namespace zorvik
