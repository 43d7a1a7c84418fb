/*
 * Gives a project without filament_settings_id one identity per slot, copied from its
 * default_filament_profile. When filament_type is also missing, it sets a type that appears as a
 * whole word in that profile name. Four known materials are tried before the palette's own
 * explicit types, and the first hit wins.
 */
#include "source_materials/source_materials.hpp"

#include <string>
#include <vector>

#include "common/input_readers.hpp"
#include "common/value_readers.hpp"
#include "common/value_text.hpp"
#include "slots/slots.hpp"
#include "source_materials/text_search.hpp"

namespace zorvik {
namespace {

std::string default_profile_identity(const json& project) {
    const auto profile = project.find("default_filament_profile");
    if (profile != project.end()) {
        // For a non-empty array the first entry is used: ["Generic PLA"] gives "Generic PLA". An
        // empty array is left as an array and so is refused below.
        const json& value = profile->is_array() && !profile->empty() ? profile->front() : *profile;
        if (value.is_string() && !value.get_ref<const std::string&>().empty()) return value.get<std::string>();
    }
    throw_project_settings_error("source project has no material profile identity");
}

// Known materials first, then the palette's own explicit types, in palette order.
std::vector<std::string> identity_candidates(const json& request) {
    // Longer names come before the names they contain, because the first whole-word hit is kept.
    std::vector<std::string> candidates = {"PETG-CF", "PLA-CF", "PETG", "PLA"};
    for (const json& entry : request.at("source_materials")) {
        if (!entry.is_object()) continue;
        const auto type = entry.find("material_type");
        if (type == entry.end() || !type->is_string()) continue;
        std::string candidate = upper_ascii(trim_spaces(type->get_ref<const std::string&>()));
        if (!candidate.empty()) candidates.push_back(std::move(candidate));
    }
    return candidates;
}

}  // namespace

json synthesize_filament_identity(json result, const json& request) {
    // An existing identity, or a merge request, returns the project untouched.
    if (result.contains("filament_settings_id") || request.contains("merge_sources")) return result;
    const std::string profile = default_profile_identity(result);

    std::uint64_t count = project_slot_count(result);
    check_slot_count(count, "source project", "filament slots");
    // A project with no slot arrays takes one slot per palette entry.
    if (count == 0) count = request.at("source_materials").size();
    // Each slot repeats the profile name, so the count is capped like any slot count.
    check_slot_count(count, "source_materials", "slots");
    result["filament_settings_id"] = repeat_value(profile, count);
    if (result.contains("filament_type")) return result;

    // "Generic PLA" upper-cases to "GENERIC PLA"; the first three candidates miss, and "PLA" is
    // kept.
    const std::string upper = upper_ascii(profile);
    for (const std::string& candidate : identity_candidates(request)) {
        if (contains_whole_word(upper, candidate)) {
            // When no candidate hits, filament_type stays unset.
            result["filament_type"] = repeat_value(candidate, count);
            break;
        }
    }
    return result;
}

}  // namespace zorvik
