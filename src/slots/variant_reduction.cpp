/*
 * Reduces projects saved once per extruder variant to one value per slot. filament_self_index is
 * read as runs of slot numbers, and the first position of each run picks the kept entry.
 * Per-extruder arrays holding whole multiples per slot keep each slot's leading entries.
 * keep_first_variant_per_slot changes nothing when the index fails the check.
 */
#include "slots/variant_reduction.hpp"

#include <charconv>
#include <string>
#include <vector>

#include "common/setting_keys.hpp"
#include "slots/slot_keys.hpp"
#include "slots/slots.hpp"

namespace zorvik {
namespace {

constexpr std::string_view self_index_key = "filament_self_index";

}  // namespace

// Runs of one number are a slot's variants. Each run must start at the next number, up to slots,
// and exactly slots runs must appear, else the answer is empty. Example: ["1","1","2","2"] with
// slots 2 gives {0, 2}.
std::vector<std::size_t> first_variant_positions(const json& self_index, std::uint64_t slots) {
    std::vector<std::size_t> first;
    std::uint64_t previous = 0;
    for (std::size_t position = 0; position < self_index.size(); ++position) {
        const json& entry = self_index[position];
        if (!entry.is_string()) return {};
        const std::string& text = entry.get_ref<const std::string&>();
        std::uint64_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size()) return {};
        // A repeat of the previous number is a further variant of the same slot.
        if (number == previous) continue;
        if (number != previous + 1 || number > slots) return {};
        first.push_back(position);
        previous = number;
    }
    if (first.size() != slots) return {};
    return first;
}

bool reads_slot_variants(const json& filament_snapshot) {
    const auto rules = filament_snapshot.find("array_rules");
    if (rules == filament_snapshot.end() || !rules->is_array()) return false;
    for (const json& rule : *rules) {
        // Only a rule whose selection makes slot numbers counts, and only if it names
        // filament_self_index among its keys.
        if (!rule.is_object() || rule_shape(rule) != SlotKeyShape::slot_index) continue;
        const auto keys = rule.find("keys");
        if (keys == rule.end() || !keys->is_array()) continue;
        for (const json& key : *keys) {
            if (key == self_index_key) return true;
        }
    }
    return false;
}

void keep_first_variant_per_slot(json& project) {
    if (!project.is_object()) return;
    const auto self_index = project.find(self_index_key);
    if (self_index == project.end() || !self_index->is_array()) return;
    const std::uint64_t slots = project_slot_count(project);
    const std::size_t variants = self_index->size();
    // No more index entries than slots means the project already holds one value per slot.
    if (variants <= slots) return;
    const std::vector<std::size_t> first = first_variant_positions(*self_index, slots);
    if (first.empty()) return;
    for (auto& [key, value] : project.items()) {
        // Only slot arrays with exactly one entry per variant are cut; others keep their length.
        if (!value.is_array() || value.size() != variants || !is_slot_array_key(key)) continue;
        json kept = json::array();
        for (const std::size_t position : first) kept.push_back(std::move(value[position]));
        value = std::move(kept);
    }
    json numbers = json::array();
    for (std::uint64_t slot = 1; slot <= slots; ++slot) numbers.push_back(std::to_string(slot));
    // The index now names each slot once, matching the reduced arrays.
    project[std::string(self_index_key)] = std::move(numbers);
}

void keep_first_entry_per_slot(json& project, std::uint64_t slots) {
    if (slots == 0) return;
    for (auto& [key, value] : project.items()) {
        const bool vector = key == "flush_volumes_vector";
        if (!value.is_array() || (!vector && !is_per_extruder_key(key))) continue;
        const std::uint64_t width = vector ? 2 : 1;
        const std::uint64_t length = value.size();
        // Example: 8 flush vector entries for 2 slots give groups of 4, each keeping its first 2.
        // A length of at most one group per slot, or not a whole multiple, is skipped.
        if (length <= width * slots || length % (width * slots) != 0) continue;
        value = keep_first_slot_entries(value, slots, length / slots, width);
    }
}

}  // namespace zorvik
