/*
 * Maps source material slots to native filament presets and reads the preset settings that decide
 * whether one fits. Names are compared in trim_upper form or in the match_key form built on it,
 * and types are reduced to a family keyword by normalise_material_type. match_native_profile runs
 * a fixed cascade of tests, from exact names to loose type keys.
 * resolve_explicit_material_selection reads a caller's single explicit choice per slot, and the
 * profile_* readers look settings up through find_profile_setting.
 */
#include "targets/material_matching.hpp"

#include <array>
#include <string_view>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "common/value_readers.hpp"
#include "common/value_text.hpp"
#include "targets/targets.hpp"

namespace zorvik {
namespace {

// Earlier keywords win: "PETG" is tried before "PLA", "TPU" before "TPE".
constexpr std::array<std::string_view, 12> family_keywords = {"PETG", "PLA", "ABS", "ASA", "TPU", "PVA",
                                                               "PC",   "PA",  "HIPS", "TPE", "PP",  "PVB"};


std::string match_key(const std::string& text) { return alphanumeric_bytes(trim_upper(text)); }

// Text before the first '@', or the whole name when there is none: "Generic PLA @X" gives "Generic
// PLA ".
std::string base_name(const std::string& name) { return name.substr(0, name.find('@')); }

// The one candidate that passes, or nothing when none or several (a repeated name too) pass.
template <typename Test>
std::optional<std::string> find_unique(const std::vector<std::string>& candidates, Test passes) {
    const std::string* found = nullptr;
    for (const std::string& candidate : candidates) {
        if (!passes(candidate)) continue;
        if (found != nullptr) return std::nullopt;
        found = &candidate;
    }
    if (found == nullptr) return std::nullopt;
    return *found;
}

bool is_basic_type(const std::string& type, const std::string& family) {
    // Exact comparison only: for family "PLA" this accepts "PLA" and "PLA BASIC", but not "pla" or
    // "PLA Basic".
    return type == family || type == family + " BASIC";
}

bool is_zero_temperature(const json& value) {
    // Among strings only the exact text "0" is zero, so "0.0" reads as a real temperature; values
    // that are neither text nor numbers are never zero.
    if (value.is_string()) return value.get_ref<const std::string&>() == "0";
    return value.is_number() && value.get<double>() == 0.0;
}

// Unique matches over a candidate list: a second passing candidate leaves no result.
std::optional<std::string> find_unique_equal_profile(const std::vector<std::string>& candidates,
                                                     const std::string& name) {
    if (name.empty()) return std::nullopt;
    const std::string wanted = trim_upper(name);
    return find_unique(candidates, [&](const std::string& candidate) { return trim_upper(candidate) == wanted; });
}

std::optional<std::string> find_unique_containing_profile(const std::vector<std::string>& candidates,
                                                          const std::string& key) {
    return find_unique(candidates,
                       [&](const std::string& candidate) { return contains_text(match_key(candidate), key); });
}

bool profile_base_name_matches(const std::string& preferred_name, const std::string& candidate) {
    // An empty preferred name never matches, and only the part of the candidate before '@' is
    // compared.
    return !preferred_name.empty() && match_key(base_name(candidate)) == match_key(preferred_name);
}

bool profile_contains_basic_type(const std::string& family, const std::string& candidate) {
    return contains_text(match_key(candidate), alphanumeric_bytes(family + " BASIC"));
}

bool profile_is_generic_for_type(const std::string& family, const std::string& candidate) {
    // The whole base name must equal "Generic " + family under match_key, so "Generic PLA @X"
    // passes for "PLA" and "Generic PLA Silk" does not.
    return match_key(base_name(candidate)) == match_key("Generic " + family);
}

}  // namespace

std::string trim_upper(std::string text) { return upper_ascii(trim_spaces(text)); }

// Returns the first keyword, in family_keywords order, that stands as a whole word in the trimmed
// upper-case text; a word ends at the text's edge or at a byte that is not ASCII alphanumeric.
// Otherwise the text itself comes back. Example: "PETG-CF" gives "PETG", but "PA6" has a digit
// after "PA" and stays "PA6".
std::string normalise_material_type(std::string text) {
    const std::string upper = trim_upper(std::move(text));
    for (const std::string_view keyword : family_keywords) {
        // Later occurrences are tried too: in "EPA PA" the embedded "PA" fails and the second one
        // is returned.
        for (std::size_t at = upper.find(keyword); at != std::string::npos; at = upper.find(keyword, at + 1)) {
            const std::size_t end = at + keyword.size();
            const bool starts_word = at == 0 || !is_ascii_alnum(upper[at - 1]);
            const bool ends_word = end == upper.size() || !is_ascii_alnum(upper[end]);
            if (starts_word && ends_word) return std::string(keyword);
        }
    }
    return upper;
}

std::optional<std::string> match_native_profile(const std::vector<std::string>& candidates,
                                                const std::string& slot_name, const std::string& slot_type,
                                                const std::string& preferred_name) {
    // The tests run from strictest to loosest and the first success wins; all but the
    // preferred-name test and the lone-candidate fallback need exactly one candidate to pass.
    if (auto exact = find_unique_equal_profile(candidates, slot_name)) return exact;
    // The preferred name is taken whenever it is present, even when it occurs more than once.
    for (const std::string& candidate : candidates) {
        if (candidate == preferred_name) return preferred_name;
    }
    if (auto base = find_unique(candidates, [&](const std::string& candidate) {
            return profile_base_name_matches(preferred_name, candidate);
        })) {
        return base;
    }
    // Example: slot_type "PLA" gives family "PLA" and counts as basic, so the BASIC and Generic
    // tests run; the type-key test is then skipped because the type equals its family.
    const std::string family = normalise_material_type(slot_type);
    if (is_basic_type(slot_type, family)) {
        if (auto basic = find_unique(candidates, [&](const std::string& candidate) {
                return profile_contains_basic_type(family, candidate);
            })) {
            return basic;
        }
        if (auto generic = find_unique(candidates, [&](const std::string& candidate) {
                return profile_is_generic_for_type(family, candidate);
            })) {
            return generic;
        }
    }
    const std::string type_key = alphanumeric_bytes(slot_type);
    if (!type_key.empty() && slot_type != family) {
        if (auto containing = find_unique_containing_profile(candidates, type_key)) return containing;
    }
    // A lone candidate is accepted even when no test matched it; an empty list gives nothing.
    if (candidates.size() == 1) return candidates.front();
    return std::nullopt;
}

// Types are compared after trim_upper: an empty side never matches and equal types always do.
// Otherwise both must share a family, and a basic slot type accepts any preset in it, e.g. slot
// "PLA" with preset "PLA MATTE". Any other slot type needs its key inside the preset name's key,
// or equal names.
bool profile_matches_basic_type(const std::string& slot_type, const std::string& preset_type,
                                const std::string& preset_name, const std::string& slot_name) {
    const std::string slot = trim_upper(slot_type);
    const std::string preset = trim_upper(preset_type);
    if (slot.empty() || preset.empty()) return false;
    if (slot == preset) return true;
    const std::string family = normalise_material_type(slot);
    if (family != normalise_material_type(preset)) return false;
    if (is_basic_type(slot, family)) return true;
    const std::string variant = alphanumeric_bytes(slot);
    if (!variant.empty() && contains_text(match_key(preset_name), variant)) return true;
    return trim_upper(slot_name) == trim_upper(preset_name);
}

// Returns one preset name per source slot, with "" where there is no explicit choice. Only one
// source may be used: the request's names, material_uid or material_uids, or names set on the
// slots. Two or more raise an error, and none leaves every entry empty.
std::vector<std::string> resolve_explicit_material_selection(const json& request, const json& target,
                                                             const json& source_materials) {
    const std::size_t count = source_materials.size();
    const bool has_names = request.is_object() && request.contains("native_filament_profile_names");
    const bool has_uid = request.is_object() && request.contains("material_uid");
    const bool has_uids = request.is_object() && request.contains("material_uids");
    const bool has_slot_names = any_entry_has_native_filament_profile_name(source_materials);
    if (int(has_names) + int(has_uid) + int(has_uids) + int(has_slot_names) > 1) {
        throw_project_settings_error("select native materials through one explicit identity field");
    }
    std::vector<std::string> selection(count);
    if (has_names) {
        const json& names = request.at("native_filament_profile_names");
        if (!names.is_array() || names.size() != count) {
            throw_project_settings_error("native_filament_profile_names must match source_materials slots");
        }
        for (std::size_t i = 0; i < count; ++i) {
            const json& name = names.at(i);
            if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
                throw_project_settings_error("native_filament_profile_names must contain non-empty preset names");
            }
            selection[i] = name.get<std::string>();
        }
        return selection;
    }
    if (has_slot_names) {
        for (std::size_t i = 0; i < count; ++i) {
            const json& slot = source_materials.at(i);
            if (!slot.is_object() || !slot.contains("native_filament_profile_name")) continue;
            const json& name = slot.at("native_filament_profile_name");
            if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
                throw_project_settings_error("native_filament_profile_name must contain a non-empty preset name");
            }
            selection[i] = name.get<std::string>();
        }
        return selection;
    }
    if (!has_uid && !has_uids) return selection;

    json identities;
    if (has_uid) {
        // A single material_uid is applied to every slot.
        identities = json::array();
        for (std::size_t i = 0; i < count; ++i) identities.push_back(request.at("material_uid"));
    } else {
        identities = request.at("material_uids");
        if (!identities.is_array() || identities.size() != count) {
            throw_project_settings_error("material_uids must match source_materials slots");
        }
    }
    static const json no_bindings = json::array();
    const auto bindings_member = target.find("material_bindings");
    // A target without material_bindings reads as an empty list, so each slot then fails for lack
    // of an exact binding.
    const json& bindings = bindings_member == target.end() ? no_bindings : *bindings_member;
    for (std::size_t i = 0; i < count; ++i) {
        const json& identity = identities.at(i);
        if (!identity.is_string() || identity.get_ref<const std::string&>().empty()) {
            throw_project_settings_error("material_uid(s) must contain non-empty identities");
        }
        for (const json& binding : bindings) {
            // A binding counts only when its machine, nozzle and material uids equal the request's
            // by JSON equality; absent members read as "", and the request's machine_uid and
            // nozzle_uid are read strictly.
            if (json(binding.value("machine_uid", std::string())) != request.at("machine_uid")) continue;
            if (json(binding.value("nozzle_uid", std::string())) != request.at("nozzle_uid")) continue;
            if (json(binding.value("material_uid", std::string())) != identity) continue;
            const std::string id = binding.value("native_profile_id", std::string());
            // Matching bindings must all name the same native_profile_id; one that differs makes
            // the choice ambiguous.
            if (!selection[i].empty() && selection[i] != id) {
                throw_project_settings_error("target has ambiguous native material preset bindings");
            }
            selection[i] = id;
        }
        // A match whose native_profile_id is empty or absent leaves the slot empty, and it fails
        // here like no match.
        if (selection[i].empty()) {
            throw_project_settings_error("target has no exact native material binding for '" +
                                         quote_excerpt(identity.get<std::string>()) + "'");
        }
    }
    return selection;
}

