/*
 * Resolves each source material slot to one native filament preset from an options list and builds
 * a result with per-slot records, issues, a ready flag and per-plate compatibility.
 * resolve_native_materials walks the slots in order. For each slot it derives a type and reuses or
 * builds an OptionMatch, keyed by choice, type and slot name, through match_options; that
 * filtering decides which options fit and which also support the bound plate. An explicit choice
 * is checked directly; otherwise the candidates are narrowed by match_native_profile, whose result
 * is cached per default name. Each distinct choice and fitting-list pair is kept once, and after
 * all slots every build plate is marked compatible only if each kept pair fits it.
 */
#include "targets/targets.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "slots/slots.hpp"
#include "source_materials/source_materials.hpp"
#include "targets/material_matching.hpp"

namespace zorvik {
namespace {

// machine_compatible takes precedence over available, so an option with machine_compatible false
// is unusable even when available is true; an option with neither member is unusable.
bool option_is_usable(const json& option) {
    if (option.contains("machine_compatible")) return option.at("machine_compatible").get<bool>();
    if (option.contains("available")) return option.at("available").get<bool>();
    return false;
}

// A missing material_type gives "", and match_options then treats the option as never fitting.
std::string option_material_type(const json& option) { return option.value("material_type", std::string()); }

// A slot index past the end of the list falls back to the first entry, so defaults ["A","B"] give
// slot 3 the name "A"; an empty list gives "", meaning no default.
std::string default_profile_name(const json& defaults, std::size_t slot) {
    if (defaults.empty()) return {};
    return defaults.at(slot < defaults.size() ? slot : 0).get<std::string>();
}

// The plural list wins; the singular name is used only when the list is absent or empty, wrapped
// as a one-element array so default_profile_name can index it like the list.
json resolution_defaults(const json& native_source) {
    json defaults = native_source.value("default_filament_profile_names", json::array());
    if (defaults.empty() && native_source.contains("default_filament_profile_name")) {
        defaults = json::array({native_source.at("default_filament_profile_name")});
    }
    return defaults;
}

// The plate named in messages: its project text, else its uid.
std::string plate_text(const json& binding) {
    const auto value = binding.find("project_value");
    if (value != binding.end()) return value->get<std::string>();
    return binding.at("build_plate_uid").get<std::string>();
}

// What a slot's options offer it: the same for every slot of one choice, type and name, and so
// is the preset the rules pick for each default name.
struct OptionMatch {
    // The option whose name equals the explicit choice; a later option with the same name
    // overwrites an earlier one. It points into the caller's options array, which must outlive the
    // match.
    const json* selected = nullptr;
    // Copies of the fitting options reshaped as available profiles; filled only for full slot
    // records.
    json profiles = json::array();
    // Options that pass the usability, material type and type-match checks, whatever plates they
    // support.
    std::vector<const json*> fitting;
    // Names of fitting options that also support the binding's plate; only these can be picked
    // without an explicit choice.
    std::vector<std::string> candidates;
    // Cached match_native_profile results per default name; std::less<> lets find take the name
    // without building a key.
    std::map<std::string, std::optional<std::string>, std::less<>> picks;
};

// Slot name and type are part of the key of the map holding this match, so they are the same on
// every call for one match and only the default name can vary. The returned reference stays valid
// because std::map nodes never move.
const std::optional<std::string>& pick_native_profile(OptionMatch& match, const std::string& slot_name,
                                                      const std::string& type, const std::string& default_name) {
    auto pick = match.picks.find(default_name);
    if (pick == match.picks.end()) {
        pick = match.picks.emplace(default_name, match_native_profile(match.candidates, slot_name, type, default_name))
                   .first;
    }
    return pick->second;
}

OptionMatch match_options(const json& options, const std::string& chosen, const std::string& type,
                          const std::string& slot_name, const json& plate_uid, SlotRecords slot_records) {
    OptionMatch match;
    for (const json& option : options) {
        // Every option must be named, usable or not; an empty name is no selection, even
        // against an option named "".
        const json& name_member = option.at("name");
        // The choice is recorded before the usability check, so an unusable chosen option is still
        // found and later reported as invalid, not as unavailable.
        if (!chosen.empty() && name_member == chosen) match.selected = &option;
        if (!option_is_usable(option)) continue;
        const std::string option_type = option_material_type(option);
        if (option_type.empty()) continue;
        const std::string option_name = name_member.get<std::string>();
        // An empty slot type accepts every usable option that has a material type.
        if (!type.empty() && !profile_matches_basic_type(type, option_type, option_name, slot_name)) continue;
        // Only a full slot record lists its fitting profiles.
        if (slot_records == SlotRecords::full) {
            // Only usable options reach this point, so the copy drops machine_compatible and
            // unavailable_reason and states available as true.
            json profile = option;
            profile.erase("machine_compatible");
            profile.erase("unavailable_reason");
            profile["available"] = true;
            match.profiles.push_back(std::move(profile));
        }
        match.fitting.push_back(&option);
        // Plate support decides candidacy only; fitting still holds options that lack the plate,
        // which lets the caller tell an unavailable type from a plate-incompatible one.
        if (profile_supports_build_plate_uid(option, plate_uid)) match.candidates.push_back(option_name);
    }
    return match;
}

// Names are joined with a comma and a space, so {"A","B"} gives "A, B" and an empty list gives "".
std::string join_names(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty()) joined += ", ";
        joined += name;
    }
    return joined;
}

}  // namespace

