#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zorvik {

using json = nlohmann::json;

// Deeper documents are refused: outside data never drives unbounded recursion.
inline constexpr std::size_t max_json_depth = 512;

// Strict parse of one JSON value filling the whole text (comments refused, UTF-8 BOM
// accepted). Nesting deeper than max_json_depth fails with the library's parse_error
// whose message ends in "nesting exceeds 512 levels".
json parse_json(std::string_view text);

// The same strict parse and errors, building of a top-level object only the member `name`
// (absent when the object has none); a top-level array comes back empty, a scalar as it is.
// For documents that must be checked whole but are read for one member.
json parse_json_member(std::string_view text, std::string_view name);

// The same with a parser callback (used by the readers that refuse repeated keys).
json parse_json(std::string_view text, const json::parser_callback_t& callback);

// What one duplicate-refusing parse has seen. Key sets are indexed by the parser's own
// depth, not pushed and popped on events: the library reports the start but not the end of
// an object it discards, so an event-driven stack would fall out of step.
struct DuplicateKeys {
    std::vector<std::set<std::string>> key_sets;  // [d]: keys of the object opened at depth d
    bool repeated = false;
    std::string repeated_key;  // the last repeat in document order
};

// Parser callback recording repeated keys in `state`; with `discard_repeats` the parser
// drops a repeated member's value and reads on, so a later syntax error still wins.
json::parser_callback_t duplicate_key_callback(DuplicateKeys& state, bool discard_repeats);

// The text with every ill-formed UTF-8 byte replaced by U+FFFD: the library quotes the raw
// bytes it last read in its messages, and a message must stay a readable text.
std::string printable_message(std::string_view text);

// Compact dump: no blanks, non-ASCII kept, invalid UTF-8 refused by the library.
inline std::string dump_compact(const json& value) { return value.dump(); }

}  // namespace zorvik
