#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/message_excerpt.hpp"

namespace zorvik {

using json = nlohmann::json;

// Deeper documents are refused: outside data never drives unbounded recursion.
inline constexpr std::size_t max_json_depth = 512;

// Buffers of the fast pass kept from one text to the next, so that a call reading many
// documents allocates them once; created on first use. Holds no document.
struct JsonParseBuffers;
struct JsonParseScratch {
    std::shared_ptr<JsonParseBuffers> buffers;
};

// Strict parse of one JSON value filling the whole text (comments refused, UTF-8 BOM
// accepted). Nesting deeper than max_json_depth fails with the library's parse_error
// whose message ends in "nesting exceeds 512 levels".
json parse_json(std::string_view text, JsonParseScratch* scratch = nullptr);

// The same strict parse and errors, building of a top-level object only the member `name`
// (absent when the object has none); a top-level array comes back empty, a scalar as it is.
// For documents that must be checked whole but are read for one member.
json parse_json_member(std::string_view text, std::string_view name);

// What one duplicate-recording parse has seen.
struct DuplicateKeys {
    bool repeated = false;
    std::string repeated_key;  // the last repeat in document order
};

// Strict parse (as parse_json) that records repeated keys in `state` and reads on, so a later
// syntax error still wins; a repeated member keeps its last value. Unlike a callback parse,
// whose library code rescans a container each time an object inside it closes, this stays
// linear in the text.
json parse_json_recording_duplicates(std::string_view text, DuplicateKeys& state);

// The two halves of parse_json and parse_json_recording_duplicates, held to each other by tests:
// a fast pass (simdjson) that builds exactly the document the library builds, or nothing on any
// fault or doubt, and the library's own reading, which words every failure. With `duplicates`
// both record repeated keys as parse_json_recording_duplicates does.
std::optional<json> parse_json_fast(std::string_view text, DuplicateKeys* duplicates,
                                    JsonParseScratch* scratch = nullptr);
json parse_json_library(std::string_view text, DuplicateKeys* duplicates);

// One JSON object with every repeated key refused, for the readers that word these failures
// alike and differ only in their error class: `fail` receives the message and throws. A syntax
// error wins over a repeat, which wins over a value that is not an object.
template <typename Fail>
json parse_object_refusing_repeats(std::string_view text, std::string_view label, Fail&& fail) {
    DuplicateKeys duplicates;
    json parsed;
    try {
        parsed = parse_json_recording_duplicates(text, duplicates);
    } catch (const json::exception& error) {
        fail("invalid " + std::string(label) + " JSON: " + error.what());
    }
    if (duplicates.repeated) fail("duplicate JSON field in " + std::string(label) + ": " + quote_excerpt(duplicates.repeated_key));
    if (!parsed.is_object()) fail(std::string(label) + " must be a JSON object");
    return parsed;
}

// The text with every ill-formed UTF-8 byte replaced by U+FFFD: the library quotes the raw
// bytes it last read in its messages, and a message must stay a readable text.
std::string printable_message(std::string_view text);

// Compact dump: no blanks, non-ASCII kept, invalid UTF-8 refused by the library.
inline std::string dump_compact(const json& value) { return value.dump(); }

}  // namespace zorvik
