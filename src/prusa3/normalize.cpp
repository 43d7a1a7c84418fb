/*
 * Brings a native project document into its one accepted form and checks it before returning it.
 * An exported single container is first wrapped as a project with one empty bed, no objects and
 * version 1. The result must hold exactly one config container at project version 1. That
 * container must describe FFF hardware with at least one material.
 */
#include "prusa3/prusa3.hpp"

#include <utility>

#include "prusa3/native_project.hpp"

namespace zorvik {
namespace {

// Appends a member whose key follows every other of the object, moved in once.
void add_last(json& object, const char* key, json value) {
    auto& members = object.get_ref<json::object_t&>();
    // The hint at the end suits keys given in ascending order, as every call here gives them.
    members.emplace_hint(members.end(), key, std::move(value));
}

json wrap_exported_container(json container) {
    json bed(json::value_t::object);
    add_last(bed, "custom_gcode", nullptr);
    add_last(bed, "position_x", 0.0);
    add_last(bed, "position_y", 0.0);
    add_last(bed, "wipe_tower", nullptr);
    json beds(json::value_t::array);
    beds.push_back(std::move(bed));
    container["beds"] = std::move(beds);
    json project(json::value_t::object);
    // The project id is the hardware config's config_id; a container without one fails with the
    // library's key error.
    add_last(project, "id", container.at("preset").at("hw_config").at("config_id"));
    add_last(project, "version", 1);
    json containers(json::value_t::array);
    containers.push_back(std::move(container));
    json wrapped(json::value_t::object);
    add_last(wrapped, "config_containers", std::move(containers));
    add_last(wrapped, "objects", json::array());
    add_last(wrapped, "project", std::move(project));
    return wrapped;
}

void check_container(const json& container) {
    const json& preset = container.at("preset");
    // Only a technology exactly equal to the text fff passes.
    if (preset.at("hw_config").at("technology") != "fff") throw_prusa3_error("only FFF hardware is supported");
    const json& materials = preset.at("materials");
    if (!materials.is_array() || materials.empty()) throw_prusa3_error("native material presets are missing");
    const json& configuration = container.at("configuration");
    for (const char* group : {"print_settings", "toolprint_settings", "printer_settings", "filament_settings",
                              "project_settings"}) {
        if (!configuration.at(group).is_object()) {
            throw_prusa3_error(std::string("native config group is invalid: ") + group);
        }
    }
    const json& filament_settings = configuration.at("filament_settings");
    // Each filament array needs one entry per material preset: two materials need temperature,
    // filament_type and filament_colour arrays of length 2.
    for (const char* key : {"temperature", "filament_type", "filament_colour"}) {
        const json& values = filament_settings.at(key);
        if (!values.is_array() || values.size() != materials.size()) {
            throw_prusa3_error("material arrays differ from native preset slot count");
        }
    }
}

}  // namespace

json normalize_prusa3_project(json document) {
    // contains is false on non-objects, so only an object holding both keys is taken as an
    // exported container.
    if (document.contains("configuration") && document.contains("preset")) {
        document = wrap_exported_container(std::move(document));
    }
    // A non-object document yields end(), so arrays and scalars reach the same refusal as a
    // missing key.
    const auto containers = document.is_object() ? document.find("config_containers") : document.end();
    if (containers == document.end() || !containers->is_array() || containers->size() != 1) {
        throw_prusa3_error("requires one native FFF config container; multi-configuration projects are not yet supported");
    }
    // The comparison is numeric, so 1 and 1.0 both pass while the text "1" does not.
    if (document.at("project").at("version") != 1) throw_prusa3_error("unsupported native project JSON version");
    check_container(containers->front());
    return document;
}

}  // namespace zorvik
