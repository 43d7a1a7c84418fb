/*
 * Turns the members of a saved slicer project into one compact JSON summary of its source slicer,
 * printer, nozzles, material slot count, bed types and full settings, and fails with
 * TemplateImportError when the project cannot serve as a template. A PrusaSlicer 3 target takes
 * its own road: the settings are normalized and flattened, and the model XML must identify that
 * exact application version. Any other target goes through source detection over six candidate
 * targets plus the selected one, a slicer-match check, the plate and sidecar bed readers and
 * check_template_settings, in that order, before the summary is built.
 */
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "common/builtin_targets.hpp"
#include "common/value_text.hpp"
#include "prusa3/prusa3.hpp"
#include "source_import/source_detection.hpp"
#include "source_import/source_import.hpp"
#include "source_import/template_inputs.hpp"
#include "source_import/xml_documents.hpp"

namespace zorvik {
namespace {

// Shared by every failure meaning the input is not a usable project: unparsable project settings
// or sidecar JSON, and a model settings member that yields no root element.
const std::string not_a_project_message =
    "Import a project 3MF containing printer and material settings, not a geometry-only 3MF";
const std::string invalid_target_message = "Zorvik target is invalid JSON";

// Checked in this order, so the first missing key is the one reported.
constexpr std::array<const char*, 8> required_template_keys{
    "printer_model", "printer_settings_id", "printable_area", "printable_height",
    "nozzle_diameter", "filament_settings_id", "filament_type", "filament_colour",
};

// The bed type of the project's only plate; a template of several plates is refused.
std::optional<std::string> read_model_plate_bed_type(OptionalText model_settings_xml) {
    // An absent model settings member, or one with no plate element, gives no bed type; only a
    // present member that does not parse is an error.
    if (!model_settings_xml) return std::nullopt;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLElement* root = parse_xml_root(document, *model_settings_xml);
    if (!root) throw_template_import_error(not_a_project_message);
    const tinyxml2::XMLElement* plate = nullptr;
    for (const tinyxml2::XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (xml_local_name(*child) != "plate") continue;
        // A second plate among the root's direct children is refused even when the first had no
        // bed_type.
        if (plate) throw_template_import_error("Save a single-plate project as the custom template");
        plate = child;
    }
    if (!plate) return std::nullopt;
    std::optional<std::string> bed_type;
    for (const tinyxml2::XMLElement* item = plate->FirstChildElement(); item; item = item->NextSiblingElement()) {
        const char* key = item->Attribute("key");
        // Only children with key="bed_type" count; when several exist the last one wins, and one
        // without a value attribute gives "" rather than nullopt.
        if (!key || std::string_view(key) != "bed_type") continue;
        const char* value = item->Attribute("value");
        bed_type = value ? value : "";
    }
    return bed_type;
}

std::optional<std::string> read_sidecar_bed_type(OptionalText plate_sidecar_json) {
    if (!plate_sidecar_json) return std::nullopt;
    // Malformed sidecar JSON is an error, but valid JSON of another shape (an array, or a bed_type
    // that is missing or not a string) only means there is no sidecar bed.
    const json sidecar = parse_json_or_throw(*plate_sidecar_json, not_a_project_message);
    if (!sidecar.is_object()) return std::nullopt;
    const auto bed_type = sidecar.find("bed_type");
    if (bed_type == sidecar.end() || !bed_type->is_string()) return std::nullopt;
    return bed_type->get<std::string>();
}

// Null, false, zero, "" and empty containers all mean the slicer left the setting unset.
bool is_empty_setting(const json& value) {
    if (value.is_null()) return true;
    if (value.is_boolean()) return !value.get<bool>();
    // Numbers compare as doubles, so 0 and 0.0 are unset while 0.4 is set; the string "0" is not
    // empty.
    if (value.is_number()) return value.get<double>() == 0.0;
    if (value.is_string()) return value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object()) return value.empty();
    return false;
}

void check_template_settings(const json& settings) {
    for (const char* key : required_template_keys) {
        const auto found = settings.find(key);
        if (found == settings.end() || is_empty_setting(*found)) {
            throw_template_import_error(std::string("3MF template is missing ") + key +
                                        "; save a complete slicer project");
        }
    }
    // Presence alone was checked above; here nozzle_diameter must be an array of strings, so
    // ["0.4"] passes while [0.4] or "0.4" fails.
    const json& nozzles = settings.at("nozzle_diameter");
    bool nozzles_are_texts = nozzles.is_array() && !nozzles.empty();
    for (const json& nozzle : nozzles) nozzles_are_texts = nozzles_are_texts && nozzle.is_string();
    if (!nozzles_are_texts) throw_template_import_error("Template nozzle_diameter must be a nonempty array");
    const json& slots = settings.at("filament_settings_id");
    if (!slots.is_array() || slots.empty()) throw_template_import_error("Template must contain material slots");
    // Both per-slot arrays must have exactly the slot count: with two filament_settings_id
    // entries, a three-entry filament_colour fails.
    for (const char* key : {"filament_type", "filament_colour"}) {
        const json& values = settings.at(key);
        if (!values.is_array() || values.size() != slots.size()) {
            throw_template_import_error(std::string("Template ") + key + " must match its material slot count");
        }
    }
}

// PrusaSlicer 3 templates are native projects; only the exact application version is accepted.
std::string import_prusa3_template(json settings, OptionalText source_model_xml, const json& target) {
    // The normalized native project becomes the result's settings, while the flattened view
    // supplies the summary fields read below.
    json native = normalize_prusa3_project(std::move(settings));
    const json flat = flatten_prusa3_project(native);
    tinyxml2::XMLDocument model_document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLElement* model_root = parse_package_xml(model_document, source_model_xml);
    // No slice info is passed, so identity rests on the model XML alone; an absent model member
    // reaches detection as a null root.
    const json check = detect_source_against_target(model_root, nullptr, target);
    // All three must hold: source PrusaSlicer, exactly prusa3_application_version, and a true
    // identity match; anything else gives one error naming the required version.
    if (check.at("source_slicer") != "PrusaSlicer" || check.at("source_version") != prusa3_application_version ||
        check.at("matches_selected_target_identity") != true) {
        throw_template_import_error(std::string("Prusa template requires exact ") + prusa3_application_version +
                                    " project identity");
    }
    // Unlike the general road, this summary has no project_bed_type key and sidecar_bed is always
    // null.
    json result = json::object();
    result["printer_model"] = flat.at("printer_model");
    result["nozzle_diameter"] = flat.at("nozzle_diameter");
    result["filament_count"] = static_cast<std::uint64_t>(flat.at("filament_settings_id").size());
    result["plate_value"] = flat.at("curr_bed_type");
    result["source_slicer"] = "PrusaSlicer";
    result["source_version"] = prusa3_application_version;
    result["selected_slicer"] = "PrusaSlicer";
    result["matches_selected_target_identity"] = true;
    result["sidecar_bed"] = nullptr;
    result["settings"] = std::move(native);
    return dump_compact(result);
}

}  // namespace

