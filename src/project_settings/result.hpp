#pragma once

#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// The request's choices and copies of the composed project's effective keys that it has;
// the caller adds hardware_mode.
json build_effective_settings(const json& project, std::string_view material_mode, std::string_view machine_uid,
                              std::string_view nozzle_uid, std::string_view build_plate_uid);

// {project_settings_json, wipe_tower_dialect, build_item_properties, metadata_defaults,
// effective_settings}: the result every non-PrusaSlicer road returns. The project stays a
// document under `project_settings_json` until write_composition_result_text, so that the
// steps after the core read and change it without writing and parsing it again. Its flush matrix
// may be a compact value (slots/slots.hpp): a reader of the document expands it first.
json build_composition_result(json project, const json& dialect, const json& binding, json wipe_tower_dialect,
                              json effective_settings);

// The result as the compact text the caller receives, its project document written as the
// `project_settings_json` text (its compact flush matrix written as its array); a result that
// holds the text already is written as it is.
std::string write_composition_result_text(const json& result);

}  // namespace zorvik
