/*
 * Builds the lists that offer build plates and native filament presets for one machine.
 * list_machine_build_plates keeps the target's plate bindings that a canonical machine supports.
 * list_filament_profile_options resolves each preset through the catalog, reads its type, vendor,
 * printer compatibility and plate temperatures, and marks it available or gives a reason. A
 * MachinePlates value, local to one listing call, keeps the machine's plates and their temperature
 * keys after the first preset, so later presets skip the binding walk.
 */
#include "targets/targets.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "targets/entry_predicates.hpp"
#include "targets/material_matching.hpp"

namespace zorvik {
namespace {

// Empty when filament_vendor is unset, not an array or empty, or when its first element is not
// text; later elements are not read.
std::string first_vendor(const ProfileLayers& profile) {
    const json* vendors = find_profile_setting(profile, "filament_vendor");
    if (vendors == nullptr || !vendors->is_array() || vendors->empty()) return {};
    const json& first = vendors->front();
    return first.is_string() ? first.get<std::string>() : std::string();
}

// The machine's plates in binding order, each uid with the setting of its temperatures: the same
// for every preset, so read when the first preset asks.
struct MachinePlates {
    bool read = false;
    // Each uid pointer refers into the target's build_plate_bindings, so the target must stay
    // alive and unchanged while the cache is used.
    std::vector<std::pair<const json*, std::string>> plates;
};

// Build plate uids of the machine's plates that the profile does not set to zero.
json supported_build_plate_uids(const ProfileLayers& profile, const json& target, const json& machine_build_plates,
                                MachinePlates& machine_plates) {
    json uids = json::array();
    if (!machine_plates.read) {
        // The first preset walks the bindings, each plate read and then asked of the profile in turn.
        for (const json& binding : target.at("build_plate_bindings")) {
            const json& uid = binding.at("build_plate_uid");
            // A binding for a plate the machine lacks is neither offered nor cached, so later
            // presets see the same filtered plates in the same binding order.
            if (!any_entry_has_build_plate_uid(machine_build_plates, uid)) continue;
            std::string key = plate_temperature_key(binding);
            if (profile_supports_plate_temperatures(profile, key)) uids.push_back(uid);
            machine_plates.plates.emplace_back(&uid, std::move(key));
        }
        machine_plates.read = true;
        return uids;
    }
    for (const auto& [uid, key] : machine_plates.plates) {
        if (profile_supports_plate_temperatures(profile, key)) uids.push_back(*uid);
    }
    return uids;
}

}  // namespace

// Every canonical machine with this uid contributes, so a repeated machine entry repeats its
// plates; the break keeps a uid listed twice in supported_build_plate_uids from adding the binding
// twice.
json list_machine_build_plates(const json& canonical, const json& target, const std::string& machine_uid) {
    json plates = json::array();
    for (const json& machine : canonical.at("machines")) {
        if (machine.at("machine_uid") != machine_uid) continue;
        const json& supported = machine.at("supported_build_plate_uids");
        for (const json& binding : target.at("build_plate_bindings")) {
            const json& uid = binding.at("build_plate_uid");
            for (const json& supported_uid : supported) {
                if (supported_uid == uid) {
                    plates.push_back({{"build_plate_uid", uid}, {"name", binding.at("project_value")}});
                    break;
                }
            }
        }
    }
    return plates;
}

json list_filament_profile_options(const json& native_source, const json& target, const json& machine_build_plates,
                                   const json& selected_binding, NativeSourceCatalog& catalog,
                                   const std::string& machine_profile_name) {
    json records = json::array();
    MachinePlates machine_plates;
    std::optional<std::string> selected_key;
    // The selected plate's temperature setting, read when the first preset asks.
    const auto selected_temperature_key = [&]() -> const std::string& {
        if (!selected_key) selected_key = plate_temperature_key(selected_binding);
        return *selected_key;
    };
    for (const json& entry : require_array_field(native_source, "filament_profile_options", "native source")) {
        const std::string name = require_text_field(entry, "name", "native material");
        json record = {{"available", false}, {"name", name}};
        // An entry without a path is listed as unavailable, with its own reason or the default
        // one, and gets no type, vendor or plate fields.
        if (!entry.contains("path")) {
            record["unavailable_reason"] =
                entry.value("unavailable_reason", std::string("native profile file is unavailable"));
            records.push_back(std::move(record));
            continue;
        }
        const std::string path = require_text_field(entry, "path", "native material");
        // Only a handful of settings are read: they are looked up through the chain's layers.
        const ProfileLayers profile = resolve_native_profile_layers(catalog, path);
        const std::string type = profile_filament_type(profile, name);
        const bool printer_compatible = profile_compatible_with_printer(profile, machine_profile_name);
        record["material_type"] = type;
        record["vendor"] = first_vendor(profile);
        record["machine_compatible"] = printer_compatible && !type.empty();
        // Filled before availability is decided, so unavailable presets with a path still list the
        // plates they allow.
        record["supported_build_plate_uids"] =
            supported_build_plate_uids(profile, target, machine_build_plates, machine_plates);
        // Reasons are tested in order: printer compatibility, then a material type, then the
        // selected plate; a preset failing several shows only the first.
        if (!printer_compatible) {
            record["unavailable_reason"] = "native profile is incompatible with the selected machine";
        } else if (type.empty()) {
            record["unavailable_reason"] = "native profile has no material type";
        } else if (selected_binding.is_null() || profile_supports_plate_temperatures(profile, selected_temperature_key())) {
            record["available"] = true;
        } else {
            record["unavailable_reason"] = "native profile does not support the selected build plate";
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace zorvik
