#include "project_settings/road_builtin_filament_snapshot.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "common/input_readers.hpp"
#include "common/key_table.hpp"
#include "common/setting_keys.hpp"
#include "slots/slots.hpp"

namespace zorvik {
namespace {

struct SnapshotRule {
    bool material_source_override = false;
    std::string selection;
    std::int64_t group_size = 1;
};

// Each key's rule (a later rule wins), keyed by views into the target document and sorted by key.
struct RuleTable {
    std::vector<SnapshotRule> rules;
    KeyTable<const SnapshotRule*> of_key;
};

RuleTable read_rule_table(const json& filament_snapshot) {
    RuleTable table;
    const json& rules = filament_snapshot.at("array_rules");
    table.rules.reserve(rules.size());  // `of_key` points into it
    for (const json& rule : rules) {
        if (!rule.is_object() || rule.value("merged_only", false)) continue;
        const SnapshotRule& entry = table.rules.emplace_back(
            SnapshotRule{rule.value("material_source_override", false), rule.value("selection", std::string()),
                         rule.value("group_size", std::int64_t{1})});
        for (const json& key : rule.at("keys")) {
            if (key.is_string()) table.of_key.emplace_back(key.get_ref<const std::string&>(), &entry);
        }
    }
    // Listed in rule order: the later rule's entry is the one kept.
    keep_last_per_key(table.of_key);
    return table;
}

const SnapshotRule* find_rule(const RuleTable& table, std::string_view key) {
    const SnapshotRule* const* found = find_in_key_table(table.of_key, key);
    return found == nullptr ? nullptr : *found;
}

bool is_variant_aware(const RuleTable& table) {
    const SnapshotRule* variant = find_rule(table, "filament_extruder_variant");
    const SnapshotRule* self_index = find_rule(table, "filament_self_index");
    return variant && variant->material_source_override && self_index && selection_shape(self_index->selection) == SlotKeyShape::slot_index;
}

// Slots often share a preset: each distinct preset (with its name) is read once, in the order the
// slots first use it, so every check meets the same first slot, and names it, as a walk over the
// slots would.
// Each key's values are taken over from the presets once read, so what a later key's rule reads
// of a preset (the width of its own variant list) is read before.
struct DistinctPresets {
    std::vector<json*> profiles;
    std::vector<const std::string*> names;
    std::vector<std::size_t> of_slot;    // the distinct preset each slot uses
    std::vector<std::size_t> last_slot;  // the last slot each distinct preset fills
    std::vector<std::optional<std::size_t>> variant_widths;  // its own filament_extruder_variant list's size
};

DistinctPresets distinct_presets(const std::vector<json*>& profiles, const std::vector<std::string>& names) {
    DistinctPresets distinct;
    distinct.of_slot.reserve(profiles.size());
    std::map<std::pair<const json*, std::string_view>, std::size_t> seen;
    for (std::size_t slot = 0; slot < profiles.size(); ++slot) {
        const auto [entry, added] = seen.try_emplace({profiles[slot], names[slot]}, distinct.profiles.size());
        if (added) {
            const json& profile = *profiles[slot];
            const auto variants = profile.find("filament_extruder_variant");
            distinct.profiles.push_back(profiles[slot]);
            distinct.names.push_back(&names[slot]);
            distinct.last_slot.push_back(slot);
            distinct.variant_widths.push_back(variants != profile.end() && variants->is_array()
                                                  ? std::optional<std::size_t>(variants->size())
                                                  : std::nullopt);
        }
        distinct.of_slot.push_back(entry->second);
        distinct.last_slot[entry->second] = slot;
    }
    return distinct;
}

// The recorded default of a key, or nullptr; points into the target document.
const json* find_native_schema_default(const json& filament_snapshot, std::string_view key) {
    const auto defaults = filament_snapshot.find("native_schema_defaults");
    if (defaults == filament_snapshot.end()) return nullptr;
    if (!defaults->is_object()) throw_project_settings_error("filament snapshot native_schema_defaults must be an object");
    const auto values = defaults->find("values");
    if (values == defaults->end()) return nullptr;
    if (!values->is_object()) {
        throw_project_settings_error("filament snapshot native_schema_defaults.values must be an object");
    }
    const auto value = values->find(key);
    return value == values->end() ? nullptr : &*value;
}

void collect_variant_lists(const DistinctPresets& presets, const json& filament_snapshot, SlotVariants& variants) {
    std::vector<std::vector<std::string>> per_preset;
    per_preset.reserve(presets.profiles.size());
    for (std::size_t index = 0; index < presets.profiles.size(); ++index) {
        const json& profile = *presets.profiles[index];
        const std::string& name = *presets.names[index];
        const json* value = nullptr;
        if (const auto own = profile.find("filament_extruder_variant"); own != profile.end()) {
            value = &*own;
        } else {
            value = find_native_schema_default(filament_snapshot, "filament_extruder_variant");
        }
        if (!value || !value->is_array() || value->empty()) {
            throw_project_settings_error("native material profile '" + name +
                                         "' has no resolved filament_extruder_variant list");
        }
        std::vector<std::string> variants;
        variants.reserve(value->size());
        for (const json& entry : *value) {
            if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) {
                throw_project_settings_error("native material profile '" + name +
                                             "' has an invalid filament_extruder_variant entry");
            }
            variants.push_back(entry.get<std::string>());
        }
        per_preset.push_back(std::move(variants));
    }
    variants.lists = std::move(per_preset);
    variants.of_slot = presets.of_slot;
}

// The ignored keys in order, checked when first asked for: a snapshot that never meets a
// setting key never reads them.
class IgnoredKeys {
public:
    explicit IgnoredKeys(const json& filament_snapshot) : filament_snapshot_(filament_snapshot) {}

