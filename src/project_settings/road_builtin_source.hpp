#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/json_parse.hpp"
#include "project_settings/road_builtin_materials.hpp"

namespace zorvik {

// The built-in road: a base project from the target slicer's own profiles, handed to the
// composition core. In resolve-only mode the material resolution comes back instead.
json compose_builtin_native_source(const json& request, const json& canonical, const json& target,
                                   const std::filesystem::path& native_sources_root, bool resolve_only);

// What the hand-over to the core needs of the earlier steps.
struct BuiltinBaseProject {
    const json& request;
    const json& canonical;
    const json& target;
    const json& source;
    const std::string& process_profile_name;
    const json& machine_profile;
    bool compatibility_used;
    const json* compatibility_source;    // the recorded `source` of the compatibility file
    const json* compatibility_settings;  // its settings after source-material composition
};

json hand_over_builtin_project(const BuiltinBaseProject& base, json config, BuiltinMaterialSelection selection);

}  // namespace zorvik
