#include "source_materials/source_composition.hpp"

#include "project_settings/input_readers.hpp"

namespace zorvik {

json compose_source_materials(const json&, const json&, const json&) {
    throw_project_settings_error("compose_source_materials is not built yet");
}

bool resolve_compact_slot_mode(const json&, const json&, std::string_view, std::uint64_t) {
    throw_project_settings_error("resolve_compact_slot_mode is not built yet");
}

}  // namespace zorvik
