#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "slots/slots.hpp"

namespace zorvik {

struct SourceSlotMapping {
    std::uint64_t source_slot_id = 0;
    std::uint64_t source_slot_index = 0;
    std::uint64_t output_slot_id = 0;
    std::uint64_t output_slot_index = 0;
};

struct MergeSource {
    std::string source_id;
    std::string label;  // the source id as messages quote it
    json project;
    std::uint64_t slot_count = 0;
    std::vector<SourceSlotMapping> mappings;
    std::map<std::uint64_t, std::uint64_t> slot_indexes;  // output slot id -> source slot index
};

struct MergedSlot {
    std::uint64_t output_slot_id = 0;
    std::uint64_t output_slot_index = 0;
    std::string slot_name;
    std::string material_id;
    std::string preview_color;
};

// A validated merge request: its sources in request order and the output slots in ascending id order.
struct MergePlan {
    std::vector<MergeSource> sources;
    std::map<std::uint64_t, MergedSlot> slots;
    std::vector<std::uint64_t> slot_ids;  // output slot index -> output slot id
    // Which source slots supply each output slot index (sources by position in `sources`): every
    // merged value is read through it without scanning every source.
    SlotSupplyPlan supply;
};

// Refuses more than 256 distinct output slot ids before any source project is copied, so a
// request of thousands of sources costs no more than reading it.
void check_merged_slot_count(const json& merge_sources);

// The base project and each source's project (taken out of request.merge_sources) move into the plan.
MergePlan build_merge_plan(json base, json& request, const json& merge_dialect, const json& machine, const json& plate);

json build_source_slot_mappings(const MergePlan& plan);

const json& require_object_field(const json& object, std::string_view key, std::string_view context);

}  // namespace zorvik