std::string import_template_metadata(std::string_view project_settings_json, OptionalText source_model_xml,
                                     OptionalText slice_info_xml, OptionalText model_settings_xml,
                                     OptionalText plate_sidecar_json, std::string_view target_json,
                                     std::string_view t0, std::string_view t1, std::string_view t2,
                                     std::string_view t3, std::string_view t4, std::string_view t5,
                                     bool explicit_slicer_hint) {
    // Project settings are parsed and checked to be an object before the target, so an unusable
    // project is reported even when the target is also invalid.
    json settings = parse_json_or_throw(project_settings_json, not_a_project_message);
    if (!settings.is_object()) throw_template_import_error("3MF project settings must be an object");
    const json target = parse_json_or_throw(target_json, invalid_target_message);
    // A PrusaSlicer 3 target returns here, so the six import targets, slice info, model settings,
    // plate sidecar and slicer hint are never read.
    if (is_prusa3_target(target)) return import_prusa3_template(std::move(settings), source_model_xml, target);

    std::vector<json> import_targets;
    import_targets.reserve(6);
    for (const std::string_view text : {t0, t1, t2, t3, t4, t5}) {
        // Any one of the six texts that is not JSON fails the whole import with the invalid-target
        // message.
        import_targets.push_back(parse_json_or_throw(text, invalid_target_message));
    }

    tinyxml2::XMLDocument model_document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLDocument slice_document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLElement* model_root = parse_package_xml(model_document, source_model_xml);
    const tinyxml2::XMLElement* slice_root = parse_package_xml(slice_document, slice_info_xml);
    const ProjectMetadata metadata = collect_project_metadata(model_root, slice_root);
    std::vector<const json*> sequence;
    // sequence holds pointers into import_targets, so nothing may be added to that vector once
    // sequence is built.
    for (const json& import_target : import_targets) sequence.push_back(&import_target);
    // The selected target comes last, so a slicer outside the six still finds its identity.
    sequence.push_back(&target);
    const DetectedSource detected = detect_project_source(metadata, sequence);
    // An empty slicer_id is taken as no supported slicer found among the seven targets.
    if (detected.slicer_id.empty()) {
        throw_template_import_error("Save the template as a project in a supported slicer first");
    }

    const std::string selected_slicer =
        require_target_string(require_target_object(target, "target_contract"), "slicer_id");
    const bool matches = matches_target_identity(metadata.model_pairs, metadata.slice_pairs, target);
    // A slicer mismatch is tolerated only with an explicit hint, and then only if the metadata
    // matches the selected target's identity or the detected slicer is BambuStudio; without the
    // hint any mismatch fails.
    if (detected.slicer_id != selected_slicer &&
        !(explicit_slicer_hint && (matches || detected.slicer_id == "BambuStudio"))) {
        throw_template_import_error("Template source slicer does not match the selected slicer");
    }

    // The bed readers run before check_template_settings, so a multi-plate or unparsable model
    // settings member is reported ahead of a missing setting.
    const std::optional<std::string> plate_value = read_model_plate_bed_type(model_settings_xml);
    const std::optional<std::string> sidecar_bed = read_sidecar_bed_type(plate_sidecar_json);
    check_template_settings(settings);

    json result = json::object();
    result["source_slicer"] = detected.slicer_id;
    result["source_version"] = optional_text_json(detected.version);
    result["selected_slicer"] = selected_slicer;
    result["matches_selected_target_identity"] = matches;
    result["printer_model"] = settings.at("printer_model");
    result["nozzle_diameter"] = settings.at("nozzle_diameter");
    result["filament_count"] = static_cast<std::uint64_t>(settings.at("filament_settings_id").size());
    const auto bed_type = settings.find("curr_bed_type");
    // curr_bed_type is not required; it is copied as whatever JSON it holds, or null when absent.
    result["project_bed_type"] = bed_type == settings.end() ? json(nullptr) : *bed_type;
    result["plate_value"] = optional_text_json(plate_value);
    result["sidecar_bed"] = optional_text_json(sidecar_bed);
    // settings is moved last because every field above reads from it.
    result["settings"] = std::move(settings);
    return dump_compact(result);
}

}  // namespace zorvik
