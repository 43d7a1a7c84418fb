#include "source_materials/flush_volumes.hpp"

#include "project_settings/input_readers.hpp"

namespace zorvik {

void apply_flush_volume_defaults(json&, const json&, std::uint64_t) {
    throw_project_settings_error("apply_flush_volume_defaults is not built yet");
}

void build_flush_matrix(json&, std::uint64_t, std::uint64_t) {
    throw_project_settings_error("build_flush_matrix is not built yet");
}

void apply_project_flush_volumes(json&, const json&, const json&) {
    throw_project_settings_error("apply_project_flush_volumes is not built yet");
}

void discard_flush_volumes(json& project) {
    project.erase("flush_volumes_vector");
    project.erase("flush_volumes_matrix");
}

}  // namespace zorvik
