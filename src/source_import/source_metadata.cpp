/*
 * Builds the compact JSON summary that read_source_metadata returns for a source project. Prusa3
 * targets normalize the project, read only the model XML for identity, take objects from the
 * project and report empty plates and slice headers. Other targets read slots and the model
 * settings summary from the model settings XML and also use the slice information XML. Both paths
 * hand their parts to one assembler, which fixes the output keys.
 */
#include <cstdint>
#include <string>

#include "prusa3/prusa3.hpp"
#include "source_import/material_slots.hpp"
#include "source_import/placement_warnings.hpp"
#include "source_import/project_layout.hpp"
#include "source_import/source_detection.hpp"
#include "source_import/source_import.hpp"
#include "source_import/source_inputs.hpp"
#include "source_import/template_inputs.hpp"
#include "source_import/xml_records.hpp"

namespace zorvik {
namespace {

// With no model XML, the root metadata is an empty object.
json root_metadata(const tinyxml2::XMLElement* model_root) {
    return model_root ? metadata_elements_to_json(*model_root) : json::object();
}

// Starts from the identity object, so its keys sit beside the others. project_filament_count must
// be read before slots is moved out below.
json source_metadata(json project, json slots, json identity, json source_root_metadata, json model_settings,
                     json slice_headers, json layout, json warnings) {
    json result = std::move(identity);
    result["project_filament_count"] = static_cast<std::uint64_t>(slots.size());
    result["project_settings"] = std::move(project);
    result["slots"] = std::move(slots);
    result["source_root_metadata"] = std::move(source_root_metadata);
    result["model_settings"] = std::move(model_settings);
    result["slice_headers"] = std::move(slice_headers);
    result["layout"] = std::move(layout);
    result["warnings"] = std::move(warnings);
    return result;
}

}  // namespace

std::string read_source_metadata(std::string_view project_json, std::string_view model_settings_xml,
                                 std::string_view target_json, OptionalText source_model_xml,
                                 OptionalText slice_info_xml, OptionalText placement_json) {
    // read_settings_parts is called only to fail early when the target lacks its settings part
    // paths; its result is discarded.
    const json target = parse_json_text_labelled(target_json, "target data");
    read_settings_parts(target);
    // Declared before the branch because both paths parse into it, and the root pointer must stay
    // valid through detection.
    tinyxml2::XMLDocument model_document(true, tinyxml2::PRESERVE_WHITESPACE);

    if (is_prusa3_target(target)) {
        json project = normalize_prusa3_project(parse_project_settings_config(project_json));
        const tinyxml2::XMLElement* model_root = parse_package_xml(model_document, source_model_xml);
        // Slice information is passed as null here, so identity rests on model metadata and the
        // slice header check has no pairs to conflict with.
        json identity = detect_source_against_target(model_root, nullptr, target);
        json slots = read_prusa3_material_slots(project);
        json model_settings{{"objects", project.at("objects")}, {"plates", json::array()}};
        // Layout is computed from a flattened copy; the result keeps the normalized project.
        json layout = compute_project_layout(flatten_prusa3_project(project), target);
        return dump_compact(source_metadata(std::move(project), std::move(slots), std::move(identity),
                                            root_metadata(model_root), std::move(model_settings), json::array(),
                                            std::move(layout), read_placement_warning_codes(placement_json)));
    }

    json project = parse_project_settings_config(project_json);
    tinyxml2::XMLDocument settings_document(true, tinyxml2::PRESERVE_WHITESPACE);
    // This call fills settings_document, whose root element is dereferenced further down.
    json slots = read_source_material_slots(project, model_settings_xml, settings_document);
    const tinyxml2::XMLElement* model_root = parse_package_xml(model_document, source_model_xml);
    tinyxml2::XMLDocument slice_document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLElement* slice_root = parse_package_xml(slice_document, slice_info_xml);
    json identity = detect_source_against_target(model_root, slice_root, target);
    json model_settings = read_model_settings_summary(*settings_document.RootElement());
    json slice_headers = read_slice_headers(slice_root);
    // compute_project_layout takes its project by value and writes defaults into it, so the stored
    // project stays without them.
    json layout = compute_project_layout(project, target);
    return dump_compact(source_metadata(std::move(project), std::move(slots), std::move(identity),
                                        root_metadata(model_root), std::move(model_settings),
                                        std::move(slice_headers), std::move(layout),
                                        read_placement_warning_codes(placement_json)));
}

}  // namespace zorvik
