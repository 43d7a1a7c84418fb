/*
 * Declares the two entry points: composing package metadata from project and request JSON, and
 * serializing layer config ranges.
 */
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik {

std::string compose_model_metadata(std::string_view project_json, std::string_view request_json,
                                   const std::filesystem::path& data_root);
std::string serialize_layer_config_ranges(std::string_view data_json, double fine_layer_height_mm);

}  // namespace zorvik
