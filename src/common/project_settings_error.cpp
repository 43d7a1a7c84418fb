/*
 * Throws ProjectSettingsError with the message and optional detail; never returns.
 */
#include "common/project_settings_error.hpp"

#include <utility>

namespace zorvik {

void throw_project_settings_error(std::string message, std::string detail) {
    throw ProjectSettingsError(message, std::move(detail));
}

}  // namespace zorvik
