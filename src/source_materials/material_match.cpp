#include "source_materials/material_match.hpp"

#include <string_view>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "common/value_readers.hpp"
#include "common/value_text.hpp"
#include "source_materials/material_identity.hpp"
#include "source_materials/text_search.hpp"

namespace zorvik {
namespace {

struct SlotSearch {
    bool specific = false;
    bool petg = false;
    bool pla = false;
    std::string_view word;   // upper-cased display of a specific variant
    std::string_view upper;  // upper-cased type
};

bool slot_text_hits(const SlotSearch& search, const std::string& slot_upper) {
    if (search.specific) return contains_whole_word(slot_upper, search.word);
    if (search.petg) return contains_text(slot_upper, "PETG");
    if (search.pla) return slot_upper == "PLA" || contains_text(slot_upper, "PLA BASIC");
    return slot_upper == search.upper;
}

bool slot_hits(const json& snapshot, const SlotSearch& search, std::uint64_t slot) {
    for (const char* key : {"filament_type", "filament_settings_id"}) {
        const auto member = snapshot.find(key);
        if (member == snapshot.end() || !member->is_array() || slot >= member->size()) continue;
        if (slot_text_hits(search, upper_ascii(json_value_text((*member)[slot])))) return true;
    }
    return false;
}

// The slot whose preset the entry names, else the entry's own slot when it holds the material,
// else the first slot of the material: two slots of one type keep their own presets.
std::optional<std::uint64_t> find_source_slot(const json& snapshot, const SlotSearch& search, std::string_view name,
                                              std::uint64_t own_slot) {
    if (!snapshot.is_object()) return std::nullopt;
    if (const auto presets = snapshot.find("filament_settings_id"); !name.empty() && presets != snapshot.end() &&
                                                                     presets->is_array()) {
        for (std::size_t index = 0; index < presets->size(); ++index) {
            const json& preset = (*presets)[index];
            if (preset.is_string() && preset.get_ref<const std::string&>() == name) return index;
        }
    }
    if (slot_hits(snapshot, search, own_slot)) return own_slot;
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

SourceMaterialMatch match_source_material(const json& entry, const json& source_snapshot, std::uint64_t own_slot) {
    const auto type_member = entry.find("material_type");
    const bool explicit_type = type_member != entry.end() && !type_member->is_null();
    const std::string name = json_value_text(entry.value("name", json()));
    if (!explicit_type && !contains_text(upper_ascii(name), "PETG")) return SourceMaterialMatch{};

    const std::string type = source_material_type(entry);
    if (type.empty()) throw_project_settings_error("source material has no explicit material_type: " + quote_excerpt(name));

    SourceMaterialMatch match;
    const std::string upper = upper_ascii(type);
    match.petg = contains_text(upper, "PETG");
    match.type = type;
    match.display = type;
    match.resolved = true;
    if (match.petg) {
        const std::string letters = alphanumeric_bytes(upper);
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
    const bool specific = explicit_type && match.petg && upper != "PETG" && upper != "PETG BASIC";
    if (specific) {
        match.generic = false;
        if (match.display == "PETG Basic") match.display = type;
    }

    const std::string display_upper = upper_ascii(match.display);
    const SlotSearch search{specific, match.petg, upper == "PLA" || upper == "PLA BASIC", display_upper, upper};
    match.source_slot = find_source_slot(source_snapshot, search, name, own_slot);
    if (!match.source_slot && (!match.petg || specific)) {
        throw_project_settings_error("source project has no material settings for " + quote_excerpt(type));
    }
    return match;
}

}  // namespace zorvik
