#include "source_materials/auto_binding.hpp"

#include "project_settings/input_readers.hpp"

namespace zorvik {

json derive_target_binding_request(const json&, const json&, const json&) {
    throw_project_settings_error("derive_target_binding_request is not built yet");
}

bool collect_native_managed_keys(const json&, const json&, KeySet&) {
    throw_project_settings_error("collect_native_managed_keys is not built yet");
}

}  // namespace zorvik
