/*
 * Picks the package's one bed type from the project and plate settings, each read as text without
 * NUL, where an absent member or a non-object counts as empty.
 */
#include "metadata/bed_type.hpp"

#include "metadata/field_checks.hpp"
#include "metadata/strict_input.hpp"

namespace zorvik {

BedTypeChoice resolve_bed_type(const json& project, const json& plate) {
    std::string project_value = read_text_without_nul(project, "curr_bed_type", "project settings");
    std::string plate_value = read_text_without_nul(plate, "bed_type", "request.plate");
    if (project_value.empty() && plate_value.empty()) {
        throw_metadata_components_error("project settings or request.plate must provide bed_type");
    }
    // An empty side never conflicts: project "X" with no plate value resolves to "X" from the
    // project.
    if (!project_value.empty() && !plate_value.empty() && project_value != plate_value) {
        throw_metadata_components_error("project and model metadata bed_type values conflict");
    }
    if (!project_value.empty()) return {std::move(project_value), "project.curr_bed_type"};
    return {std::move(plate_value), "request.plate.bed_type"};
}

}  // namespace zorvik
