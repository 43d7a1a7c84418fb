#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <simdjson.h>

#include "common/json_parse.hpp"

namespace zorvik {

// simdjson's reading of `text` in the scratch's buffers (valid until they read another text),
// or nothing where the text is left to the library: any refusal of simdjson's and every doubt
// of parse_json_fast.
std::optional<simdjson::dom::element> parse_json_dom(std::string_view text, JsonParseScratch& scratch);

// Readable bytes (of any value) that must follow a text given to parse_json_dom_in_place.
inline constexpr std::size_t json_dom_padding = simdjson::SIMDJSON_PADDING;

// parse_json_dom on a text followed by json_dom_padding readable bytes, read where it lies, for
// a caller that checks many texts: a "-0" is not looked for, so a caller that builds the
// library's document from the reading first asks numbers_read_apart.
std::optional<simdjson::dom::element> parse_json_dom_in_place(std::string_view text, JsonParseScratch& scratch);

// Whether the text holds the number "-0", which the library keeps as a signed integer while
// simdjson cannot tell it from "0". The number ends where a value may end; the same bytes
// inside a string only make the caller leave the text to the library.
bool numbers_read_apart(std::string_view text);

// simdjson's reading of `text` kept in `document` (valid as long as it lives, whatever the
// scratch reads next), for a caller that builds its parts one at a time; nothing where
// parse_json_dom would give nothing. Each part then builds without fail: no document nested
// deeper than the library reads is read. The scratch serves this function only.
std::optional<simdjson::dom::element> parse_json_dom_kept(std::string_view text, JsonParseScratch& scratch,
                                                          simdjson::dom::document& document);

// The last value of an object's member `name`, as the library keeps a repeated member.
std::optional<simdjson::dom::element> last_member(simdjson::dom::object object, std::string_view name);

// The last value of an object's member `name` when it is a text.
std::optional<std::string_view> last_text_member(simdjson::dom::object object, std::string_view name);

// The repeats a duplicate-recording build of the whole reading records: the last key in document
// order that repeats a key before it in the same object. For a caller that builds a document in parts.
DuplicateKeys repeated_keys(simdjson::dom::element root);

// What the members named for a build are: the top-level members left out, or the only ones built.
enum class NamedMembers { unbuilt, only_built };

// The library's document built from simdjson's (as parse_json_fast builds it), or nothing for a
// document nested deeper than the library reads. The top-level members named in `members` are
// left out, or with NamedMembers::only_built every other one is (their repeats unrecorded). Left
// out, a name "top/part" names the member `part` of the object that is top-level member `top`, and
// "top/part/subpart" a member of that one; a part "*" names every member there whose key is not
// one of `kept`.
std::optional<json> build_json_document(simdjson::dom::element root, DuplicateKeys* duplicates,
                                        std::span<const std::string_view> members = {},
                                        NamedMembers named = NamedMembers::unbuilt,
                                        std::span<const std::string_view> kept = {});

// A part of a document the fast reader took whole, built as build_json_document builds it. That
// reader refuses a text nested deeper than the library reads, so no part of it reaches the limit;
// the library's refusal, worded for the `label` document, stands for the impossible case.
json build_json_part(simdjson::dom::element value, std::string_view label);

}  // namespace zorvik