bool profile_compatible_with_printer(const ProfileLayers& profile, const std::string& machine_profile_name) {
    const json* printers = find_profile_setting(profile, "compatible_printers");
    // An absent or empty list allows every printer; otherwise only an entry whose text equals the
    // machine preset name does, and entries that are not text are skipped.
    if (printers == nullptr) return true;
    if (!printers->is_array()) throw_project_settings_error("native compatible_printers must be an array");
    if (printers->empty()) return true;
    for (const json& printer : *printers) {
        if (printer.is_string() && printer.get_ref<const std::string&>() == machine_profile_name) return true;
    }
    return false;
}

// Example: sidecar_value "textured_plate" gives "textured_plate_temp"; a binding without the
// member gives "_temp".
std::string plate_temperature_key(const json& binding) { return binding.value("sidecar_value", std::string()) + "_temp"; }

bool profile_supports_plate_binding(const ProfileLayers& profile, const json& binding) {
    return profile_supports_plate_temperatures(profile, plate_temperature_key(binding));
}

bool profile_supports_plate_temperatures(const ProfileLayers& profile, const std::string& key) {
    const json* temperatures = find_profile_setting(profile, key);
    // An absent, non-array or empty setting counts as supported; the plate is refused only when
    // every entry is zero, so [0, "0"] fails while ["0", 220] passes.
    if (temperatures == nullptr || !temperatures->is_array() || temperatures->empty()) return true;
    for (const json& temperature : *temperatures) {
        if (!is_zero_temperature(temperature)) return true;
    }
    return false;
}

