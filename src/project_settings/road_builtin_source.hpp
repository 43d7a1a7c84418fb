#pragma once

#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/json_parse.hpp"
#include "project_settings/road_builtin_materials.hpp"
#include "targets/targets.hpp"

namespace zorvik {

// The built-in road: a base project from the target slicer's own profiles, handed to the
// composition core. In resolve-only mode the material resolution comes back instead.
// `core_request`, when given, is the core request already worked out for the request without its
// palette (moved from at the hand-over).
json compose_builtin_native_source(const json& request, const json& canonical, const json& target,
                                   const std::filesystem::path& native_sources_root, bool resolve_only,
                                   json* core_request = nullptr);

// What the hand-over to the core needs of the earlier steps.
struct BuiltinBaseProject {
    const json& request;
    const json& canonical;
    const json& target;
    const json& source;
    const std::string& process_profile_name;
    const ProfileLayers& machine_layers;
    bool compatibility_used;
    const json* compatibility_source;    // the recorded `source` of the compatibility file
    const json* compatibility_settings;  // its settings after source-material composition
    json* core_request;                  // the core request without the palette, or null
};

json hand_over_builtin_project(const BuiltinBaseProject& base, json config, BuiltinMaterialSelection selection);

// The request the core composes the built-in project with.
json builtin_core_request(json request);

// Sets in `into` each member of `from` that `keep(key, present)` accepts (`present`: `into` holds
// the key already), moved out of `from` when it is not const. Both objects hold their keys in
// order, so one walk places every key without a search.
template <typename From, typename Keep>
void lay_members_in_order(json& into, From& from, Keep keep) {
    json::object_t& members = into.get_ref<json::object_t&>();
    auto place = members.begin();
    for (auto& [key, value] : from.template get_ref<std::conditional_t<std::is_const_v<From>, const json::object_t&,
                                                                        json::object_t&>>()) {
        while (place != members.end() && place->first < key) ++place;
        const bool present = place != members.end() && place->first == key;
        if (!keep(key, present)) continue;
        if (present) {
            place->second = std::move(value);
        } else {
            place = members.emplace_hint(place, key, std::move(value));
        }
        ++place;
    }
}

}  // namespace zorvik
