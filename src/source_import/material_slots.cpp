/*
 * Builds the JSON list of material slots for a project from its filament arrays and from the part
 * extruder numbers in the model settings XML. The longest of filament_colour, filament_ids and
 * filament_settings_id sets the starting slot count, with a minimum of one. Each part element that
 * has both a name and an extruder number can name a slot, and can add slots past that count. Then
 * one record is made per table entry, with the material id, colour and name each falling back to a
 * default. extract_source_material_slots sends prusa3 targets to their own reader and all other
 * targets through this path.
 */
#include "source_import/material_slots.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/slot_cap.hpp"
#include "common/value_text.hpp"
#include "prusa3/prusa3.hpp"
#include "source_import/source_import.hpp"
#include "source_import/source_inputs.hpp"
#include "source_import/xml_documents.hpp"

namespace zorvik {
namespace {

using SlotNames = std::vector<std::optional<std::string>>;

// Used whenever a slot has no colour entry or its entry is not a usable seven-character colour.
constexpr const char* default_preview_color = "#CCCCCC";

// Formats through std::to_chars into a stack buffer, which needs no locale; 24 bytes hold the 20
// digits of any 64-bit size_t.
std::string decimal_text(std::size_t number) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

// A missing or null member returns a static empty array, so callers can take size() and index
// without checking for presence. The returned reference points either into `project` or at that
// static. A member that is not an array, or that has more than max_slot_count entries, throws.
const json& optional_array_member(const json& project, const std::string& key) {
    static const json empty = json::array();
    const auto found = project.find(key);
    if (found == project.end() || found->is_null()) return empty;
    if (!found->is_array()) throw_source_material_slots_error("project_settings." + key + " must be an array");
    if (found->size() > max_slot_count) {
        throw_source_material_slots_error("project_settings." + key + " must not hold more than 256 material slots");
    }
    return *found;
}

// An index past the end, a null item, or an item whose text is empty gives none. Items that are
// not strings are written as compact JSON, so the number 3 gives "3".
std::optional<std::string> array_item_text(const json& array, std::size_t index) {
    if (index >= array.size() || array.at(index).is_null()) return std::nullopt;
    const json& item = array.at(index);
    std::string text = item.is_string() ? item.get<std::string>() : dump_compact(item);
    if (text.empty()) return std::nullopt;
    return text;
}

// Trims blanks and adds a missing '#', then checks only the length. For example, " ff8800 "
// becomes "#FF8800", and "abc" becomes "#abc", which is four characters long and so gives the
// default.
std::string normalize_preview_color(const json& value) {
    if (!value.is_string()) return default_preview_color;
    const std::string_view trimmed = trim_c_spaces(value.get_ref<const std::string&>());
    if (trimmed.empty()) return default_preview_color;
    std::string colour = trimmed.front() == '#' ? std::string(trimmed) : "#" + std::string(trimmed);
    if (colour.size() != 7) return default_preview_color;
    return upper_ascii(colour);
}

// The 0-based slot a part's extruder number names; none for 0, negatives and non-integers.
std::optional<std::size_t> parse_extruder_index(std::string_view text) {
    text = trim_c_spaces(text);
    // std::from_chars does not accept a leading '+' for integers, so it is removed here so that
    // "+2" reads like "2".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be consumed, so "2.5" stops at '.' and is refused. "0" and negative
    // values are refused as well. "3" gives index 2.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || number <= 0) {
        return std::nullopt;
    }
    // A part may name an extruder up to the slot cap; a higher one is refused rather than growing the
    // slot list without bound.
    if (static_cast<std::uint64_t>(number) > max_slot_count) {
        throw_source_material_slots_error("Metadata/model_settings.config part extruder must be at most 256");
    }
    return static_cast<std::size_t>(number - 1);
}

// When a key repeats among the metadata children, the last value is used. The table grows with
// empty entries to reach the named index. Only the first part to name a slot sets its name, so
// later parts with the same extruder are ignored.
void read_part_name_and_extruder(SlotNames& table, const tinyxml2::XMLElement& part) {
    const char* name = nullptr;
    const char* extruder = nullptr;
    for (const tinyxml2::XMLElement* child = part.FirstChildElement("metadata"); child;
         child = child->NextSiblingElement("metadata")) {
        const char* key = child->Attribute("key");
        const char* value = child->Attribute("value");
        if (!key || !value) continue;
        if (std::string_view(key) == "name") name = value;
        if (std::string_view(key) == "extruder") extruder = value;
    }
    if (!name || !extruder) return;
    const auto index = parse_extruder_index(extruder);
    if (!index) return;
    if (*index >= table.size()) table.resize(*index + 1);
    if (!table[*index]) table[*index] = name;
}

void collect_part_slot_names(const tinyxml2::XMLElement& element, SlotNames& table) {
    // Calls the part reader for each element that for_each_descendant passes in under the name
    // "part", in the order it visits them.
    for_each_descendant(element, [&](const tinyxml2::XMLElement& child) {
        if (std::string_view(child.Name()) == "part") read_part_name_and_extruder(table, child);
    });
}

SlotNames read_part_slot_names(const tinyxml2::XMLElement& root, std::size_t count) {
    // Starting with `count` empty entries means every slot listed in the project arrays gets a
    // record even when no part names it.
    SlotNames table(count);
    collect_part_slot_names(root, table);
    return table;
}

json slot_record(std::size_t index, const json& colours, const json& ids, const json& settings_ids,
                 const SlotNames& names) {
    std::optional<std::string> material_id = array_item_text(ids, index);
    if (!material_id) material_id = array_item_text(settings_ids, index);
    // The id is taken from filament_ids first, then from filament_settings_id, then generated with
    // a two-digit minimum. Index 3 gives "GFA03" and index 12 gives "GFA12".
    if (!material_id) material_id = std::string("GFA") + (index < 10 ? "0" : "") + decimal_text(index);
    // `names` always has more than `index` entries, because the caller loops over names.size(). An
    // empty or missing name becomes "Slot N" with N counting from 1, so index 0 gives "Slot 1".
    const std::optional<std::string>& name = names[index];
    return json{
        {"material_id", std::move(*material_id)},
        {"preview_color", index < colours.size() ? normalize_preview_color(colours.at(index)) : default_preview_color},
        {"slot_id", static_cast<std::uint64_t>(index)},
        {"slot_name", name && !name->empty() ? *name : "Slot " + decimal_text(index + 1)},
    };
}

}  // namespace

