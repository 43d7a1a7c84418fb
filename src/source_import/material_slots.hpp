#pragma once

#include <cstddef>
#include <string_view>

#include <tinyxml2.h>

#include "common/json_parse.hpp"

namespace zorvik {

// The source material slots of a project that is not PrusaSlicer 3: one record
// {material_id, preview_color, slot_id, slot_name} per slot. Parses the model settings text
// into `document` (built as in xml_documents.hpp), which the caller may read on afterwards.
json read_source_material_slots(const json& project, std::string_view model_settings_xml,
                                tinyxml2::XMLDocument& document);

}  // namespace zorvik
