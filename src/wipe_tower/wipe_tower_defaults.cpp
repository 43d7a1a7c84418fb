/*
 * Copies a target's native wipe-tower defaults into a project without overwriting its keys. A
 * missing or non-object target or package_dialect, or an absent placement or native_defaults,
 * leaves the project unchanged. A placement or native_defaults that is not an object stops with a
 * project-settings error.
 */
#include "wipe_tower/wipe_tower.hpp"

#include "common/input_readers.hpp"

namespace zorvik {

void fill_wipe_tower_native_defaults(json& project, const json& target) {
    if (!target.is_object()) return;
    const auto dialect = target.find("package_dialect");
    if (dialect == target.end() || !dialect->is_object()) return;
    const auto placement = dialect->find("wipe_tower_placement");
    if (placement == dialect->end()) return;
    if (!placement->is_object()) throw_project_settings_error("wipe tower placement_geometry must be an object");
    const auto defaults = placement->find("native_defaults");
    if (defaults == placement->end()) return;
    if (!defaults->is_object()) throw_project_settings_error("wipe tower placement native_defaults must be an object");
    for (const auto& [key, value] : defaults->items()) {
        // Each member is checked inside the loop, so a null, array or object default aborts after
        // the scalars before it have already been copied.
        if (!value.is_string() && !value.is_boolean() && !value.is_number()) {
            throw_project_settings_error("wipe tower placement native defaults must be scalar values");
        }
        // A project that is neither an object nor null fails here with the library's type error.
        if (!project.contains(key)) project[key] = value;
    }
}

}  // namespace zorvik
