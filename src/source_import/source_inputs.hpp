#pragma once

#include <string>
#include <string_view>

#include "common/json_parse.hpp"
#include "source_import/source_material_slots_error.hpp"

namespace zorvik {

// The readers shared by the source readers; every own failure is a SourceMaterialSlotsError.

// One strict JSON value; a library error becomes "<label> is invalid JSON: <library message>".
json parse_json_text_labelled(std::string_view text, std::string_view label);

// The project settings member as one JSON object.
json parse_project_settings_config(std::string_view text);

// The object member `name`, else "<path>.<name> must be an object".
const json& require_object_member(const json& object, std::string_view name, std::string_view path);

// The non-empty text member `name`, else "<path>.<name> must be non-empty text".
std::string require_nonempty_text_member(const json& object, std::string_view name, std::string_view path);

// {model_settings, project_settings}: the target's package paths of those two members.
json read_settings_parts(const json& target);

}  // namespace zorvik
