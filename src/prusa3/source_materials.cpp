/*
 * Checks a material selection against a PrusaSlicer 3 native configuration and rewrites that
 * configuration's first slots to match it. validate_prusa3_material_selection runs the steps in
 * order: contract check, source selection, normalisation, preset-name check, then
 * apply_prusa3_source_materials; it stores the result in the reading, where
 * list_prusa3_checked_presets reads it. Applying resolves each requested slot's source: its map
 * entry, else the palette plan, else the slot itself. It then copies that native slot's preset,
 * tool members and per-slot filament values from snapshots taken before the loop, and settles the
 * slot's colour, type check and native overrides. Slots past the requested count are touched only
 * by source_slot_colours.
 */
#include "prusa3/source_materials.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_excerpt.hpp"
#include "common/value_text.hpp"
#include "common/value_readers.hpp"
#include "prusa3/catalog.hpp"
#include "prusa3/flatten.hpp"
#include "prusa3/material_source.hpp"
#include "prusa3/material_slots.hpp"
#include "prusa3/native_project.hpp"
#include "prusa3/override_value.hpp"
#include "prusa3/palette_slots.hpp"
#include "prusa3/prusa3.hpp"
#include "prusa3/request_contract.hpp"

namespace zorvik {
namespace {


// True only for a string of exactly seven characters, '#' then six hex digits. "#FF8000" passes;
// "#FF800" fails on length and "FF80000" fails on the leading '#'.
bool is_colour(const json& value) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.size() != 7 || text.front() != '#') return false;
    return std::all_of(text.begin() + 1, text.end(), is_hex_digit);
}

// Splits the refusal in two. A wrong type, a wrong length or a missing '#' gets the #RRGGBB
// message, while a well-shaped string such as "#GG0000" is refused for its digits.
void check_slot_colour(const json& colour) {
    if (!colour.is_string() || colour.get_ref<const std::string&>().size() != 7 ||
        colour.get_ref<const std::string&>().front() != '#') {
        throw_prusa3_error("material colour must be #RRGGBB");
    }
    if (!is_colour(colour)) throw_prusa3_error("material colour contains non-hex digits");
}

// Same rule as read_slot_index, with a message naming the source slot mapping.
std::uint64_t read_source_slot(const json& value) {
    const std::optional<std::uint64_t> slot = read_nonnegative_integer(value);
    if (!slot) {
        throw_prusa3_error("source material slot must be a nonnegative integer");
    }
    return *slot;
}

// Names the output slot, the requested type and the native preset's type of a refused slot.
std::string type_difference(std::size_t slot, const std::string& requested, const json& native) {
    // A non-string native type, such as null, is shown as its compact JSON text; both sides pass
    // through quote_excerpt.
    return " in slot " + std::to_string(slot) + ": requested '" + quote_excerpt(requested) + "', native '" +
           quote_excerpt(native.is_string() ? native.get_ref<const std::string&>() : dump_compact(native)) + "'";
}

void apply_native_settings(const json& settings, bool colour_requested, json& colour,
                           json& filament, std::size_t slot, const json& target) {
    if (!settings.is_object()) throw_prusa3_error("per-slot native_settings must be an object");
    // The fields of the target's material_settings_contract decide which keys may be overridden
    // and how each value is checked.
    const json& fields = target.at("material_settings_contract").at("fields");
    for (const auto& [key, value] : settings.items()) {
        if (key == "filament_colour") {
            // When the palette entry or the filament_colour array already gave this slot a colour,
            // the native one must equal it as JSON, so "#ff8000" against "#FF8000" is a conflict.
            // Otherwise it becomes the slot's colour and is still checked and written below like
            // any other field.
            if (colour_requested && value != colour) throw_prusa3_error("conflicting native filament_colour and palette colour");
            colour = value;
        } else if (key == "filament_type" && value != filament.at("filament_type").at(slot)) {
            throw_prusa3_error("material type override differs from native preset" +
                               type_difference(slot, value.is_string() ? value.get<std::string>() : dump_compact(value),
                                               filament.at("filament_type").at(slot)) +
                               "; use an exported native config");
        }
        // Every key, filament_colour and filament_type included, must be both a contract field and
        // an existing filament setting.
        if (!fields.contains(key) || !filament.contains(key)) {
            throw_prusa3_error("unsupported material override '" + quote_excerpt(key) + "'");
        }
        // Only this slot's element of the setting's per-slot array changes, after the value passes
        // check_native_override_value against its contract field.
        filament.at(key).at(slot) = check_native_override_value(value, fields.at(key));
    }
}

