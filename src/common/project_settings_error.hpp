#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace zorvik {

// The error of project-settings work; an unresolved material selection carries its
// resolution as compact JSON in `detail` so the caller can read it.
class ProjectSettingsError : public std::runtime_error {
public:
    explicit ProjectSettingsError(const char* message) : std::runtime_error(message) {}
    explicit ProjectSettingsError(const std::string& message) : std::runtime_error(message) {}
    ProjectSettingsError(const std::string& message, std::string&& detail)
        : std::runtime_error(message), detail_(std::move(detail)) {
        detail.clear();
    }
    ProjectSettingsError(const ProjectSettingsError&) = default;

    const std::string& detail() const noexcept { return detail_; }

private:
    std::string detail_;
};

}  // namespace zorvik