json read_source_material_slots(const json& project, std::string_view model_settings_xml,
                                tinyxml2::XMLDocument& document) {
    const json& colours = optional_array_member(project, "filament_colour");
    const json& ids = optional_array_member(project, "filament_ids");
    const json& settings_ids = optional_array_member(project, "filament_settings_id");
    // The minimum of 1 ensures that a project with none of the three arrays still produces one
    // default slot.
    const std::size_t count = std::max<std::size_t>({colours.size(), ids.size(), settings_ids.size(), 1});

    // The parsed elements live in the caller's `document`, so they stay valid only while that
    // document does.
    const tinyxml2::XMLElement* root = parse_xml_root(document, model_settings_xml);
    if (!root) throw_source_material_slots_error("Metadata/model_settings.config is malformed");
    const SlotNames names = read_part_slot_names(*root, count);

    json slots = json::array();
    // The loop runs to names.size() and not to `count`, because part extruder numbers may have
    // added slots.
    for (std::size_t index = 0; index < names.size(); ++index) {
        slots.push_back(slot_record(index, colours, ids, settings_ids, names));
    }
    return slots;
}

std::string source_material_settings_parts(std::string_view target_json) {
    // Parses the target text and returns the result of read_settings_parts as compact JSON.
    return dump_compact(read_settings_parts(parse_json_text_labelled(target_json, "target data")));
}

std::string extract_source_material_slots(std::string_view project_json, std::string_view model_settings_xml,
                                          std::string_view target_json) {
    const json target = parse_json_text_labelled(target_json, "target data");
    read_settings_parts(target);
    const json project = parse_project_settings_config(project_json);
    // For prusa3 targets, the project is normalised and read by the prusa3 slot reader, and the
    // XML text is not used.
    if (is_prusa3_target(target)) return dump_compact(read_prusa3_material_slots(normalize_prusa3_project(project)));
    // The document is built with whitespace preserved, the same way read_model_object_metadata
    // builds its own.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    return dump_compact(read_source_material_slots(project, model_settings_xml, document));
}

}  // namespace zorvik