void apply_slot_colours(const json& slot_colours, std::size_t requested, json& colours, json& filament) {
    // Array positions are turned into decimal keys so both forms take one path. A key must parse
    // as an unsigned JSON number, so "-1" or "1.5" is refused.
    const auto apply = [&](const std::string& key, const json& value) {
        const json index = parse_json(key);
        if (!index.is_number_unsigned()) throw_prusa3_error("source colour slot must be a nonnegative integer");
        const std::uint64_t slot = index.get<std::uint64_t>();
        // The range check comes before the skip below, so even a key for a requested slot must
        // name a native slot.
        if (slot >= colours.size()) throw_prusa3_error("source colour slot is out of range");
        // Requested slots keep the colour the main loop gave them. With 2 requested slots, key "1"
        // is ignored, while key "3" recolours slot 3 once its value passes as #RRGGBB.
        if (slot < requested) return;
        if (!is_colour(value)) throw_prusa3_error("source colour must be #RRGGBB");
        colours.at(slot) = value;
        filament.at("filament_colour").at(slot) = value;
    };
    if (slot_colours.is_array()) {
        for (std::size_t index = 0; index < slot_colours.size(); ++index) apply(std::to_string(index), slot_colours.at(index));
    } else {
        for (const auto& [key, value] : slot_colours.items()) apply(key, value);
    }
}

// Whether a slot of the mapping reads a native slot other than its own (a value it refuses
// counts as another: the copies are then kept as before the refusal).
bool reads_other_slots(const json& slot_map, std::size_t requested) {
    // Only the first min(requested, map size) entries count, and a null entry reads its own slot.
    // For example, [0, null, 1] remaps through its last entry, with slot 2 reading slot 1.
    for (std::size_t slot = 0; slot < std::min(requested, slot_map.size()); ++slot) {
        const json& source = slot_map.at(slot);
        if (source.is_null()) continue;
        // An entry counts as unmoved only as an integer equal to its own position.
        if (source.is_number_integer() && source.get<std::int64_t>() == static_cast<std::int64_t>(slot)) continue;
        return true;
    }
    return false;
}

bool reads_other_slots(const std::vector<std::uint64_t>& plan) {
    for (std::size_t slot = 0; slot < plan.size(); ++slot) {
        // Only plan[slot] == slot for every slot means nothing moves; an empty plan counts as no
        // remapping.
        if (plan[slot] != slot) return true;
    }
    return false;
}

// A slot whose native preset does not serve its material. A project the request brought is
// re-exported with that material; a built-in configuration names what the machine loads, and a
// slot read by the palette's material (no slot map) found no native preset serving it at all.
[[noreturn]] void refuse_slot_type(std::size_t slot, const std::string& requested, const json& native, bool by_material,
                                   const Prusa3LoadedTypes& loaded) {
    // loaded is called only past this test, so the machine's loaded types are looked up only for a
    // refusal.
    if (!loaded) {
        throw_prusa3_error("material type differs from native preset" + type_difference(slot, requested, native) +
                           "; provide a config exported with that material");
    }
    const std::string choose = "; this machine loads " + loaded() +
                               "; choose a loaded preset with native_filament_profile_name or a native slot with "
                               "filament_source_slots";
    // by_material is true when the request gave no slot map, so the slot's source came from the
    // palette plan.
    if (by_material) {
        throw_prusa3_error("no native preset loads the material of slot " + std::to_string(slot) + ": requested '" +
                           quote_excerpt(requested) + "'" + choose);
    }
    throw_prusa3_error("material type differs from native preset" + type_difference(slot, requested, native) + choose);
}

// Slot `slot` takes the native preset, tool members and filament values of slot `source`.
void copy_native_slot(std::uint64_t source, std::size_t slot, const std::vector<std::string>& physical,
                      const json& tools_before, const json& materials_before, const json& filament_before, json& tools,
                      json& materials, json& filament) {
    materials.at(slot) = materials_before.at(source);
    // Tool members, like materials and filament values, are read from the snapshots and written
    // into the live values. A swap (slot 0 reading 1, slot 1 reading 0) therefore exchanges the
    // slots instead of copying one slot's new values back.
    const json* source_entry = find_prusa3_tool_entry(tools_before, physical[source]);
    json* target_entry = find_prusa3_tool_entry(tools, physical[slot]);
    for (const char* member : {"slicer_material", "material_package_instance"}) {
        // A member is copied only when both entries exist and the source holds that member;
        // otherwise the target keeps its own.
        if (source_entry && source_entry->is_object() && source_entry->contains(member) && target_entry) {
            (*target_entry)[member] = source_entry->at(member);
        }
    }
    for (auto& [key, values] : filament.items()) {
        // Only per-slot arrays, whose length equals the slot count, are copied. With 4 slots, an
        // array of 4 takes its source's element, while a scalar or a 1-element array stays.
        if (values.is_array() && values.size() == materials.size()) {
            values.at(slot) = filament_before.at(key).at(source);
        }
    }
}

}  // namespace

