#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <tinyxml2.h>

#include "common/json_parse.hpp"
#include "source_import/template_import_error.hpp"

namespace zorvik {

// The readers shared by the template operations; every failure is a TemplateImportError.

// One strict JSON value; any parse failure becomes TemplateImportError(message).
json parse_json_or_throw(std::string_view text, const std::string& message);

// The object member `key` of `value`, else "Zorvik target is missing <key>".
const json& require_target_object(const json& value, const std::string& key);

// A copy of the text member `key` of `value`, else "Zorvik target is missing <key>".
std::string require_target_string(const json& value, const std::string& key);

// The root element of a present package XML member parsed into `document` (built as in
// xml_documents.hpp), or null for an absent member; a member that does not parse or holds no
// element fails with "The 3MF project contains invalid XML".
const tinyxml2::XMLElement* parse_package_xml(tinyxml2::XMLDocument& document, std::optional<std::string_view> xml);

}  // namespace zorvik
