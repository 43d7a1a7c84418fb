#include "source_materials/slot_values.hpp"

#include "project_settings/input_readers.hpp"

namespace zorvik {

void fill_source_slot_values(json&, const json&, const std::vector<SourceMaterialMatch>&, bool, bool, std::string_view,
                             std::uint64_t, std::uint64_t) {
    throw_project_settings_error("fill_source_slot_values is not built yet");
}

}  // namespace zorvik