void apply_prusa3_source_materials(json& project, const json& request, const json& target,
                                   const Prusa3LoadedTypes& loaded) {
    json& container = first_config_container(project);
    json& materials = container.at("preset").at("materials");
    json& filament = container.at("configuration").at("filament_settings");
    json& hw_config = container.at("preset").at("hw_config");
    // operator[] creates project_settings and extruder_colour when they are missing, unlike the
    // at() lookups above, which throw.
    json& project_settings = container.at("configuration")["project_settings"];
    json& colours = project_settings["extruder_colour"];
    // A missing, non-array or wrongly sized extruder_colour becomes one fixed colour per material
    // slot, so its indexes match the slots.
    if (!colours.is_array() || colours.size() != materials.size()) {
        colours = json(json::array_t(materials.size(), json("#FF8000")));
    }
    static const json none = json::array();
    const json& palette = member_or(request, "source_materials", none);
    const json& requested_colours = member_or(request, "filament_colour", none);
    // Absent members read as the empty default; a present non-array member is refused.
    if (!palette.is_array() || !requested_colours.is_array()) throw_prusa3_error("material palette and colours must be arrays");
    // Either array may be empty, but when both are given they must match: 3 palette entries with 2
    // colours are refused, while 3 with none pass.
    if (!palette.empty() && !requested_colours.empty() && palette.size() != requested_colours.size()) {
        throw_prusa3_error("material palette and colour arrays differ in length");
    }
    // The slot count is the longer array, so an empty palette with two colours requests 2 slots.
    const std::size_t requested = std::max(palette.size(), requested_colours.size());
    // Slots are only refilled, never added, so 3 requested slots on a 1-slot native configuration
    // are refused.
    if (materials.size() < requested) {
        throw_prusa3_error("selected materials exceed this hardware's native material slots; select an MMU/multi-tool "
                           "configuration");
    }
    const json& slot_map = member_or(request, "filament_source_slots", none);
    // The map is empty or has exactly one entry per requested slot.
    if (!slot_map.is_array() || (!slot_map.empty() && slot_map.size() != requested)) {
        throw_prusa3_error("source slot mapping must match requested material count");
    }
    // Without a map, each slot reads the native slot whose preset serves its material, planned on
    // the native slots as they stand.
    const std::vector<std::uint64_t> plan =
        slot_map.empty() ? plan_prusa3_palette_slots(palette, requested, materials, filament, target)
                         : std::vector<std::uint64_t>();
    // A slot reading its own native slot reads what no earlier slot has changed: the native
    // values are kept aside only when some slot reads another.
    const bool remaps = slot_map.empty() ? reads_other_slots(plan) : reads_other_slots(slot_map, requested);
    // The snapshots give every copy its source's values from before the loop, even when an earlier
    // slot has already overwritten that source.
    const json filament_before = remaps ? filament : json();
    const json materials_before = remaps ? materials : json();
    const json colours_before = remaps ? colours : json();
    const std::vector<std::string> physical = list_prusa3_physical_slots(hw_config);
    // Physical slot names locate tool entries in copy_native_slot, so their count must equal the
    // material slots.
    if (physical.size() != materials.size()) throw_prusa3_error("native material slots differ from physical tool/feeder capacity");
    json& tools = hw_config.at("tools");
    const json tools_before = remaps ? tools : json();

    for (std::size_t slot = 0; slot < requested; ++slot) {
        // The default source is the plan's choice, else the slot itself, and a non-null map entry
        // wins. With map [1, null], slot 0 reads 1 and slot 1 reads itself.
        std::uint64_t source = slot < plan.size() ? plan[slot] : slot;
        if (slot < slot_map.size() && !slot_map.at(slot).is_null()) source = read_source_slot(slot_map.at(slot));
        // The range is checked on the resolved source, so map [5] on 3 native slots is refused.
        if (source >= materials.size()) throw_prusa3_error("source material slot is out of range");
        // With several tools, each slot must be its own tool and the source and target tools must
        // share features. Tools are keyed by decimal slot number.
        if (read_prusa3_tool_count(hw_config) > 1) {
            if (read_prusa3_tool_count(hw_config) != materials.size()) {
                throw_prusa3_error("combined multi-tool feeder slot remapping is not yet supported");
            }
            if (tools.at(std::to_string(source)).at("features") != tools.at(std::to_string(slot)).at("features")) {
                throw_prusa3_error("material remapping between different physical tool features requires a native "
                                   "configuration export");
            }
        }
        if (source != slot) copy_native_slot(source, slot, physical, tools_before, materials_before, filament_before,
                                             tools, materials, filament);
        // The colour comes from the filament_colour array, else from the source slot's native
        // colour. While remapping it is read from the snapshot, because an earlier slot in the
        // loop may already have recoloured that source.
        json colour = slot < requested_colours.size() ? requested_colours.at(slot)
                                                      : (remaps ? colours_before : colours).at(source);
        if (slot < palette.size()) {
            const json& entry = palette.at(slot);
            if (!entry.is_object()) throw_prusa3_error("each source material must be an object");
            // A palette colour overrides the filament_colour array entry.
            if (entry.contains("colour")) colour = entry.at("colour");
            // Checked after the copy, so the type is judged against the preset the slot now holds;
            // a null material_type skips the check.
            if (const auto type = entry.find("material_type"); type != entry.end() && !type->is_null()) {
                if (!prusa3_slot_serves_type(*type, materials, filament, slot, target)) {
                    refuse_slot_type(slot, type->get<std::string>(), filament.at("filament_type").at(slot),
                                     slot_map.empty(), loaded);
                }
            }
            if (const auto settings = entry.find("native_settings"); settings != entry.end()) {
                // Tells apply_native_settings whether a native filament_colour must agree with a
                // colour already requested.
                const bool colour_requested = entry.contains("colour") || slot < requested_colours.size();
                apply_native_settings(*settings, colour_requested, colour, filament, slot, target);
            }
        }
        // The colour is checked only once all overrides are in. It is then written to both
        // extruder_colour and filament_colour so the two agree.
        check_slot_colour(colour);
        colours.at(slot) = colour;
        filament.at("filament_colour").at(slot) = colour;
    }
    // Applied after the loop, and it touches only slots past the requested ones.
    if (const auto slot_colours = request.find("source_slot_colours"); slot_colours != request.end()) {
        apply_slot_colours(*slot_colours, requested, colours, filament);
    }
}