std::string profile_filament_type(const ProfileLayers& profile, const std::string& preset_name) {
    // An absent value, or one that is neither text nor an array, gives "", as does an array
    // holding any non-text or blank element. Text, or an array whose elements agree after
    // trim_upper, gives that form. An empty array, or elements that differ, such as ["PLA",
    // "PETG"], raises the error.
    const json* type = find_profile_setting(profile, "filament_type");
    if (type == nullptr) return {};
    if (type->is_string()) return trim_upper(type->get<std::string>());
    if (!type->is_array()) return {};
    std::optional<std::string> common;
    bool consistent = !type->empty();
    for (const json& element : *type) {
        if (!element.is_string()) return {};
        std::string form = trim_upper(element.get<std::string>());
        if (form.empty()) return {};
        if (!common) {
            common = std::move(form);
        } else if (*common != form) {
            consistent = false;
        }
    }
    if (!consistent) {
        throw_project_settings_error("native filament profile '" + quote_excerpt(preset_name) +
                                     "' does not declare one consistent filament_type");
    }
    return *common;
}

// Reads a filament option record's supported_build_plate_uids strictly and compares each uid by
// JSON equality.
bool profile_supports_build_plate_uid(const json& option, const json& build_plate_uid) {
    for (const json& uid : option.at("supported_build_plate_uids")) {
        if (uid == build_plate_uid) return true;
    }
    return false;
}

}  // namespace zorvik
