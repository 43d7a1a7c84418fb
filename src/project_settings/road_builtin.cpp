#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/input_readers.hpp"
#include "common/json_free.hpp"
#include "common/json_parse_dom.hpp"
#include "common/project_settings_error.hpp"
#include "common/request_fields.hpp"
#include "project_settings/project_settings.hpp"
#include "project_settings/result.hpp"
#include "project_settings/road_builtin_source.hpp"
#include "prusa3/prusa3.hpp"
#include "source_materials/source_materials.hpp"
#include "targets/targets.hpp"

namespace fs = std::filesystem;

namespace zorvik {

namespace {

// Only the target's own native material bindings read these, and the built-in road hands its
// project to the core with the presets it selected itself. The material bindings are read only
// for a request that names material identities. The material contract and the package parts that
// describe the members of a saved package are read only by other calls; of the metadata components
// the result reads only the few that its metadata defaults name. Of the process contract's fields
// (a table left empty of the others) only those of the process settings a request sets are read.
constexpr std::array<std::string_view, 19> unread_target_members = {
    "material_bindings",
    "material_profiles",
    "target_parameter_sets",
    "material_settings_contract",
    "package_dialect/namespaces",
    "package_dialect/root_external_metadata_names",
    "package_dialect/root_metadata",
    "package_dialect/root_metadata_merge_policy",
    "package_dialect/settings_parts",
    "package_dialect/slice_headers",
    "package_dialect/source_identity",
    "package_dialect/metadata_components/content_types",
    "package_dialect/metadata_components/custom_gcode_per_layer",
    "package_dialect/metadata_components/cut_information",
    "package_dialect/metadata_components/filament_sequence",
    "package_dialect/metadata_components/layer_config_ranges",
    "package_dialect/metadata_components/model_relationships",
    "package_dialect/metadata_components/resources",
    "process_settings_contract/fields/*"};

// A PrusaSlicer 3 target's road reads only its contract, its format, its process and material
// contracts and, as above, its material bindings; of the process contract, a request without
// process overrides or merges reads none within (the last members).
constexpr std::array<std::string_view, 13> unread_prusa3_members = {
    "material_bindings",
    "material_profiles",
    "target_parameter_sets",
    "build_plate_bindings",
    "machine_bindings",
    "package_dialect",
    "native_project_defaults",
    "process_settings_contract/fields",
    "process_settings_contract/aliases",
    "process_settings_contract/enum_aliases",
    "process_settings_contract/unsupported_fields",
    "process_settings_contract/value_aliases",
    "process_settings_contract/source"};
constexpr std::size_t process_contract_parts = 6;

// The members of the core's request that may set a process setting: those of its process
// settings and those beyond the members every request may hold. Nothing for a request the road
// refuses or whose process settings are no object, which reads the contract's fields whole.
// `core` keeps the core request worked out here (without the palette), if the road accepts it.
std::optional<std::vector<std::string>> process_setting_keys(const json& request, std::optional<json>& core) {
    // The palette sets no process setting, and the core request only passes it on: it stays out
    // of the copy.
    json members = json::object();
    if (request.is_object()) {
        for (const auto& [key, value] : request.items()) {
            if (key != "source_materials") members.emplace(key, value);
        }
    } else {
        members = request;
    }
    try {
        core = builtin_core_request(std::move(members));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::vector<std::string> keys;
    for (const auto& [key, value] : core->items()) {
        if (key == "process_settings") {
            if (!value.is_object()) return std::nullopt;
            for (const auto& [setting, setting_value] : value.items()) keys.push_back(setting);
        } else if (!is_fixed_request_field(key)) {
            keys.push_back(key);
        }
    }
    return keys;
}

// The unread members; the contract's fields are built for the `kept` keys alone unless `fields_read`.
UnreadTargetMembers unread_members(const json& request, bool fields_read,
                                   std::span<const std::string_view> kept = {}) {
    const std::size_t skipped = request.contains("material_uid") || request.contains("material_uids") ? 1 : 0;
    const std::size_t prusa3_parts_read = prusa3_request_reads_process_contract(request) ? process_contract_parts : 0;
    return {std::span<const std::string_view>(unread_target_members)
                .subspan(skipped, unread_target_members.size() - skipped - (fields_read ? 1 : 0)),
            "prusa3",
            std::span<const std::string_view>(unread_prusa3_members)
                .subspan(skipped, unread_prusa3_members.size() - skipped - prusa3_parts_read),
            kept};
}

// Whether one of the keys is an alias whose field the table built for the keys lacks: its field
// is known only once the aliases are read.
bool lacks_an_aliased_field(const json& target, const std::vector<std::string>& keys) {
    const auto contract = target.find("process_settings_contract");
    if (contract == target.end() || !contract->is_object()) return false;
    const auto aliases = contract->find("aliases");
    if (aliases == contract->end() || !aliases->is_object()) return false;
    const auto fields = contract->find("fields");
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
        const auto alias = aliases->find(key);
        if (alias == aliases->end()) return false;
        return !alias->is_string() || fields == contract->end() || !fields->is_object() ||
               !fields->contains(alias->get_ref<const std::string&>());
    });
}

// The target document for a built-in request: its process contract's fields built for the keys
// the request may set alone, or whole where one of them is an alias.
json load_builtin_target(const json& request, const std::string& slicer_id, const std::string& version,
                         const fs::path& data_root, const OpenedDataRoot& opened, JsonParseScratch& scratch,
                         std::optional<json>& core) {
    const auto load = [&](const UnreadTargetMembers& unread) {
        return load_packaged_target_document(slicer_id, version, data_root, unread, opened, &scratch);
    };
    const std::optional<std::vector<std::string>> keys = process_setting_keys(request, core);
    if (!keys) return load(unread_members(request, true));
    const std::vector<std::string_view> kept(keys->begin(), keys->end());
    json target = load(unread_members(request, false, kept));
    if (lacks_an_aliased_field(target, *keys)) target = load(unread_members(request, true));
    return target;
}

// The built-in road on the parsed request, canonical data and target document.
json compose_builtin_source(const json& request, const json& canonical, const json& target,
                            const fs::path& native_sources_root, std::optional<json>& core) {
    if (is_prusa3_target(target)) {
        Prusa3CatalogReading catalog{native_sources_root, std::nullopt};
        if (request.is_object() && request.contains("source_materials") && !request.at("source_materials").is_null() &&
            !request.at("source_materials").empty()) {
            // The check reads the selected names alone; only a resolution that is not ready is read whole.
            json resolution = resolve_prusa3_materials(request, target, catalog, SlotRecords::names_only);
            if (!resolution.at("ready").get<bool>()) {
                resolution = resolve_prusa3_materials(request, target, catalog);
                const std::string message = resolution.at("issues").at(0).at("message").get<std::string>();
                throw_project_settings_error(message, dump_compact(resolution));
            }
        }
        return compose_prusa3_builtin_source(request, target, catalog);
    }
    if (!request.is_object() || !canonical.is_object() || !target.is_object()) {
        throw_project_settings_error("built-in project source inputs must be JSON objects");
    }
    return compose_builtin_native_source(request, canonical, target, native_sources_root, false,
                                         core ? &*core : nullptr);
}

// The canonical data as parse_json reads it, checked but left unbuilt (null) for a PrusaSlicer 3
// target, whose road reads none of it: its text, followed by json_dom_padding readable bytes, is
// checked where it lies.
json read_canonical_data(std::string_view text, const json& target, JsonParseScratch& scratch) {
    if (!is_prusa3_target(target)) return parse_json(text);
    // Left to the library, the text gets its refusal as parse_json reads it. A "-0", which the
    // readers build apart, makes no difference to a check.
    if (!parse_json_dom_in_place(text, scratch)) return parse_json(text);
    return json();
}

// The built-in road on the parsed request, its data files read by the scratch's parser.
json compose_builtin_document(const json& request, const fs::path& data_root, JsonParseScratch& scratch) {
    const std::string version = request.at("application_version").get<std::string>();
    const std::string slicer_id = request.at("slicer_id").get<std::string>();
    json target;
    std::string canonical_text;
    std::optional<json> core;
    try {
        // Every file of the lookup is read below the data root opened once.
        const OpenedDataRoot opened(data_root);
        target = load_builtin_target(request, slicer_id, version, data_root, opened, scratch, core);
        canonical_text = read_native_source_text(data_root, opened, "translations/canonical.json", json_dom_padding);
    } catch (const fs::filesystem_error& error) {
        // The entry reads the data itself; a file-system failure names the road, not the platform call.
        throw_project_settings_error(std::string("native project source file access failed: ") + error.what());
    }
    json result = translate_data_failures("built-in project source", "native project source", [&] {
        const json canonical = read_canonical_data(canonical_text, target, scratch);
        return compose_builtin_source(request, canonical, target, data_root / "native_project_sources", core);
    });
    empty_innermost_first(target);
    return result;
}

}  // namespace

