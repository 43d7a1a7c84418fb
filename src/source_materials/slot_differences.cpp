/*
 * Defines the slot difference-list entry points. Each definition here ignores its arguments and
 * raises a project settings error that names the function, so a call reads and changes no project
 * data.
 */
#include "source_materials/slot_differences.hpp"

#include "project_settings/input_readers.hpp"

namespace zorvik {

KeySet difference_entry_keys(const json&) { throw_project_settings_error("difference_entry_keys is not built yet"); }

json read_slot_difference_list(const json&, std::string_view, std::uint64_t, std::uint64_t) {
    throw_project_settings_error("read_slot_difference_list is not built yet");
}

void record_difference_keys(json&, const KeySet&, bool, std::string_view, std::uint64_t, std::uint64_t) {
    throw_project_settings_error("record_difference_keys is not built yet");
}

void copy_source_slot_differences(json&, const json&, const std::vector<SourceMaterialMatch>&, std::string_view,
                                  std::uint64_t, std::uint64_t) {
    throw_project_settings_error("copy_source_slot_differences is not built yet");
}

}  // namespace zorvik
