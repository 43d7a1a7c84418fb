/*
 * Reports whether a slicer id and application version pair appears in the built-in target list,
 * scanning it linearly and comparing both strings exactly.
 */
#include "common/builtin_targets.hpp"
#include "metadata/metadata_composition.hpp"

namespace zorvik {

bool is_supported_target(std::string_view slicer_id, std::string_view application_version) {
    for (const nlohmann::json& entry : builtin_target_list()) {
        if (entry.at("slicer_id").get_ref<const std::string&>() == slicer_id &&
            entry.at("application_version").get_ref<const std::string&>() == application_version) {
            return true;
        }
    }
    return false;
}

}  // namespace zorvik
