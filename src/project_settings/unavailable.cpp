/*
 * Gives the two project-settings composers bodies that ignore their arguments and fail at once
 * through throw_unavailable, both reporting the name compose_project_settings.
 */
#include "common/unavailable.hpp"
#include "project_settings/project_settings.hpp"

namespace zorvik {

std::string compose_project_settings_core(std::string_view, std::string_view, std::string_view, std::string_view) {
    throw_unavailable("compose_project_settings");
}
std::string compose_explicit_project_settings(std::string_view, std::string_view, const std::filesystem::path&) {
    throw_unavailable("compose_project_settings");
}

}  // namespace zorvik
