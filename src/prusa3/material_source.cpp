#include "prusa3/material_source.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/value_readers.hpp"
#include "prusa3/catalog.hpp"
#include "prusa3/palette_slots.hpp"
#include "prusa3/prusa3.hpp"

namespace zorvik {
namespace {

bool holds_named_presets(const json& materials, const json& request) {
    const auto names = request.find("native_filament_profile_names");
    if (names == request.end()) return true;
    if (!names->is_array() || names->empty() || (names->size() != 1 && names->size() != materials.size())) return false;
    for (std::size_t slot = 0; slot < materials.size(); ++slot) {
        if (value_or_null(materials.at(slot), "name") != names->at(names->size() == 1 ? 0 : slot)) return false;
    }
    return true;
}

// Whether each palette entry is an object whose named preset (native_filament_profile_name) and
// material type the native slot it reads (`source_of` its index, none when it names a bad slot)
// holds.
template <typename SourceOf>
bool holds_palette(const json& materials, const json& filament, const json& palette, const json& target,
                   SourceOf source_of) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const json& entry = palette.at(i);
        if (!entry.is_object()) return false;
        const std::optional<std::uint64_t> slot = source_of(i);
        if (!slot || *slot >= materials.size()) return false;
        if (const auto name = entry.find("native_filament_profile_name");
            name != entry.end() && value_or_null(materials.at(*slot), "name") != *name) {
            return false;
        }
        const auto type = entry.find("material_type");
        if (type == entry.end() || type->is_null()) continue;
        if (!type->is_string() || !prusa3_slot_serves_type(*type, materials, filament, *slot, target)) return false;
    }
    return true;
}

// Whether the palette fits the native slots it reads: those of the request's slot map (its own
// where the map leaves a slot), or with `by_material`, the slots whose presets serve its materials.
bool holds_palette(const json& materials, const json& filament, const json& request, const json& target,
                   bool by_material) {
    // Read in place: this runs once or twice per candidate configuration of the machine.
    static const json none = json::array();
    const json& palette = member_or(request, "source_materials", none);
    const json& slot_map = member_or(request, "filament_source_slots", none);
    if (!palette.is_array() || !slot_map.is_array()) return false;
    if (by_material) {
        if (palette.size() > materials.size()) return false;
        const std::vector<std::uint64_t> plan =
            plan_prusa3_palette_slots(palette, palette.size(), materials, filament, target);
        return holds_palette(materials, filament, palette, target,
                             [&](std::size_t i) { return std::optional<std::uint64_t>(plan[i]); });
    }
    return holds_palette(materials, filament, palette, target, [&](std::size_t i) -> std::optional<std::uint64_t> {
        if (i >= slot_map.size() || slot_map.at(i).is_null()) return i;
        return read_nonnegative_integer(slot_map.at(i));
    });
}

const json& select_material_source(Prusa3CatalogReading& reading, const json& request, const json& target) {
    const json& catalog = read_prusa3_catalog(reading);
    const json& first = select_prusa3_catalog_source(reading, request);
    if (!request.contains("native_filament_profile_names") && !request.contains("source_materials")) return first;
    // A configuration that loads the palette in its own slots (or those the slot map names) comes
    // first; without a map, then one whose slots serve the palette's materials in another order.
    const auto slot_map = request.find("filament_source_slots");
    const bool mapped = slot_map != request.end() && !(slot_map->is_array() && slot_map->empty());
    for (const bool by_material : {false, true}) {
        if (by_material && mapped) break;
        for (const json& stored : catalog.at("sources")) {
            if (!prusa3_source_has_hardware(reading, stored, request)) continue;
            const json& source = prusa3_catalog_source(reading, stored);
            const json& container = resolve_prusa3_source_config(reading, source);
            const json& preset = container.at("preset");
            if (holds_named_presets(preset.at("materials"), request) &&
                holds_palette(preset.at("materials"), container.at("configuration").at("filament_settings"), request,
                              target, by_material)) {
                return source;
            }
        }
    }
    return first;
}

}  // namespace

const json& select_prusa3_material_source(Prusa3CatalogReading& reading, const json& request, const json& target) {
    // The options and the material check of one request select alike; the second reads the first's answer.
    if (reading.selected_source != nullptr && reading.selecting_request == &request &&
        reading.selecting_target == &target) {
        return *reading.selected_source;
    }
    const json& source = select_material_source(reading, request, target);
    reading.selecting_request = &request;
    reading.selecting_target = &target;
    reading.selected_source = &source;
    return source;
}

namespace {

// Whether every default preset name of the source is listed already (a name that is not a text
// is read where it is listed).
bool lists_no_new_name(const json& source, const std::unordered_set<std::string>& listed) {
    const auto names = source.find("default_filament_profile_names");
    if (names == source.end() || !names->is_array()) return false;
    return std::all_of(names->begin(), names->end(), [&](const json& name) {
        return name.is_string() && listed.contains(name.get_ref<const std::string&>());
    });
}

}  // namespace

json list_prusa3_filament_profiles(Prusa3CatalogReading& reading, const json& request) {
    const json& catalog = read_prusa3_catalog(reading);
    json profiles = json::array();
    std::unordered_set<std::string> listed;
    for (const json& stored : catalog.at("sources")) {
        if (!prusa3_source_has_hardware(reading, stored, request)) continue;
        const json& source = prusa3_catalog_source(reading, stored);
        // A source that adds no name is only checked to resolve to what is read of it below; built,
        // it would be read for nothing.
        static constexpr std::array<std::string_view, 2> read_paths = {"/preset/materials",
                                                                        "/configuration/filament_settings"};
        if (lists_no_new_name(source, listed) && prusa3_source_config_resolves(reading, source, read_paths)) continue;
        const json& container = resolve_prusa3_source_config(reading, source);
        const json& materials = container.at("preset").at("materials");
        const json& filament = container.at("configuration").at("filament_settings");
        for (const json& name : source.at("default_filament_profile_names")) {
            std::string text = name.get<std::string>();
            if (!listed.insert(text).second) continue;
            json type = "";
            for (std::size_t slot = 0; slot < materials.size(); ++slot) {
                if (value_or_null(materials.at(slot), "name") != name) continue;
                if (const auto types = filament.find("filament_type");
                    types != filament.end() && types->is_array() && slot < types->size() && types->at(slot).is_string()) {
                    type = types->at(slot);
                }
                break;
            }
            json profile(json::value_t::object);
            auto& members = profile.get_ref<json::object_t&>();
            members.emplace_hint(members.end(), "available", true);
            members.emplace_hint(members.end(), "material_type", std::move(type));
            members.emplace_hint(members.end(), "name", std::move(text));
            profiles.push_back(std::move(profile));
        }
    }
    return profiles;
}

std::string list_prusa3_loaded_types(Prusa3CatalogReading& reading, const json& request) {
    std::string listed;
    std::unordered_set<std::string> types;
    for (const json& profile : list_prusa3_filament_profiles(reading, request)) {
        const std::string& type = profile.at("material_type").get_ref<const std::string&>();
        if (type.empty() || !types.insert(type).second) continue;
        if (!listed.empty()) listed += ", ";
        listed += type;
    }
    return listed;
}

}  // namespace zorvik
