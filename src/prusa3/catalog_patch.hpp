#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// Values that the `copy` operations of one catalog resolution may duplicate in all.
inline constexpr std::size_t max_patch_copied_values = 1000000;

// An operation object of exactly a text "op", a text "path" and a "value", held as its texts
// (views of the text it was read from) and its value: the object itself is built only where
// applying it needs the library.
struct Prusa3PlainOperation {
    std::string_view op;
    std::string_view path;
    json value;
};

// A patch as it is applied: plain operations where it is an array of them, else built whole.
struct Prusa3Patch {
    std::optional<std::vector<Prusa3PlainOperation>> plain;
    json built;
};

// Applies an RFC 6902 patch to `document` in place, one operation at a time, with the JSON
// library's own errors. Refused before it runs ("PrusaSlicer 3: ..."): an operation that would
// nest the document deeper than max_json_depth, and `copy` operations that would duplicate more
// than `copy_budget` values in all (the budget is spent as they run). A failure leaves the
// document partly patched.
void apply_bounded_json_patch(json& document, Prusa3Patch patch, std::size_t& copy_budget);

// The members of a start document (below objects only, by name) that patches applied in turn
// replace whole before any of their operations reads, tests or changes them, a member around
// them or one within: the start may leave them out (null), as nothing reads what they held.
// The names are views of the patches' paths, valid as long as the patches.
struct Prusa3ReplacedMembers {
    std::vector<std::pair<std::string_view, Prusa3ReplacedMembers>> members;
    bool replaced = false;  // the member itself, whatever lies within it
};
Prusa3ReplacedMembers find_replaced_members(const std::vector<Prusa3Patch>& patches);

// The node of the member `key` in a tree of replaced members, or null where none lies at or below it.
const Prusa3ReplacedMembers* find_replaced_member(const Prusa3ReplacedMembers& replaced, std::string_view key);

// Whether a value `depth` levels deep placed at the patch path nests the document too deep.
bool prusa3_patch_nests_too_deep(std::string_view path, std::size_t depth);

// Whether a patch path is plain: "/"-separated names without escapes, which the library reads as
// the text shows them.
bool is_plain_member_path(std::string_view path);

// The member at a plain path reached through objects only, as the library's lookup of that path
// finds it; null for any other path or a member not there.
const json* find_plain_member(const json& document, std::string_view path);
json* find_plain_member(json& document, std::string_view path);

// Whether one "/"-separated path is the other or lies within it.
bool prusa3_paths_overlap(std::string_view first, std::string_view second);

// A copy of `document` with its replaced members null.
json copy_unreplaced(const json& document, const Prusa3ReplacedMembers& replaced);

}  // namespace zorvik
