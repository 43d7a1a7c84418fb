/*
 * Declares the text-in, text-out entry points of source and template import: each takes JSON or
 * XML text and returns compact JSON text, or throws. OptionalText lets a caller pass a missing
 * package member as nullopt, which is distinct from present but empty text.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvik {

using OptionalText = std::optional<std::string_view>;

// `target_json` is the text of the target document the caller's request selects;
// t0..t5 are the six template-import target texts in built-in list order.
std::string source_material_settings_parts(std::string_view target_json);
std::string extract_source_material_slots(std::string_view project_json, std::string_view model_settings_xml,
                                          std::string_view target_json);
std::string read_project_layout(std::string_view project_json, std::string_view target_json);
std::string read_placement_warnings(OptionalText placement_json);
// Returns one compact JSON object with the project settings, material slots, slicer identity
// check, root metadata, model settings, slice headers, layout and placement warnings.
std::string read_source_metadata(std::string_view project_json, std::string_view model_settings_xml,
                                 std::string_view target_json, OptionalText source_model_xml,
                                 OptionalText slice_info_xml, OptionalText placement_json);
std::string read_model_object_metadata(std::string_view model_xml);
// Returns nothing on success. Throws when the two slicers differ or when the template's printer
// hardware differs from the expected project's.
void validate_template_hardware(std::string_view template_json, std::string_view expected_project_json,
                                std::string_view source_slicer, std::string_view selected_slicer);
std::string template_import_parts(std::string_view target_json);
// The first usable value among plate, sidecar and project picks a binding of the target; with
// none, the target's default binding is used.
std::string resolve_template_build_plate(std::string_view target_json, std::string_view default_build_plate_uid,
                                         OptionalText model_plate_value, OptionalText sidecar_bed_value,
                                         OptionalText project_bed_value);
// Returns {source_slicer, source_version} compact JSON, trying the six targets in the given order.
std::string detect_template_source(OptionalText source_model_xml, OptionalText slice_info_xml, std::string_view t0,
                                   std::string_view t1, std::string_view t2, std::string_view t3,
                                   std::string_view t4, std::string_view t5);
std::string import_template_metadata(std::string_view project_settings_json, OptionalText source_model_xml,
                                     OptionalText slice_info_xml, OptionalText model_settings_xml,
                                     OptionalText plate_sidecar_json, std::string_view target_json,
                                     std::string_view t0, std::string_view t1, std::string_view t2,
                                     std::string_view t3, std::string_view t4, std::string_view t5,
                                     bool explicit_slicer_hint);

}  // namespace zorvik
