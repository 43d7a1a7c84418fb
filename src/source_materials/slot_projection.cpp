#include "source_materials/slot_projection.hpp"

#include "project_settings/input_readers.hpp"

namespace zorvik {

void compact_project_arrays(json&, const json&, std::uint64_t) {
    throw_project_settings_error("compact_project_arrays is not built yet");
}

}  // namespace zorvik
