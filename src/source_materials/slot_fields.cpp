#include "source_materials/slot_fields.hpp"

#include "project_settings/input_readers.hpp"

namespace zorvik {

void fill_per_extruder_arrays(json&, const json&, std::uint64_t) {
    throw_project_settings_error("fill_per_extruder_arrays is not built yet");
}

void fill_flashstudio_native_fields(json&, std::uint64_t) {
    throw_project_settings_error("fill_flashstudio_native_fields is not built yet");
}

json first_array_value_or(const json&, std::string_view, std::string_view) {
    throw_project_settings_error("first_array_value_or is not built yet");
}

}  // namespace zorvik
