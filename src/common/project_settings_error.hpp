#pragma once

#include <string>
#include <utility>

#include "common/error.hpp"

namespace zorvik {

// The error of project-settings work; an unresolved material selection carries its
// resolution as compact JSON in `detail` so the caller can read it.
class ProjectSettingsError : public Error {
public:
    explicit ProjectSettingsError(const std::string& message, std::string detail = {})
        : Error(message), detail_(std::move(detail)) {}

    const std::string& detail() const noexcept { return detail_; }

private:
    std::string detail_;
};

[[noreturn]] void throw_project_settings_error(std::string message, std::string detail = {});

}  // namespace zorvik
