#pragma once

#include <string_view>

#include <tinyxml2.h>

#include "common/json_parse.hpp"

namespace zorvik {

// JSON views of the XML members of a source package.

// The element name after its first ':' (the whole name when it has none).
std::string_view strip_xml_namespace(std::string_view name);

// Attribute name to value text.
json xml_attributes_to_json(const tinyxml2::XMLElement& element);

// Key (or name) to value (or text) of the direct "metadata" children; later keys win.
json metadata_elements_to_json(const tinyxml2::XMLElement& element);

// {attributes, metadata}.
json xml_element_to_json(const tinyxml2::XMLElement& element);

// {objects, plates} of a model settings root.
json read_model_settings_summary(const tinyxml2::XMLElement& root);

// The attributes of every "header_item" below `element`, depth first in document order.
void collect_header_items(const tinyxml2::XMLElement& element, json& list);

// collect_header_items of the root, or [] without one.
json read_slice_headers(const tinyxml2::XMLElement* root);

}  // namespace zorvik