json compose_builtin_project_settings_document(const json& request, const fs::path& data_root) {
    JsonParseScratch scratch;
    return compose_builtin_document(request, data_root, scratch);
}

std::string compose_builtin_project_settings(std::string_view request_json, const fs::path& data_root) {
    // One parser reads the request and every data file the road checks.
    JsonParseScratch scratch;
    json result = compose_builtin_document(parse_json(request_json, &scratch), data_root, scratch);
    std::string text = translate_data_failures("built-in project source", "native project source", [&] {
        return write_composition_result_text(result);
    });
    empty_innermost_first(result);
    return text;
}

namespace {

// The resolution of the request: the built-in composition in its resolve-only mode.
json resolve_materials(const json& request, const fs::path& data_root) {
    const std::string version = require_text_field(request, "application_version", "material selection");
    const std::string slicer_id = require_text_field(request, "slicer_id", "material selection");
    // The selection reads no process setting: the contract's fields are built as they are.
    const json target = load_packaged_target_document(slicer_id, version, data_root, unread_members(request, true));
    const fs::path native_root = data_root / "native_project_sources";
    if (is_prusa3_target(target)) {
        Prusa3CatalogReading catalog{native_root, std::nullopt};
        return resolve_prusa3_materials(request, target, catalog);
    }
    const json canonical =
        parse_json_object_text(read_native_source_text(data_root, "translations/canonical.json"), "canonical data");
    return compose_builtin_native_source(request, canonical, target, native_root, true);
}

}  // namespace

std::string resolve_project_materials(std::string_view request_json, const fs::path& data_root) {
    return translate_data_failures("material selection", "native material selection",
                                   [&] { return dump_compact(resolve_materials(parse_json(request_json), data_root)); });
}

json resolve_project_materials_document(const json& request, const fs::path& data_root) {
    return translate_data_failures("material selection", "native material selection",
                                   [&] { return resolve_materials(request, data_root); });
}

}  // namespace zorvik
