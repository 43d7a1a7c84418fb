/*
 * Merges a registry machine document into a project template. merge_registry_into_template always
 * copies the machine identity keys. For FlashStudio or the compatibility kind, it also copies
 * registry members (all of them, or only compatibility members), unites the difference lists and
 * sets filament ids. The nozzle-size rename then rewrites profile names, the version is raised for
 * other slicers, and the template markers are set last. Every copied value goes through
 * copy_template_value, which turns printable_area points into trimmed text.
 */
#include "templates/registry_merge.hpp"

#include <stdexcept>
#include <string_view>

#include "templates/dotted_version.hpp"
#include "templates/key_sets.hpp"
#include "templates/python_text.hpp"

namespace zorvik {
namespace {

const std::string difference_list_key = "different_settings_to_system";

json copy_template_value(const std::string& key, const json& value) {
    // Only printable_area arrays are rewritten: [" 0x0 ", 5] becomes ["0x0", "5"].
    if (key != "printable_area" || !value.is_array()) return value;
    json points = json::array();
    for (const json& element : value) points.push_back(trim_whitespace(json_python_text(element)));
    return points;
}

void copy_registry_keys(json& template_value, const json& registry, const KeySet& keys) {
    if (!registry.is_object()) return;
    for (const std::string& key : keys) {
        const auto member = registry.find(key);
        // operator[] turns a null template into an object before inserting.
        if (member != registry.end()) template_value[key] = copy_template_value(key, *member);
    }
}

bool is_compatibility_member(const std::string& key) {
    // Example: "extruder_offset" and "machine_max_speed_x" qualify by prefix even though they are
    // not in the fixed set.
    return machine_settings_keys().contains(key) || key.starts_with("extruder_") || key.starts_with("machine_");
}

// Unites the registry's difference keys into the first entry of the template's list.
void merge_different_settings(json& template_value, const json& registry) {
    if (!registry.is_object()) return;
    const auto registry_list = registry.find(difference_list_key);
    if (registry_list == registry.end()) return;
    KeySet keys;
    parse_difference_list(*registry_list, keys);
    const json current = template_value.value(difference_list_key, json(nullptr));
    // A non-array current value, such as one string, joins the same set, and the list becomes one
    // joined entry, or empty when no keys remain.
    if (!current.is_array()) {
        parse_difference_list(current, keys);
        template_value[difference_list_key] = keys.empty() ? json::array() : json::array({join_key_set(keys)});
        return;
    }
    json entries = json::array();
    // Falsy elements become "", so null entries stay as empty entries rather than "None".
    for (const json& element : current) entries.push_back(truthy_python_text(element));
    if (entries.empty() && keys.empty()) {
        template_value[difference_list_key] = json::array();
        return;
    }
    // An empty list gains a first entry to hold the registry keys; entries after the first are
    // kept unchanged.
    if (entries.empty()) entries.push_back("");
    // Keys already in the first entry join the registry keys, and duplicates collapse in the set.
    parse_difference_list(entries[0], keys);
    entries[0] = join_key_set(keys);
    template_value[difference_list_key] = std::move(entries);
}

void apply_filament_settings_id(json& template_value, const json& registry) {
    json profile = registry.value("filament_settings_id", json(nullptr));
    // A falsy filament_settings_id such as [] or "" falls back to default_filament_profile.
    if (!json_truthy(profile)) profile = registry.value("default_filament_profile", json(nullptr));
    std::string name;
    if (profile.is_array()) {
        // Only the first element of an array names the profile; other types give no name, and
        // nothing changes.
        if (!profile.empty()) name = trim_whitespace(truthy_python_text(profile.at(0)));
    } else if (profile.is_string()) {
        name = trim_whitespace(profile.get_ref<const json::string_t&>());
    }
    if (name.empty() || !template_value.is_object()) return;
    const auto member = template_value.find("filament_settings_id");
    if (member == template_value.end()) return;
    if (member->is_array()) {
        // Every slot of an array member takes the one name; a blank string member stays as it is.
        for (json& element : *member) element = name;
    } else if (member->is_string() && !trim_whitespace(member->get_ref<const json::string_t&>()).empty()) {
        *member = name;
    }
}

// What the nozzle-size rename may add to one template: a replacement longer than the name
// it replaces, repeated in a long text, would otherwise grow with the product of the inputs.
constexpr std::size_t max_rename_growth = std::size_t{64} << 20;

// Replaces without rescanning inserted text, so a replacement containing `from` still ends.
// Nesting is bounded by the parser's depth limit; `growth_left` is spent by every hit that
// makes a text longer.
void replace_in_json_strings(json& value, std::string_view from, std::string_view to, std::size_t& growth_left) {
    if (value.is_string()) {
        auto& text = value.get_ref<json::string_t&>();
        std::size_t hits = 0;
        for (auto hit = text.find(from); hit != std::string::npos; hit = text.find(from, hit + from.size())) ++hits;
        if (hits == 0) return;
        const std::size_t growth = to.size() > from.size() ? to.size() - from.size() : 0;
        // The check divides instead of multiplying so it cannot overflow: with growth 3 and 10
        // left, 10/3 is 3, so 4 hits throw.
        if (growth != 0 && hits > growth_left / growth) {
            throw std::length_error("nozzle size rename grows the template by more than 64 MiB");
        }
        growth_left -= hits * growth;
        std::string out;
        out.reserve(text.size() - hits * from.size() + hits * to.size());
        std::size_t at = 0;
        // Each search resumes after the previous match, so replacing "aa" with "aaa" in "aaaa"
        // makes exactly two hits.
        for (auto hit = text.find(from); hit != std::string::npos; hit = text.find(from, at)) {
            out.append(text, at, hit - at).append(to);
            at = hit + from.size();
        }
        out.append(text, at);
        text = std::move(out);
    } else if (value.is_structured()) {
        for (json& element : value) replace_in_json_strings(element, from, to, growth_left);
    }
}

void rename_nozzle_size(json& template_value, const json& registry, const json& options) {
    const std::string legacy = member_python_text(options, "legacy_nozzle_size");
    const std::string replacement = member_python_text(options, "registry_nozzle_size");
    // Equal sizes, including both empty, leave nothing to rename, so default profiles are not
    // copied either.
    if (legacy == replacement) return;
    std::string model = truthy_python_text(registry.value("printer_model", json(nullptr)));
    // The registry's model wins; the template's model is used only when the registry's is falsy.
    if (model.empty()) model = truthy_python_text(template_value.value("printer_model", json(nullptr)));
    model = trim_whitespace(model);
    if (model.empty()) return;
    // Default profile names are copied first because they are also profile references, so the
    // registry's names get renamed too.
    copy_registry_keys(template_value, registry, default_profile_keys());
    // Example: model "M", legacy "0.4" and replacement "0.6" turn "M 0.4 nozzle" into "M 0.6
    // nozzle".
    const std::string from = model + " " + legacy + " nozzle";
    const std::string to = model + " " + replacement + " nozzle";
    if (template_value.is_object()) {
        // One growth budget covers every member of this template.
        std::size_t growth_left = max_rename_growth;
        for (const std::string& key : profile_reference_keys()) {
            const auto member = template_value.find(key);
            if (member != template_value.end()) replace_in_json_strings(*member, from, to, growth_left);
        }
    }
    // A non-empty registry filament name then replaces any renamed filament ids.
    apply_filament_settings_id(template_value, registry);
}

}  // namespace

json merge_registry_into_template(json template_value, const json& registry, const json& options,
                                  const std::string& kind) {
    const bool flash_studio = trim_whitespace(member_python_text(options, "slicer_id")) == "FlashStudio";
    const bool compatibility = kind == "compatibility";
    copy_registry_keys(template_value, registry, machine_identity_keys());
    if (flash_studio || compatibility) {
        if (registry.is_object()) {
            for (const auto& [key, value] : registry.items()) {
                if (flash_studio || is_compatibility_member(key)) template_value[key] = copy_template_value(key, value);
            }
        }
        merge_different_settings(template_value, registry);
        apply_filament_settings_id(template_value, registry);
    }
    rename_nozzle_size(template_value, registry, options);
    if (!flash_studio) {
        const std::string version = member_python_text(options, "source_version");
        if (!version.empty() &&
            (compatibility || compare_dotted_versions(template_value.value("version", json(nullptr)), version))) {
            template_value["version"] = version;
        }
    }
    // These members are removed even when copied from the registry, and name and from are set
    // last, so no copied value survives for them.
    for (const char* key : {"type", "instantiation", "inherits"}) template_value.erase(key);
    template_value["name"] = "project_settings";
    template_value["from"] = "project";
    return template_value;
}

}  // namespace zorvik