void check_prusa3_native_preset_names(const json& container, const json& request) {
    const json& preset = container.at("preset");
    // Compared as JSON with the configuration's print preset name; an absent member means no
    // check.
    if (const auto print = request.find("native_print_profile_name"); print != request.end()) {
        if (*print != preset.at("print").at("name")) {
            throw_prusa3_error("process preset differs from native configuration; select it in PrusaSlicer and export "
                               "with --save");
        }
    }
    const auto names = request.find("native_filament_profile_names");
    if (names == request.end()) return;
    const json& materials = preset.at("materials");
    // Names give one preset for all slots or one per native slot. With 4 slots, ["A"] or four
    // names pass, while ["A","B"] is refused.
    if (!names->is_array() || names->empty() || (names->size() != 1 && names->size() != materials.size())) {
        throw_prusa3_error("native material names must select one preset for all slots or match native capacity");
    }
    for (std::size_t slot = 0; slot < materials.size(); ++slot) {
        // A single name is compared against every slot's preset.
        if (names->at(names->size() == 1 ? 0 : slot) != materials.at(slot).at("name")) {
            throw_prusa3_error("material preset differs from native configuration; export the selected native material "
                               "config");
        }
    }
}

void validate_prusa3_material_selection(const json& request, const json& target, Prusa3CatalogReading& reading) {
    // Both checked members are assigned only after every step below has passed.
    check_request_matches_target_contract(request, target);
    const json& source = select_prusa3_material_source(reading, request, target);
    json project = normalize_prusa3_project(take_prusa3_source_config(reading, source));
    // Preset names are checked on the normalised source before any slot is remapped, so they are
    // compared with its own native presets.
    check_prusa3_native_preset_names(first_config_container(project), request);
    apply_prusa3_source_materials(project, request, target,
                                  [&] { return list_prusa3_loaded_types(reading, request); });
    reading.checked_source = &source;
    reading.checked_project = std::move(project);
}

// Reads the project stored by validate_prusa3_material_selection, so types and names reflect the
// remapped slots; a count past the slot count throws from at().
json list_prusa3_checked_presets(const Prusa3CatalogReading& reading, std::size_t count) {
    const json& container = first_config_container(reading.checked_project);
    const json& materials = container.at("preset").at("materials");
    const json& types = container.at("configuration").at("filament_settings").at("filament_type");
    json presets = json::array();
    for (std::size_t slot = 0; slot < count; ++slot) {
        presets.push_back({{"material_type", types.at(slot)}, {"name", materials.at(slot).at("name")}});
    }
    return presets;
}

}  // namespace zorvik
