#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zorvik {

using json = nlohmann::json;

// Deeper documents are refused: outside data never drives unbounded recursion.
inline constexpr std::size_t max_json_depth = 512;

// Strict parse of one JSON value filling the whole text (comments refused, UTF-8 BOM
// accepted). Nesting deeper than max_json_depth fails with the library's parse_error
// whose message ends in "nesting exceeds 512 levels".
json parse_json(std::string_view text);

// The same with a parser callback (used by the readers that refuse repeated keys).
json parse_json(std::string_view text, const json::parser_callback_t& callback);

// Compact dump: no blanks, non-ASCII kept, invalid UTF-8 refused by the library.
inline std::string dump_compact(const json& value) { return value.dump(); }

}  // namespace zorvik
