#pragma once

#include <string_view>

#include <tinyxml2.h>

#include "common/json_parse.hpp"

namespace zorvik {

// JSON views of the XML members of a source package.

// The element name after its first ':' (the whole name when it has none).
std::string_view strip_xml_namespace(std::string_view name);

// Key (or name) to value (or text) of the direct "metadata" children; later keys win.
json metadata_elements_to_json(const tinyxml2::XMLElement& element);

// {objects, plates} of a model settings root.
json read_model_settings_summary(const tinyxml2::XMLElement& root);

// collect_header_items of the root, or [] without one.
json read_slice_headers(const tinyxml2::XMLElement* root);

}  // namespace zorvik
