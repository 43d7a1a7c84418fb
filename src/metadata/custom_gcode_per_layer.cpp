/*
 * Writes the per-layer G-code member from the descriptor alone: a custom_gcodes_per_layer root
 * holding one plate with its plate_info id and mode value.
 */
#include <tinyxml2.h>

#include "metadata/component_writers.hpp"
#include "metadata/field_checks.hpp"
#include "metadata/text_checks.hpp"
#include "metadata/xml_elements.hpp"
#include "metadata/xml_text.hpp"

namespace zorvik {

std::string write_custom_gcode_per_layer_xml(const json& descriptor) {
    constexpr std::string_view label = "target custom gcode per layer";
    const std::string plate_id = require_metadata_text(descriptor, "plate_id", label, false);
    const std::string mode = require_metadata_text(descriptor, "mode", label, false);
    // Both values are checked as XML text before the document is created, so a refusal leaves
    // nothing half built.
    require_xml_text(plate_id, "target custom gcode per layer.plate_id");
    require_xml_text(mode, "target custom gcode per layer.mode");
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* plate = append_element(
        document, *start_xml_document(document, xml_declaration_lower_utf8, "custom_gcodes_per_layer"), "plate");
    append_element(document, *plate, "plate_info")->SetAttribute("id", plate_id.c_str());
    append_element(document, *plate, "mode")->SetAttribute("value", mode.c_str());
    return xml_document_to_text(document);
}

}  // namespace zorvik
