#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvik {

std::string assemble_project_template(std::string_view base_project_json,
                                      std::optional<std::string_view> registry_machine_json,
                                      std::string_view options_json);
std::string assemble_machine_registry_template(std::string_view source_settings_json, std::string_view options_json);

}  // namespace zorvik
