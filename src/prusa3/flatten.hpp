#pragma once

#include <cstdint>

#include "common/json_parse.hpp"

namespace zorvik {

// hw_config.tool_count read as an unsigned count, refused above the slot cap: it sizes the lists built from it.
std::uint64_t read_prusa3_tool_count(const json& hw_config);

}  // namespace zorvik
