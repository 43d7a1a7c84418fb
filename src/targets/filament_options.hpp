#pragma once

#include <string>

#include "common/json_parse.hpp"
#include "targets/native_sources.hpp"

namespace zorvik {

// MachineBuildPlate list: {build_plate_uid, name = project_value} per target build plate
// binding that the canonical machine supports, in binding order.
json list_machine_build_plates(const json& canonical, const json& target, const std::string& machine_uid);

// FilamentProfileOption list, one per entry of the source's filament_profile_options.
// `selected_binding` is a BuildPlateBinding, or null when no plate is selected.
json list_filament_profile_options(const json& native_source, const json& target, const json& machine_build_plates,
                                   const json& selected_binding, NativeSourceCatalog& catalog,
                                   const std::string& machine_profile_name);

}  // namespace zorvik