json make_material_issue(const std::string& code, std::optional<std::uint64_t> material_index,
                         const std::string& material_name, const std::string& material_type,
                         const json& build_plate_uid, const std::string& message) {
    return json{{"build_plate_uid", build_plate_uid},
                {"code", code},
                {"material_index", material_index ? json(*material_index) : json(nullptr)},
                {"material_name", material_name},
                {"material_type", material_type},
                {"message", message}};
}

json resolve_native_materials(const json& request, const json& native_source, const json& target,
                              const json& source_materials, const json& build_plate_binding, const json& options,
                              const json& build_plates, SlotRecords slot_records) {
    // A non-array or empty list raises before any slot is read.
    if (!source_materials.is_array() || source_materials.empty()) {
        throw_project_settings_error("source_materials must contain at least one selected material");
    }
    // Slots size the per-slot records; more than this is not a palette.
    check_slot_count(source_materials.size(), "source_materials", "slots");
    const std::vector<std::string> explicit_names =
        resolve_explicit_material_selection(request, target, source_materials);
    const json defaults = resolution_defaults(native_source);
    const json plate_uid = build_plate_binding.at("build_plate_uid");

    // ready starts true and is cleared by the first issue; build_plates is copied here and each
    // entry gains compatible after the slot loop.
    json result = {{"schema_version", 1},
                   {"slicer_id", request.at("slicer_id")},
                   {"machine_uid", request.at("machine_uid")},
                   {"nozzle_uid", request.at("nozzle_uid")},
                   {"build_plate_uid", plate_uid},
                   {"ready", true},
                   {"materials", json::array()},
                   {"issues", json::array()},
                   {"build_plates", build_plates}};
    json& materials = result.at("materials");
    json& issues = result.at("issues");
    // Per slot, the options whose plates decide the build plate compatibility: the valid choice
    // alone, else every fitting option.
    struct PlateList {
        // The slot's valid selected option, or null when there is no valid choice.
        const json* choice;
        // Points at the fitting list inside an OptionMatch held in the matches map; map nodes do
        // not move, so the pointer stays valid for the whole call.
        const std::vector<const json*>* fitting;
        // The defaulted comparison orders by pointer values, so the set collapses slots that share
        // the same option and the same match.
        auto operator<=>(const PlateList&) const = default;
    };
    std::vector<PlateList> plate_lists;
    std::set<PlateList> decided_lists;
    // Slots often repeat a material: each choice, type and name meets the options once.
    std::map<std::tuple<std::string, std::string, std::string>, OptionMatch> matches;

    for (std::size_t slot = 0; slot < source_materials.size(); ++slot) {
        const json& material = source_materials.at(slot);
        const std::string slot_name = material.value("name", std::string());
        // When the source gives no type, the first option named like the preferred name (the
        // explicit choice, else the default) lends its stored material_type.
        std::string type = trim_upper(source_material_type(material));
        const std::string default_name = default_profile_name(defaults, slot);
        const std::string& chosen = explicit_names[slot];
        const std::string& preferred = chosen.empty() ? default_name : chosen;
        if (type.empty() && !preferred.empty()) {
            for (const json& option : options) {
                if (option.at("name") == preferred) {
                    type = option_material_type(option);
                    break;
                }
            }
        }

        // A miss builds the match once; later slots with the same choice, type and name reuse its
        // selected option, candidates, profiles and cached picks.
        auto found = matches.find(std::tie(chosen, type, slot_name));
        if (found == matches.end()) {
            found = matches.emplace(std::tuple(chosen, type, slot_name),
                                    match_options(options, chosen, type, slot_name, plate_uid, slot_records)).first;
        }
        OptionMatch& match = found->second;
        const json* selected = match.selected;
        const std::vector<std::string>& candidates = match.candidates;

        // A choice is valid when its option exists, is usable and, for a typed slot, matches that
        // type. With no explicit choice, selected is null, so this is false.
        const bool valid_choice =
            selected != nullptr && option_is_usable(*selected) &&
            (type.empty() || profile_matches_basic_type(type, option_material_type(*selected), chosen, slot_name));
        json selected_name = nullptr;
        std::string code;
        std::string message;
        // With a choice, the outcome is invalid, accepted or plate-incompatible. Without one, no
        // candidates means unavailable when nothing fits at all, else plate-incompatible.
        // Otherwise the default name steers the pick, and no pick means ambiguous, listing every
        // candidate.
        if (!chosen.empty()) {
            if (!valid_choice) {
                code = "native_material_selection_invalid";
                message = "Selected native filament profile '" + quote_excerpt(chosen) +
                          "' does not match this machine and material; select a compatible native preset.";
            } else if (profile_supports_build_plate_uid(*selected, plate_uid)) {
                selected_name = chosen;
            } else {
                code = "native_material_plate_incompatible";
                message = "Native filament profile '" + quote_excerpt(chosen) + "' does not support selected build plate '" +
                          plate_text(build_plate_binding) + "'.";
            }
        } else if (candidates.empty()) {
            if (match.fitting.empty()) {
                code = "native_material_unavailable";
                message = "no available native filament profile matches source material slot " + std::to_string(slot) +
                          " type '" + quote_excerpt(type) + "'; select a compatible native_filament_profile_names entry";
            } else {
                code = "native_material_plate_incompatible";
                message = "Source material slot " + std::to_string(slot) + " type '" + quote_excerpt(type) +
                          "' does not support selected build plate '" + plate_text(build_plate_binding) + "'.";
            }
        } else if (const auto& pick = pick_native_profile(match, slot_name, type, default_name)) {
            selected_name = *pick;
        } else {
            code = "native_material_ambiguous";
            message = "source material slot " + std::to_string(slot) + " type '" + quote_excerpt(type) +
                      "' matches multiple native profiles (" +
                      join_names(candidates) + "); select native_filament_profile_names explicitly";
        }

        // Slots of one choice and match decide alike: each such pair is checked once.
        if (const PlateList list{valid_choice ? selected : nullptr, &match.fitting}; decided_lists.insert(list).second) {
            plate_lists.push_back(list);
        }
        if (!code.empty()) {
            result.at("ready") = false;
            // The issue is built before type is moved into the record below, so it carries the
            // derived type; the slot index becomes material_index.
            issues.push_back(make_material_issue(code, slot, slot_name, type, plate_uid, message));
        }
        // A record is appended for every slot, resolved or not, so materials stays index-aligned
        // with source_materials.
        json& record = materials.emplace_back(json::object());
        json::object_t& fields = record.get_ref<json::object_t&>();
        if (slot_records == SlotRecords::full) {
            fields.emplace("material_type", std::move(type));
            fields.emplace("name", slot_name);
            fields.emplace("profiles", match.profiles);
        }
        // Stays null when the slot produced an issue.
        fields.emplace("selected_profile_name", std::move(selected_name));
    }

    // A plate is compatible only when every kept list fits it: a valid choice must support the
    // plate itself, else any one fitting option must. An empty fitting list with no choice makes
    // every plate incompatible.
    for (json& plate : result.at("build_plates")) {
        const json& uid = plate.at("build_plate_uid");
        bool compatible = true;
        for (const PlateList& plate_list : plate_lists) {
            bool slot_fits = false;
            if (plate_list.choice != nullptr) {
                slot_fits = profile_supports_build_plate_uid(*plate_list.choice, uid);
            } else {
                for (const json* option : *plate_list.fitting) {
                    if (profile_supports_build_plate_uid(*option, uid)) {
                        slot_fits = true;
                        break;
                    }
                }
            }
            if (!slot_fits) {
                compatible = false;
                break;
            }
        }
        plate["compatible"] = compatible;
    }
    return result;
}

}  // namespace zorvik
