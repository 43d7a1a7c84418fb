/*
 * Works out two things for palette slots: the colour of a slot that the palette does not cover,
 * and the material type a palette entry asks for. The type comes from an explicit material_type,
 * or else from PETG or PLA words in the entry's name.
 */
#include "source_materials/material_identity.hpp"

#include "common/input_readers.hpp"
#include "common/value_readers.hpp"
#include "common/value_text.hpp"
#include "source_materials/source_materials.hpp"
#include "source_materials/text_search.hpp"

namespace zorvik {

// Slot 0 is looked up as "Slot 1" and as "0". When both keys exist the named one wins, and when
// neither exists the fixed grey is used.
json default_slot_colour(const json& slot_colours, std::uint64_t slot_index) {
    const std::string index_key = std::to_string(slot_index);
    const std::string slot_key = "Slot " + std::to_string(slot_index + 1);
    // Both keys are read, the index key first, so a colours value that is not an object fails alike.
    const json by_index = slot_colours.value(index_key, json());
    const json by_slot = slot_colours.value(slot_key, json());
    const bool named = slot_colours.contains(slot_key);
    if (!named && !slot_colours.contains(index_key)) return "#C8C8C8";
    const json& colour = named ? by_slot : by_index;
    // A slot left without a usable colour would reach the slicer as an unreadable project.
    if (!colour.is_string() || colour.get_ref<const std::string&>().empty()) {
        throw_project_settings_error("source_slot_colours." + (named ? slot_key : index_key) +
                                     " must be non-empty text");
    }
    return colour;
}

std::string source_material_type(const json& entry) {
    if (!entry.is_object()) throw_project_settings_error("each source_materials slot must be an object");
    const auto explicit_type = entry.find("material_type");
    // A null material_type counts as absent. An explicit type is only trimmed, so a type made of
    // spaces gives empty text.
    if (explicit_type != entry.end() && !explicit_type->is_null()) {
        if (!explicit_type->is_string()) throw_project_settings_error("source_materials.material_type must be text");
        return trim_spaces(explicit_type->get_ref<const std::string&>());
    }
    const auto name_member = entry.find("name");
    const std::string name = name_member == entry.end() ? std::string() : json_value_text(*name_member);
    const std::string upper = upper_ascii(name);
    // PETG is checked before PLA, so a name with both words yields a PETG type.
    if (contains_text(upper, "PETG")) {
        // With punctuation and spaces dropped, "PETG-CF" and "PETG CF" both read as PETGCF.
        const std::string letters = alphanumeric_bytes(upper);
        if (contains_text(letters, "PETGCF")) return "PETG-CF";
        if (contains_text(letters, "PETGHF")) return "PETG HF";
        if (names_translucent(upper, name)) return "PETG Translucent";
        return "PETG Basic";
    }
    if (contains_text(upper, "PLA")) return "PLA Basic";
    // A name with neither word, or no name at all, gives empty text.
    return {};
}

}  // namespace zorvik
