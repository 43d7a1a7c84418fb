#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include <pybind11/pybind11.h>

#include "bindings/project_settings_error.hpp"

namespace zorvik {

// The data directory beside the module file, found anew on every call.
std::filesystem::path data_file_path(const char* name);

std::string load_target_text(std::string_view slicer_id);
std::string load_target_for_request(std::string_view request_json);
std::array<std::string, 6> load_template_import_targets();

std::string dict_to_json_text(const pybind11::object& obj);
pybind11::dict json_text_to_dict(const std::string& text);
pybind11::dict json_text_to_dict_with_project_settings(const std::string& text);

// Raises ProjectValidationError when the error carries a detail, else ValueError.
[[noreturn]] void raise_project_validation_error(const ProjectSettingsError& error);

void register_composition_bindings(pybind11::module_& m);

}  // namespace zorvik
