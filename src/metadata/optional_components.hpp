#pragma once

#include <cstddef>
#include <vector>

#include "common/json_parse.hpp"
#include "metadata/component_plan.hpp"
#include "metadata/request_objects.hpp"

namespace zorvik {

// What the optional components are written from.
struct OptionalComponentSources {
    const json& project;
    const json& metadata_components;
    const json& component_inputs;
    const std::vector<MetadataObjectRecord>& records;
    bool merged;
    bool qidi_studio;
    std::size_t slot_count;
};

// Adds, in their fixed order, the plate summary, wipe-tower placement, filament sequence, cut
// information, per-layer G-code and layer config ranges parts that the target and request ask for.
void add_optional_components(ComponentPlan& plan, const OptionalComponentSources& sources);

}  // namespace zorvik
