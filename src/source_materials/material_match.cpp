/*
 * Decides which slot of a source project supplies the settings for each palette entry.
 * describe_source_material turns an entry into a SourceMaterialMatch, and slot_search turns that
 * match into a search rule. find_source_slot applies the rule to the snapshot's filament_type and
 * filament_settings_id arrays. match_source_material refuses entries that ask for a material no
 * slot holds, and check_named_source_slots checks slots chosen explicitly in the request against
 * the same tests.
 */
#include "source_materials/material_match.hpp"

#include <string_view>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "common/value_readers.hpp"
#include "common/value_text.hpp"
#include "slots/slots.hpp"
#include "source_materials/source_materials.hpp"
#include "source_materials/text_search.hpp"

namespace zorvik {
namespace {

// The three flags choose which test slot_text_hits applies, in field order; the text fields feed
// those tests.
struct SlotSearch {
    bool specific = false;
    bool petg = false;
    bool pla = false;
    std::string word;   // upper-cased display of a specific variant
    std::string upper;  // upper-cased requested type
};

// How the source slots are searched for the material of a resolved match.
SlotSearch slot_search(const SourceMaterialMatch& match) {
    SlotSearch search;
    search.specific = !match.generic;
    search.petg = match.petg;
    search.upper = upper_ascii(match.requested);
    // Both "PLA" and "PLA Basic" read as plain PLA, whatever their case.
    search.pla = search.upper == "PLA" || search.upper == "PLA BASIC";
    search.word = upper_ascii(match.display);
    return search;
}

// The material a source slot holds, as a message names it: its type, else its preset name.
std::string slot_material_text(const json& snapshot, std::uint64_t slot) {
    // Each key is tried in turn, and an empty or missing entry falls back to the next; when both
    // fail the result is empty text.
    for (const char* key : {"filament_type", "filament_settings_id"}) {
        const auto member = snapshot.find(key);
        if (member == snapshot.end() || !member->is_array() || slot >= member->size()) continue;
        std::string text = json_value_text((*member)[slot]);
        if (!text.empty()) return text;
    }
    return {};
}

bool slot_text_hits(const SlotSearch& search, const std::string& slot_upper) {
    // A specific PETG variant needs its display as a whole word, for example "PETG HF". Generic
    // PETG accepts any text that contains PETG. Plain PLA accepts "PLA" exactly or text containing
    // "PLA BASIC". Any other type must match exactly.
    if (search.specific) return contains_whole_word(slot_upper, search.word);
    if (search.petg) return contains_text(slot_upper, "PETG");
    if (search.pla) return slot_upper == "PLA" || contains_text(slot_upper, "PLA BASIC");
    return slot_upper == search.upper;
}

// A hit in either array counts. A slot past an array's end, or a member that is not an array, is
// skipped.
bool slot_hits(const json& snapshot, const SlotSearch& search, std::uint64_t slot) {
    for (const char* key : {"filament_type", "filament_settings_id"}) {
        const auto member = snapshot.find(key);
        if (member == snapshot.end() || !member->is_array() || slot >= member->size()) continue;
        if (slot_text_hits(search, upper_ascii(json_value_text((*member)[slot])))) return true;
    }
    return false;
}

// The snapshot's per-slot preset names, or null where it holds no array of them.
const json* slot_presets(const json& snapshot) {
    const auto presets = snapshot.find("filament_settings_id");
    return presets != snapshot.end() && presets->is_array() ? &*presets : nullptr;
}

// Whether the slot's preset is the one the entry names.
bool names_slot_preset(const json* presets, std::string_view name, std::uint64_t slot) {
    // An empty name never matches, so an entry without a name cannot pick a slot through a blank
    // preset.
    if (name.empty() || presets == nullptr || slot >= presets->size()) return false;
    const json& preset = (*presets)[slot];
    return preset.is_string() && preset.get_ref<const std::string&>() == name;
}

// The slot whose preset the entry names, else the entry's own slot when it holds the material,
// else the first slot of the material: two slots of one type keep their own presets.
std::optional<std::uint64_t> find_source_slot(const json& snapshot, const SlotSearch& search, std::string_view name,
                                              std::uint64_t own_slot) {
    if (!snapshot.is_object()) return std::nullopt;
    const std::uint64_t slots = project_slot_count(snapshot);
    const json* presets = slot_presets(snapshot);
    // A preset named by the entry wins over any material test, in any slot.
    for (std::uint64_t index = 0; index < slots; ++index) {
        if (names_slot_preset(presets, name, index)) return index;
    }
    // own_slot may lie past the arrays, because slot_hits checks the bounds.
    if (slot_hits(snapshot, search, own_slot)) return own_slot;
    // The fallback scans all of filament_type before filament_settings_id. With types ["PLA",
    // "PETG", "PETG"] and a PETG entry in slot 0, the own slot misses and slot 1 is returned.
    for (const char* key : {"filament_type", "filament_settings_id"}) {
        const auto member = snapshot.find(key);
        if (member == snapshot.end() || !member->is_array()) continue;
        for (std::size_t index = 0; index < member->size(); ++index) {
            if (slot_text_hits(search, upper_ascii(json_value_text((*member)[index])))) return index;
        }
    }
    return std::nullopt;
}

}  // namespace

SourceMaterialMatch describe_source_material(const json& entry) {
    const auto type_member = entry.find("material_type");
    const bool explicit_type = type_member != entry.end() && !type_member->is_null();
    const std::string name = json_value_text(entry.value("name", json()));
    // An entry with no explicit type and no PETG in its name stays unresolved, so an entry named
    // only as PLA is not searched.
    if (!explicit_type && !contains_text(upper_ascii(name), "PETG")) return SourceMaterialMatch{};

    SourceMaterialMatch match;
    match.resolved = true;
    const std::string type = source_material_type(entry);
    match.requested = type;
    // A resolved entry with an empty type keeps its empty fields, and match_source_material
    // refuses it.
    if (type.empty()) return match;
    const std::string upper = upper_ascii(type);
    match.petg = contains_text(upper, "PETG");
    match.type = type;
    match.display = type;
    if (match.petg) {
        const std::string letters = alphanumeric_bytes(upper);
        // type is only PETG-CF or PETG, while display names the variant.
        match.type = contains_text(letters, "PETGCF") ? "PETG-CF" : "PETG";
        if (match.type == "PETG-CF") {
            match.display = "PETG-CF";
        } else if (contains_text(letters, "PETGHF")) {
            match.display = "PETG HF";
        } else if (names_translucent(upper, type)) {
            match.display = "PETG Translucent";
        } else {
            match.display = "PETG Basic";
        }
    }
    // An explicit "PETG Matte" first gets display "PETG Basic", unless it reads as translucent,
    // and then takes back "PETG Matte" so that the search looks for that whole word.
    const bool specific = explicit_type && match.petg && upper != "PETG" && upper != "PETG BASIC";
    if (specific) {
        match.generic = false;
        if (match.display == "PETG Basic") match.display = type;
    }
    return match;
}

SourceMaterialMatch match_source_material(const json& entry, const json& source_snapshot, std::uint64_t own_slot) {
    SourceMaterialMatch match = describe_source_material(entry);
    if (!match.resolved) return match;
    const std::string name = json_value_text(entry.value("name", json()));
    if (match.requested.empty()) {
        throw_project_settings_error("source material has no explicit material_type: " + quote_excerpt(name));
    }
    match.source_slot = find_source_slot(source_snapshot, slot_search(match), name, own_slot);
    // A miss is allowed only for a generic PETG entry. Other resolved types, and specific PETG
    // variants, must find a slot.
    if (!match.source_slot && (!match.petg || !match.generic)) {
        throw_project_settings_error("source project has no material settings for " + quote_excerpt(match.requested));
    }
    return match;
}

void check_named_source_slots(const json& source_snapshot, const json& request) {
    const auto named = request.find("filament_source_slots");
    const auto palette = request.find("source_materials");
    if (named == request.end() || palette == request.end() || !named->is_array() || !palette->is_array() ||
        named->size() != palette->size()) {
        // Lists that are missing, are not arrays, or differ in length are not checked here.
        return;
    }
    const std::uint64_t source_slots = project_slot_count(source_snapshot);
    for (std::uint64_t i = 0; i < named->size(); ++i) {
        const json& slot = (*named)[i];
        // Other entries are the selection's to refuse.
        if (!slot.is_number_unsigned() || slot.get<std::uint64_t>() >= source_slots) continue;
        const std::uint64_t named_slot = slot.get<std::uint64_t>();
        const json& entry = (*palette)[i];
        const SourceMaterialMatch asked = describe_source_material(entry);
        // An unresolved entry, or one with a blank type, accepts any slot.
        if (!asked.resolved || asked.requested.empty()) continue;
        // Only the named slot itself is tested, with no fallback to other slots as
        // find_source_slot has.
        if (names_slot_preset(slot_presets(source_snapshot), json_value_text(entry.value("name", json())), named_slot) ||
            slot_hits(source_snapshot, slot_search(asked), named_slot)) {
            continue;
        }
        const std::string index = std::to_string(i);
        throw_project_settings_error("filament_source_slots[" + index + "] selects a source slot of material type '" +
                                     quote_excerpt(slot_material_text(source_snapshot, named_slot)) +
                                     "' but source_materials[" + index + "] asks for '" +
                                     quote_excerpt(asked.requested) + "'");
    }
}

}  // namespace zorvik
