/*
 * Rewrites an extruder metadata value in model settings from a source extruder number to its
 * 1-based slot in the final project. The mapping uses the record's per-source-slot output indexes.
 * next_extruder_metadata walks the later sibling metadata elements to find the next one keyed
 * extruder.
 */
#include <charconv>
#include <cstdint>

#include "common/message_excerpt.hpp"
#include "metadata/model_settings.hpp"
#include "metadata/strict_input.hpp"
#include "metadata/xml_text.hpp"

namespace zorvik {
namespace {

// A source extruder number: digits only, the whole text, within 64 bits.
bool read_extruder_number(std::string_view text, std::uint64_t& number) {
    // Empty text and any non-digit are refused. from_chars then refuses a value past 64 bits, and
    // it must consume the whole text.
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

tinyxml2::XMLElement* next_extruder_metadata(tinyxml2::XMLElement& extruder) {
    for (tinyxml2::XMLElement* next = extruder.NextSiblingElement("metadata"); next != nullptr;
         next = next->NextSiblingElement("metadata")) {
        const char* key = next->Attribute("key");
        if (key != nullptr && std::string_view(key) == "extruder") return next;
    }
    return nullptr;
}

bool remap_extruder_metadata(tinyxml2::XMLElement& extruder, const MetadataObjectRecord& record, std::size_t slot_count,
                             bool allow_excluded) {
    const char* value = extruder.Attribute("value");
    if (value == nullptr) throw_metadata_components_error(record.label + " has an empty extruder mapping");

    const std::string_view text(value);
    std::uint64_t number = 0;
    // Source numbers are 1-based: with three source slots, "2" reads index 1 of
    // source_slot_output_indexes, while "0" and "4" are refused.
    if (!read_extruder_number(text, number) || number < 1 || number > record.source_slot_output_indexes.size()) {
        throw_metadata_components_error(record.label + " has an unmapped source extruder " + quote_excerpt(text));
    }
    const std::uint64_t slot = record.source_slot_output_indexes[number - 1];
    // A slot below slot_count is written back 1-based, so slot 0 becomes "1". A slot equal to
    // slot_count marks an excluded extruder and returns false only when allow_excluded is set. Any
    // other slot is refused.
    if (slot < slot_count) {
        extruder.SetAttribute("value", std::to_string(slot + 1).c_str());
        return true;
    }
    if (allow_excluded && slot == slot_count) return false;
    throw_metadata_components_error(record.label + " maps an extruder outside the final project slots");
}

}  // namespace zorvik
