#include "common/request_fields.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace zorvik {
namespace {

// The request's own fields, sorted, with the roads that read them. The PrusaSlicer 3 road receives
// the native preset names and the project source itself (the other built-in road takes them off
// before the core), and has no slot mapping, cut retraction, canonical materials, default-project
// merge or per-plate tower positions, so there those names fall to the process contract.
struct FixedRequestField {
    std::string_view name;
    bool core = true;
    bool prusa3 = true;
};

constexpr std::array<FixedRequestField, 33> fixed_request_fields = {{
    {"application_version"},
    {"build_plate_uid"},
    {"consumer_type"},
    {"default_filament_source_slot", true, false},
    {"disable_cut_retraction", true, false},
    {"enable_prime_tower"},
    {"filament_colour"},
    {"filament_multi_colour"},
    {"filament_slot_mode"},
    {"filament_source_slots"},
    {"hardware_mode"},
    {"machine_uid"},
    {"material_mode"},
    {"material_uid", true, false},
    {"material_uids", true, false},
    {"merge_default_project", true, false},
    {"merge_sources"},
    {"native_filament_profile_names", false, true},
    {"native_print_profile_name", false, true},
    {"nozzle_uid"},
    {"preserve_source_material_settings"},
    {"prime_tower_width"},
    {"process_settings"},
    {"project_preset_name"},
    {"project_source", false, true},
    {"slicer_id"},
    {"source_materials"},
    {"source_profile"},
    {"source_slot_colours"},
    {"wipe_tower_positions", true, false},
    {"wipe_tower_rotation_angle"},
    {"wipe_tower_x"},
    {"wipe_tower_y"},
}};
static_assert(std::is_sorted(fixed_request_fields.begin(), fixed_request_fields.end(),
                             [](const FixedRequestField& a, const FixedRequestField& b) { return a.name < b.name; }));

const FixedRequestField* find_fixed_request_field(std::string_view key) {
    const auto found =
        std::lower_bound(fixed_request_fields.begin(), fixed_request_fields.end(), key,
                         [](const FixedRequestField& field, std::string_view name) { return field.name < name; });
    return found != fixed_request_fields.end() && found->name == key ? &*found : nullptr;
}

}  // namespace

bool is_fixed_request_field(std::string_view key) {
    const FixedRequestField* field = find_fixed_request_field(key);
    return field != nullptr && field->core;
}

bool is_prusa3_fixed_request_field(std::string_view key) {
    const FixedRequestField* field = find_fixed_request_field(key);
    return field != nullptr && field->prusa3;
}

bool turns_off_precise_outer_wall(std::string_view slicer_id) {
    return slicer_id == "OrcaSlicer";
}

}  // namespace zorvik
