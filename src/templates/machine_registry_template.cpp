/*
 * Builds the registry machine template from source settings JSON and options JSON, returning a
 * compact object with application_metadata and settings. assemble_machine_registry_template parses
 * both inputs. It runs apply_protected_process_settings only when options has
 * protected_process_settings, and apply_application_metadata only when it has source_version;
 * otherwise application_metadata stays null. The first step overlays protected and line-width
 * settings, fills per-slot arrays sized by read_slot_count, and rewrites the difference list so it
 * names every key it touched. The second step picks the metadata text and sets slicer-specific
 * version members.
 */
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/request_fields.hpp"
#include "common/slot_cap.hpp"
#include "templates/key_sets.hpp"
#include "templates/python_text.hpp"
#include "templates/templates.hpp"

namespace zorvik {
namespace {

// One per-slot array member and the text every slot receives; both pointers name string literals.
struct SlotDefault {
    const char* member;
    const char* text;
};

constexpr std::array<SlotDefault, 13> slot_defaults{{
    {"nozzle_temperature", "220"},
    {"nozzle_temperature_initial_layer", "220"},
    {"bed_temperature", "60"},
    {"bed_temperature_initial_layer", "60"},
    {"textured_plate_temp", "60"},
    {"textured_plate_temp_initial_layer", "60"},
    {"hot_plate_temp", "60"},
    {"hot_plate_temp_initial_layer", "60"},
    {"eng_plate_temp", "60"},
    {"eng_plate_temp_initial_layer", "60"},
    {"cool_plate_temp", "0"},
    {"cool_plate_temp_initial_layer", "0"},
    {"filament_type", "PLA"},
}};

constexpr std::string_view bambu_prefix = "BambuStudio-";

// The slot count sizes every per-slot array: a real is cut toward zero and anything below 1
// gives no slots, but a count beyond the cap is refused before anything is allocated.
std::size_t read_slot_count(const json& options) {
    const auto member = options.find("slot_count");
    // Without the member, eight slots are filled.
    if (member == options.end()) return 8;
    bool too_large = false;
    std::int64_t count = 0;
    if (member->is_number_float()) {
        const double real = member->get<double>();
        too_large = !(real < static_cast<double>(max_slot_count + 1));  // a non-finite real too
        // Example: 3.9 gives 3 slots and 0.5 gives 0, because reals below 1 leave count at 0.
        if (!too_large && real >= 1.0) count = static_cast<std::int64_t>(real);
    } else if (member->is_number_unsigned()) {
        const auto whole = member->get<json::number_unsigned_t>();
        too_large = whole > static_cast<json::number_unsigned_t>(max_slot_count);
        if (!too_large) count = static_cast<std::int64_t>(whole);
    } else {
        // Negative integers; a boolean, null or any other non-number fails with the library's type error.
        count = member->get<std::int64_t>();
    }
    if (too_large) throw std::runtime_error("slot_count must not exceed 256");
    // A negative integer such as -4 reaches here and gives 0, so every slot array becomes empty.
    return count < 1 ? 0 : static_cast<std::size_t>(count);
}

void apply_protected_process_settings(json& settings, const json& options) {
    const json& protected_settings = options.at("protected_process_settings");
    const json line_widths = options.value("line_width_settings", json::object());
    // Line widths are applied after protected settings, so a key present in both takes the
    // line-width value.
    settings.update(protected_settings);
    settings.update(line_widths);

    json profile_name = options.value("source_profile_name", json(nullptr));
    // A falsy source_profile_name such as "" or 0 falls back to the settings' printer_model; the
    // id is written only if the chosen value has text.
    if (!json_truthy(profile_name)) profile_name = settings.value("printer_model", json(nullptr));
    if (has_text_value(profile_name)) settings["printer_settings_id"] = json_python_text(profile_name);

    const std::size_t slot_count = read_slot_count(options);

    KeySet keys;
    const json differences = settings.value("different_settings_to_system", json(nullptr));
    // The existing list is read only when it is an array or has text, so null or the text "None"
    // start the set empty.
    if (differences.is_array() || has_text_value(differences)) parse_difference_list(differences, keys);
    for (const auto& item : protected_settings.items()) keys.insert(item.key());
    for (const auto& item : line_widths.items()) keys.insert(item.key());
    keys.insert("printer_settings_id");

    // Each slot array is rebuilt from scratch, replacing whatever the source or protected settings
    // held.
    for (const SlotDefault& slot : slot_defaults) {
        settings[slot.member] = json::array();
        auto& values = settings[slot.member].get_ref<json::array_t&>();
        values.assign(slot_count, json(slot.text));
        keys.insert(slot.member);
    }
    if (turns_off_precise_outer_wall(member_python_text(options, "slicer_id"))) {
        settings[precise_outer_wall_key] = precise_outer_wall_off;
        keys.insert(precise_outer_wall_key);
    }
    // All touched keys end up joined in a single entry, replacing every earlier entry of the list.
    settings["different_settings_to_system"] = json::array({join_key_set(keys)});
}

// Returns the application metadata text and writes the slicer's version members.
std::string apply_application_metadata(json& settings, const json& options) {
    const std::string slicer = member_python_text(options, "slicer_id");
    const std::string version = member_python_text(options, "source_version");
    const json given = options.value("default_application_metadata", json(nullptr));
    std::string metadata;
    if (!given.is_null()) {
        metadata = json_python_text(given);
    } else {
        // Example: slicer "ElegooSlicer" with version "1.2" gives "ElegooSlicer-1.2"; any other
        // slicer gets the "BambuStudio-" prefix.
        metadata = (slicer == "ElegooSlicer" ? "ElegooSlicer-" : std::string(bambu_prefix)) + version;
    }
    if (slicer == "FlashStudio" || slicer == "QIDIStudio") {
        // "BambuStudio-2.0" yields "2.0"; a metadata text without that prefix falls back to the
        // raw source_version.
        settings["version"] = metadata.starts_with(bambu_prefix) ? metadata.substr(bambu_prefix.size()) : version;
    }
    if (slicer == "QIDIStudio") {
        settings["printer_variant"] = member_python_text(options, "nozzle_size");
        // An existing extruder id is kept; only an absent one becomes ["1"].
        if (!settings.contains("printer_extruder_id")) settings["printer_extruder_id"] = json::array({"1"});
    }
    return metadata;
}

}  // namespace

std::string assemble_machine_registry_template(std::string_view source_settings_json, std::string_view options_json) {
    json settings = parse_json(source_settings_json);
    const json options = parse_json(options_json);
    if (options.is_object() && options.contains("protected_process_settings")) {
        apply_protected_process_settings(settings, options);
    }
    json application_metadata;
    if (options.is_object() && options.contains("source_version")) {
        application_metadata = apply_application_metadata(settings, options);
    }
    json result = json::object();
    // Both members are always written; metadata is null when source_version was absent.
    result["application_metadata"] = std::move(application_metadata);
    result["settings"] = std::move(settings);
    return dump_compact(result);
}

}  // namespace zorvik
