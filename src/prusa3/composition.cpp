/*
 * Composes a PrusaSlicer 3 project for a request against a target. It checks the request's
 * hardware, modes and sheet against the project's first config container, then applies process
 * overrides, source materials, wipe-tower settings and the print preset name in that order. It
 * wraps the project with its flattened effective settings, an identity slot projection and
 * metadata defaults, and lays any merged-source members on top. compose_prusa3_project_settings
 * starts from a given project. compose_prusa3_builtin_source starts from a catalog source, or
 * reuses the project the material check already composed when reading.checked_source is set.
 */
#include "prusa3/prusa3.hpp"

#include <cstdint>
#include <string_view>

#include "common/builtin_targets.hpp"
#include "common/request_fields.hpp"
#include "common/project_preset_name.hpp"
#include "common/value_text.hpp"
#include "prusa3/catalog.hpp"
#include "prusa3/flatten.hpp"
#include "prusa3/material_source.hpp"
#include "prusa3/merge.hpp"
#include "prusa3/native_number.hpp"
#include "prusa3/native_project.hpp"
#include "prusa3/override_value.hpp"
#include "prusa3/process_override.hpp"
#include "prusa3/request_contract.hpp"
#include "prusa3/source_materials.hpp"

namespace zorvik {
namespace {

// A value that is not text never matches, so a number or null in a mode field is refused like an
// unknown text.
bool is_one_of(const json& value, std::initializer_list<const char*> texts) {
    if (!value.is_string()) return false;
    for (const char* text : texts) {
        if (value.get_ref<const std::string&>() == text) return true;
    }
    return false;
}

// A member counts as given unless it is absent, null, or an empty array or object; an empty text,
// false or zero still counts.
bool has_nonempty(const json& request, const char* key) {
    const auto member = request.find(key);
    return member != request.end() && !member->is_null() && !(member->is_array() && member->empty()) &&
           !(member->is_object() && member->empty());
}

// The count as a 32-bit integer (a real is truncated); a number beyond that range would have no
// defined conversion, so it is refused.
std::int64_t read_tool_count_as_int32(const json& value) {
    if (!value.is_number()) return value.get<std::int32_t>();  // the library's type error
    const double number = value.get<double>();
    // The bounds lie one beyond the 32-bit range so that a real such as 2147483647.9 passes and
    // truncates to 2147483647, while 2147483648.0 is refused; NaN fails both comparisons and is
    // refused too.
    if (!(number > -2147483649.0 && number < 2147483648.0)) {
        throw_prusa3_error("hw_config.tool_count is outside the 32-bit range");
    }
    // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (value.is_number_float()) return static_cast<std::int32_t>(number);
    return value.get<std::int64_t>();
}

// The canonical machine identity of a native hardware configuration ("prusa:mk4s", "prusa:xl-5t").
std::string prusa3_machine_uid(const json& hw_config) {
    // Each run of non-alphanumeric characters in the model becomes one hyphen before the next
    // letter or digit, and a trailing run is dropped, so "MK4S" with one tool gives "prusa:mk4s"
    // and "XL" with tool_count 5 gives "prusa:xl-5t".
    std::string uid = "prusa:";
    bool pending_separator = false;
    for (const char c : hw_config.at("model").get<std::string>()) {
        if (is_ascii_alnum(c)) {
            if (pending_separator) uid += '-';
            pending_separator = false;
            uid += ascii_lower(c);
        } else {
            pending_separator = true;
        }
    }
    const std::int64_t tools = read_tool_count_as_int32(hw_config.at("tool_count"));
    if (tools > 1) uid += "-" + std::to_string(tools) + "t";
    // Tool "0" must exist even when no feeder is named. A feeder's model is appended with
    // underscores turned into hyphens and other characters only lowered.
    const json& first_tool = hw_config.at("tools").at("0");
    if (const auto feeder = first_tool.find("feeder"); first_tool.is_object() && feeder != first_tool.end()) {
        uid += '-';
        for (char c : feeder->at("model").get<std::string>()) {
            uid += c == '_' ? '-' : ascii_lower(c);
        }
    }
    return uid;
}

void check_hardware(const json& request, const json& hw_config) {
    // An absent or empty machine_uid selects nothing; a value that is not text throws the
    // library's type error.
    if (const auto machine = request.find("machine_uid"); machine != request.end()) {
        const std::string uid = machine->get<std::string>();
        if (!uid.empty() && uid != prusa3_machine_uid(hw_config)) {
            throw_prusa3_error("selected machine differs from source hardware");
        }
    }
    if (const auto nozzle = request.find("nozzle_uid"); nozzle != request.end()) {
        const std::string uid = nozzle->get<std::string>();
        if (uid.empty()) return;
        // Every tool must match the one selected nozzle, so a tool whose formatted nozzle_diameter
        // differs from the others refuses any selection.
        for (std::uint64_t tool = 0; tool < read_prusa3_tool_count(hw_config); ++tool) {
            const json& diameter = hw_config.at("tools").at(std::to_string(tool)).at("features").at("nozzle_diameter");
            if ("nozzle:" + format_number_text(diameter.get<double>()) + "mm" != uid) {
                throw_prusa3_error("selected nozzle differs from source hardware");
            }
        }
    }
}

void check_modes(const json& request) {
    // Each mode field may be left out, but when present it must be one of the listed texts.
    if (request.contains("material_mode") && !is_one_of(request.at("material_mode"), {"preserve_template"})) {
        throw_prusa3_error("Prusa 3 requires preserve_template material mode");
    }
    if (request.contains("hardware_mode") &&
        !is_one_of(request.at("hardware_mode"), {"preserve_template", "preserve_source", "auto"})) {
        throw_prusa3_error("Prusa 3 requires preserved native hardware");
    }
    if (request.contains("filament_slot_mode") &&
        !is_one_of(request.at("filament_slot_mode"), {"preserve_template", "preserve", "auto"})) {
        throw_prusa3_error("Prusa 3 preserves native hardware slot capacity; slot compaction is not supported");
    }
    // Without filament_colour, filament_multi_colour must be an empty array.
    if (request.contains("filament_multi_colour") &&
        request.at("filament_multi_colour") != request.value("filament_colour", json::array())) {
        throw_prusa3_error("Prusa 3 multi-colour filament metadata is not supported");
    }
    // Only the boolean true passes; a truthy text or number is refused.
    if (request.contains("preserve_source_material_settings") && request.at("preserve_source_material_settings") != true) {
        throw_prusa3_error("Prusa 3 preserves native material settings; replace them through explicit native_settings");
    }
    if (request.contains("project_source") && !is_one_of(request.at("project_source"), {"zorvik_native"})) {
        throw_prusa3_error("unsupported built-in source mode");
    }
}

void check_sheet(const json& request, const json& hw_config) {
    // The sheet is looked up before the selection is checked, so a hardware config without one
    // throws even when no plate is selected.
    const json& sheet = hw_config.at("sheet");
    const auto plate = request.find("build_plate_uid");
    if (plate == request.end()) return;
    const std::string uid = plate->get<std::string>();
    if (!uid.empty() && uid != "prusa-sheet:" + sheet.at("type").get<std::string>()) {
        throw_prusa3_error("sheet selection differs from native config; export the selected sheet's config");
    }
}

// Only the wipe-tower fields present in the request reach the settings. With one coordinate given,
// the other comes from the flattened project or defaults to 15.0: wipe_tower_x 100 alone, with no
// wipe_tower_y in the project, places the tower at (100, 15) on plate 0.
json apply_wipe_tower_request(json project, const json& request) {
    json settings = json::object();
    if (const auto enabled = request.find("enable_prime_tower"); enabled != request.end()) {
        settings["enabled"] = check_native_override_value(*enabled, json{{"type", "Bool"}});
    }
    if (const auto width = request.find("prime_tower_width"); width != request.end()) {
        settings["width_mm"] = read_finite_number(*width);
    }
    if (request.contains("wipe_tower_x") || request.contains("wipe_tower_y")) {
        const json flat = flatten_prusa3_project(project);
        const auto coordinate = [&](const char* key) {
            if (request.contains(key)) return read_finite_number(request.at(key));
            return flat.contains(key) ? read_finite_number(flat.at(key)) : 15.0;
        };
        const double x = coordinate("wipe_tower_x");
        const double y = coordinate("wipe_tower_y");
        settings["positions"] = json::array({{{"plate_index", 0}, {"x_mm", x}, {"y_mm", y}}});
    }
    if (const auto rotation = request.find("wipe_tower_rotation_angle"); rotation != request.end()) {
        settings["rotation_deg"] = read_finite_number(*rotation);
    }
    // With no wipe-tower field in the request, the project is returned untouched and
    // apply_prusa3_wipe_tower is not called.
    if (settings.empty()) return project;
    return apply_prusa3_wipe_tower(std::move(project), settings);
}

// The project stays a document: the result writer writes it once, as every road's.
json composition_result(json project) {
    // The slot count is the length of filament_settings_id, and slots map to themselves: three
    // slots give source_to_output [0, 1, 2].
    json effective = flatten_prusa3_project(project);
    const std::size_t slots = effective.at("filament_settings_id").size();
    json source_to_output = json::array();
    for (std::size_t slot = 0; slot < slots; ++slot) source_to_output.push_back(static_cast<std::uint64_t>(slot));
    // The bed type is copied because `effective` is moved into the result before both metadata
    // entries that use it are built.
    const json bed = effective.at("curr_bed_type");
    // Members placed in key order, each moved in once.
    json result(json::value_t::object);
    auto& members = result.get_ref<json::object_t&>();
    const auto add = [&](const char* key, json value) { members.emplace_hint(members.end(), key, std::move(value)); };
    // The add calls run in ascending key order so that the end-of-map hint is always right; a key
    // added out of order still lands sorted but loses the hint.
    add("build_item_properties", json::object());
    add("effective_settings", std::move(effective));
    add("metadata_defaults", {{"geometry_layout", "core"}, {"identify_id", 1}, {"plate_summary", false},
                              {"plate_value", bed}, {"sidecar_bed_value", bed}});
    add("project_settings_json", std::move(project));
    add("slot_projection", {{"output_slot_count", static_cast<std::uint64_t>(slots)},
                            {"source_to_output", std::move(source_to_output)}});
    add("wipe_tower_dialect", {{"project_format", "prusa3"}});
    return result;
}

// The composition on a normalised project of a request that matches the target; with
// `materials_applied` when the material check of the same request already checked its preset
// names and applied its materials (the other steps neither read nor write what those change), and
// with `loaded` when the project is a built-in configuration.
json compose_project(json project, const json& request, const json& target, bool materials_applied,
                     const Prusa3LoadedTypes& loaded = {}) {
    // The merged members stay empty unless the request has merge_sources.
    json merged = json::object();
    if (request.contains("merge_sources")) {
        // The merged slots name each output slot's identity; a palette on top would contradict them.
        for (const char* key : {"source_materials", "filament_colour", "filament_source_slots", "source_slot_colours"}) {
            if (has_nonempty(request, key)) {
                throw_prusa3_error("merge_sources cannot be combined with " + std::string(key) +
                                   "; give each merged slot's identity in merge_sources");
            }
        }
        merged = merge_prusa3_source_projects(project, request, target);
    }
    // Material uids are refused on every path, merged or not.
    if (request.contains("material_uids") || request.contains("material_uid")) {
        throw_prusa3_error("use a native material config or per-slot native_settings for Prusa 3");
    }
    // The preset-name check runs before any hardware check, so its refusal comes first.
    if (!materials_applied) check_prusa3_native_preset_names(first_config_container(project), request);
    const json& hw_config = first_config_container(project).at("preset").at("hw_config");
    check_hardware(request, hw_config);
    check_modes(request);
    check_sheet(request, hw_config);

    json applied = json::object();
    // One `applied` object is shared by every override of this composition: the top-level
    // non-fixed fields first, then the members of process_settings.
    Prusa3OverrideContext context{target, applied, first_config_container(project).at("configuration")};
    for (const auto& [key, value] : request.items()) {
        if (!is_prusa3_fixed_request_field(key)) apply_prusa3_process_override(context, key, value);
    }
    if (const auto settings = request.find("process_settings"); settings != request.end()) {
        for (const auto& [key, value] : settings->items()) apply_prusa3_process_override(context, key, value);
    }
    // Materials are applied after the process overrides and before the wipe tower, which flattens
    // the project as it stands at that point.
    if (!materials_applied) apply_prusa3_source_materials(project, request, target, loaded);
    project = apply_wipe_tower_request(std::move(project), request);
    apply_project_preset_name(first_config_container(project).at("preset").at("print"), "name", request);

    // A merged member overwrites a result member of the same name.
    json result = composition_result(std::move(project));
    for (auto& [key, value] : merged.items()) result[key] = std::move(value);
    return result;
}

}  // namespace

// A given project is checked against the target contract before it is normalised, and its
// materials have not been applied yet.
json compose_prusa3_project_settings(json base_project, const json& request, const json& target) {
    check_request_matches_target_contract(request, target);
    return compose_project(normalize_prusa3_project(std::move(base_project)), request, target, false);
}

// A non-object request, merge_sources, process_settings or any non-fixed field reads the contract;
// only a request whose keys are all fixed fields, an empty object included, does not.
bool prusa3_request_reads_process_contract(const json& request) {
    if (!request.is_object() || request.contains("process_settings") || request.contains("merge_sources")) return true;
    for (const auto& [key, value] : request.items()) {
        if (!is_prusa3_fixed_request_field(key)) return true;
    }
    return false;
}

json compose_prusa3_builtin_source(const json& request, const json& target, Prusa3CatalogReading& reading) {
    // The material check of the same request selected the source already and composed its materials.
    const bool checked = reading.checked_source != nullptr;
    const json& source = checked ? *reading.checked_source : select_prusa3_material_source(reading, request, target);
    json result;
    // The reused project skips the contract check and the loaded types here, since the material
    // check of the same request handled them.
    if (checked) {
        result = compose_project(std::move(reading.checked_project), request, target, true);
    } else {
        check_request_matches_target_contract(request, target);
        // The loaded types are given as a callable over the reading and the request.
        result = compose_project(normalize_prusa3_project(take_prusa3_source_config(reading, source)), request, target,
                                 false, [&] { return list_prusa3_loaded_types(reading, request); });
    }
    // Both source records read the selected source's default profile names, and a missing name
    // throws the library's lookup error after composition.
    result["process_source"] = {{"source_application_version", prusa3_application_version},
                                {"source_profile_name", source.at("default_print_profile_name")},
                                {"source_slicer_id", "PrusaSlicer"}};
    result["material_source"] = {{"source_application_version", prusa3_application_version},
                                 {"source_profile_names", source.at("default_filament_profile_names")},
                                 {"source_slicer_id", "PrusaSlicer"}};
    return result;
}

}  // namespace zorvik
