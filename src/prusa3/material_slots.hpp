#pragma once

#include <string>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// The physical material slot ids of a native hardware configuration, in order: the decimal
// tool index for a tool without a feeder, "<tool>.<slot>" for each slot of a tool's feeder.
// Tool and feeder slot counts above 256 are refused.
std::vector<std::string> list_prusa3_physical_slots(const json& hw_config);

// The tool entry of a physical slot: the `tools` member named by the slot id. A feeder slot
// ("<tool>.<slot>") whose tool lists no entry of its own has none (nullptr); a plain tool
// must exist.
const json* find_prusa3_tool_entry(const json& tools, const std::string& slot_id);
json* find_prusa3_tool_entry(json& tools, const std::string& slot_id);
// The tool that carries a physical slot: the `tools` member named by the id up to its point.
const json& prusa3_slot_tool(const json& tools, const std::string& slot_id);

}  // namespace zorvik
