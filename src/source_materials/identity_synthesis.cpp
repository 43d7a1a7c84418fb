#include "source_materials/identity_synthesis.hpp"

#include "project_settings/input_readers.hpp"

namespace zorvik {

json synthesize_filament_identity(const json&, const json&) {
    throw_project_settings_error("synthesize_filament_identity is not built yet");
}

}  // namespace zorvik
