#pragma once

// The templates room: project and machine registry templates built from their inputs, and the
// flush-block marking of a project's filament-change G-code.
#include <optional>
#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Builds a target project's settings template from a base project, an optional registry
// machine template (absent and the text "null" are different roads) and an options object;
// returns compact JSON. Errors are the JSON library's own, passed out unwrapped, and a
// std::length_error when the nozzle-size rename would grow the template by more than 64 MiB.
std::string assemble_project_template(std::string_view base_project_json,
                                      std::optional<std::string_view> registry_machine_json,
                                      std::string_view options_json);

// Composes {"application_metadata", "settings"} for a machine registry entry from source
// settings and source facts; returns compact JSON. Besides the JSON library's errors it
// refuses a `slot_count` above 256 (std::runtime_error); one below 1 gives empty slot arrays.
std::string assemble_machine_registry_template(std::string_view source_settings_json, std::string_view options_json);

// Wraps every unmarked filament-spillage line of `change_filament_gcode` in
// "; FLUSH_START" / "; FLUSH_END" lines; other projects and lines stay byte for byte.
void wrap_filament_flush_blocks(json& project);

}  // namespace zorvik