    // Asked in key order, from `cursor` on (0 for a new walk): the walk goes through the list once.
    bool contains(std::string_view key, std::size_t& cursor) {
        if (!read_) read();
        while (cursor < keys_.size() && keys_[cursor] < key) ++cursor;
        return cursor < keys_.size() && keys_[cursor] == key;
    }

private:
    void read() {
        read_ = true;
        const auto ignored = filament_snapshot_.find("ignored_native_profile_keys");
        if (ignored == filament_snapshot_.end()) return;
        if (!ignored->is_array()) {
            throw_project_settings_error("filament snapshot ignored_native_profile_keys must be an array");
        }
        for (const json& entry : *ignored) {
            if (entry.is_string()) keys_.push_back(entry.get_ref<const std::string&>());
        }
        std::sort(keys_.begin(), keys_.end());
    }

    const json& filament_snapshot_;
    bool read_ = false;
    std::vector<std::string_view> keys_;
};

// Every setting key of the presets and the schema defaults once, in order; views into them.
std::vector<std::string_view> key_universe(const DistinctPresets& presets, const json& filament_snapshot) {
    std::vector<std::string_view> keys;
    IgnoredKeys ignored(filament_snapshot);
    // Each object lists its keys in order: merging the lists keeps them so.
    const auto add = [&](const json& object) {
        const std::size_t merged = keys.size();
        std::size_t cursor = 0;
        for (const auto& [key, value] : object.get_ref<const json::object_t&>()) {
            if (!is_profile_metadata_key(key) && !ignored.contains(key, cursor)) keys.push_back(key);
        }
        std::inplace_merge(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(merged), keys.end());
    };
    for (const json* profile : presets.profiles) add(*profile);
    if (const auto defaults = filament_snapshot.find("native_schema_defaults");
        defaults != filament_snapshot.end() && defaults->is_object()) {
        if (const auto values = defaults->find("values"); values != defaults->end()) {
            if (!values->is_object()) {
                throw_project_settings_error("filament snapshot native_schema_defaults.values must be an object");
            }
            add(*values);
        }
    }
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// A default as one slot's group: a non-empty array as it is, anything else wrapped.
json normalize_schema_default(const json& value, std::string_view key) {
    if (!value.is_array()) return json::array({value});
    if (value.empty()) throw_project_settings_error("native schema default for '" + std::string(key) + "' must not be empty");
    return value;
}

// Takes the preset's value over.
json slot_group(json& profile, const std::string& name, std::string_view key, const json& filament_snapshot) {
    const auto held = profile.find(key);
    if (held != profile.end() && !(held->is_array() && held->empty())) {
        return held->is_array() ? std::move(*held) : json::array({std::move(*held)});
    }
    const json* fallback = find_native_schema_default(filament_snapshot, key);
    if (!fallback) {
        throw_project_settings_error("native material profile '" + name + "' " +
                                     (held != profile.end() ? "has an empty slice setting '" : "omits slice setting '") +
                                     std::string(key) + "' and the exact target has no recorded native schema default");
    }
    return normalize_schema_default(*fallback, key);
}

bool wide_group_allowed(const SnapshotRule* rule, bool variant_aware, std::optional<std::size_t> variant_width,
                        std::size_t width) {
    if (rule && rule->material_source_override && rule->selection == "default_or_group") return true;
    if (variant_aware && variant_width == width) return true;
    return rule && rule->group_size >= 0 && static_cast<std::size_t>(rule->group_size) == width;
}

// Material keys that the composition of a project holding compact values reads or rewrites by
// name (the slot count, identities, colours, variants, the host's effective settings): these stay
// ordinary arrays. Roads that move slots value by value expand the compact values first. Sorted.
constexpr std::array<std::string_view, 11> keys_read_by_name = {
    "filament_change_length",
    "filament_colour",
    "filament_compatible_printers",
    "filament_diameter",
    "filament_extruder_variant",
    "filament_ids",
    "filament_multi_colour",
    "filament_prime_volume",
    "filament_settings_id",
    "filament_type",
    "filament_vendor",
};

// From this many slots a material key whose presets each hold one text is held as one compact
// value (slots/slots.hpp) instead of a value per slot; below it the array costs less.
constexpr std::size_t compact_from_slots = 8;

// Whether a per-slot value of `key` over `slots` slots is held compactly.
bool held_compactly(std::string_view key, std::size_t slots) {
    return slots >= compact_from_slots && !std::binary_search(keys_read_by_name.begin(), keys_read_by_name.end(), key);
}

// The compact value of one text per slot, each slot's text its preset's; nothing when a preset
// holds something else, or a text the library cannot write (refused where the array is written).
std::optional<json> compact_slot_texts(const DistinctPresets& presets, const std::vector<json>& groups) {
    MatrixCells cells;
    cells.texts.reserve(groups.size());
    for (const json& group : groups) {
        const json& value = group.front();
        if (!value.is_string()) return std::nullopt;
        try {
            cells.texts.push_back(dump_compact(value));
        } catch (const json::type_error&) {
            return std::nullopt;
        }
    }
    cells.cells.assign(presets.of_slot.begin(), presets.of_slot.end());
    return compact_matrix(cells);
}

json material_value(const DistinctPresets& presets, const std::string& key, const SnapshotRule* rule,
                    bool variant_aware, const json& filament_snapshot) {
    std::vector<json> groups;
    groups.reserve(presets.profiles.size());
    std::size_t width = 0;
    for (std::size_t index = 0; index < presets.profiles.size(); ++index) {
        const std::string& name = *presets.names[index];
        json group = slot_group(*presets.profiles[index], name, key, filament_snapshot);
        if (index == 0) width = group.size();
        if (group.size() != width) {
            throw_project_settings_error("native material field '" + key + "' has incompatible group widths in '" +
                                         *presets.names[0] + "' and '" + name + "'");
        }
        if (width >= 2 && !wide_group_allowed(rule, variant_aware, presets.variant_widths[index], width)) {
            throw_project_settings_error("native material field '" + key + "' in '" + name +
                                         "' has unsupported group width " + std::to_string(width) +
                                         " for its native role");
        }
        groups.push_back(std::move(group));
    }
    if (width == 1 && held_compactly(key, presets.of_slot.size())) {
        if (std::optional<json> compact = compact_slot_texts(presets, groups)) return std::move(*compact);
    }
    // One slot: its preset's group is the value.
    if (presets.of_slot.size() == 1) return std::move(groups.front());
    json combined = json::array();
    json::array_t& entries = combined.get_ref<json::array_t&>();
    entries.reserve(width * presets.of_slot.size());
    for (std::size_t slot = 0; slot < presets.of_slot.size(); ++slot) {
        const std::size_t index = presets.of_slot[slot];
        json::array_t& group = groups[index].get_ref<json::array_t&>();
        // A preset's last slot takes its group itself.
        if (presets.last_slot[index] == slot) {
            entries.insert(entries.end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
        } else {
            entries.insert(entries.end(), group.begin(), group.end());
        }
    }
    return combined;
}

json shared_value(const DistinctPresets& presets, const std::string& key, const json& filament_snapshot,
                  bool& defaults_only) {
    json* shared = nullptr;
    std::size_t first_holder = 0;
    bool some_lack = false;
    for (std::size_t index = 0; index < presets.profiles.size(); ++index) {
        json& profile = *presets.profiles[index];
        const auto held = profile.find(key);
        if (held == profile.end()) {
            some_lack = true;
            continue;
        }
        if (!shared) {
            shared = &*held;
            first_holder = index;
        } else if (*held != *shared) {
            throw_project_settings_error("native material profiles disagree on non-material setting '" + key +
                                         "' between '" + *presets.names[first_holder] + "' and '" +
                                         *presets.names[index] + "'; select profiles with a shared value");
        }
    }
    const json* fallback = find_native_schema_default(filament_snapshot, key);
    if (shared && some_lack && !(fallback && *fallback == *shared)) {
        throw_project_settings_error("native material profile '" + *presets.names[first_holder] +
                                     "' defines non-material setting '" + key +
                                     "' while another selected profile omits it; no matching native schema "
                                     "default is recorded");
    }
    // A key known only from the schema defaults always has one.
    defaults_only = shared == nullptr;
    return shared ? std::move(*shared) : *fallback;
}

}  // namespace

json repeated_slot_text(std::string_view key, const json& text, std::size_t slots) {
    if (held_compactly(key, slots)) {
        try {
            return compact_matrix({{dump_compact(text)}, std::vector<std::uint32_t>(slots, 0)});
        } catch (const json::type_error&) {
            // A text the library cannot write stays in the array, to be refused where it is written.
        }
    }
    return json::array_t(slots, text);
}

json compose_filament_snapshot(const std::vector<json*>& profiles, const std::vector<std::string>& names,
                               const json& target, SlotVariants& variants,
                               std::set<std::string, std::less<>>* defaults_only_keys) {
    if (profiles.empty() || profiles.size() != names.size()) {
        throw_project_settings_error("native source must select one exact filament profile for every source material");
    }
    const json& filament_snapshot = target.at("package_dialect").at("filament_snapshot");
    const RuleTable rules = read_rule_table(filament_snapshot);
    const bool variant_aware = is_variant_aware(rules);
    const DistinctPresets presets = distinct_presets(profiles, names);
    variants = {};
    if (variant_aware) collect_variant_lists(presets, filament_snapshot, variants);

    json snapshot = json::object();
    json::object_t& members = snapshot.get_ref<json::object_t&>();
    // The keys come in order, as the rule table lists its own: each is met walking the table once.
    auto next_rule = rules.of_key.begin();
    for (const std::string_view view : key_universe(presets, filament_snapshot)) {
        while (next_rule != rules.of_key.end() && next_rule->first < view) ++next_rule;
        const SnapshotRule* rule =
            next_rule != rules.of_key.end() && next_rule->first == view ? next_rule->second : nullptr;
        std::string key(view);
        const bool material = rule ? rule->material_source_override : is_material_setting_key(key);
        json value;
        if (material) {
            value = material_value(presets, key, rule, variant_aware, filament_snapshot);
        } else {
            bool defaults_only = false;
            value = shared_value(presets, key, filament_snapshot, defaults_only);
            if (defaults_only && defaults_only_keys) defaults_only_keys->insert(key);
        }
        // The keys come in order: each goes at the end.
        members.emplace_hint(members.end(), std::move(key), std::move(value));
    }
    const auto types = snapshot.find("filament_type");
    if (types == snapshot.end() || !types->is_array() || types->size() != profiles.size()) {
        throw_project_settings_error("selected native filament profiles must each provide one material type per slot");
    }
    return snapshot;
}

}  // namespace zorvik
