#include "source_materials/slot_selection.hpp"

#include "project_settings/input_readers.hpp"

namespace zorvik {

void select_source_slots(json&, const json&, const json&, std::uint64_t, const std::string&, std::uint64_t,
                         std::uint64_t, bool) {
    throw_project_settings_error("select_source_slots is not built yet");
}

json compact_slot_arrays(const json&, const json&) {
    throw_project_settings_error("compact_slot_arrays is not built yet");
}

}  // namespace zorvik
