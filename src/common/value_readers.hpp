#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// Readers of loosely typed project values: slicers store numbers as numbers, numeric
// texts, booleans or one-element arrays, and any of them may be missing (null).

// The number a value stands for: a non-empty array by its first element (one level), a
// finite number, a boolean as 1 or 0, or a text (blanks trimmed) that is wholly one finite number
// as the C library reads it ("1e3" is a number; "inf", "nan", "12mm", "" and out-of-range
// magnitudes are not). Anything else gives none.
std::optional<double> json_optional_number(const json& value);

double optional_number_or(const json& value, double fallback);

// One number per element of an array, or a list of one number for any other value (null
// included); an element without a number counts as 0.
std::vector<double> json_number_list(const json& value);

// The largest number of json_number_list; the fallback only for an empty array.
double max_numeric_value(const json& value, double fallback);

// Among the finite numbers above 0 of json_number_list, the largest (or the smallest) as a
// JSON real; null when there is none.
json extreme_positive_value(const json& value, bool largest);

// `object.value(key, fallback)` read in place: the member, or `fallback` where the object has
// none; a non-object fails with the library's type error.
const json& member_or(const json& object, std::string_view key, const json& fallback);

// What a required member must hold; each room refuses a miss with its own error and wording.
enum class MemberKind { any, object, array, text, nonempty_text };

// The member `key` of `object` when `object` is an object holding one of that kind (a null member
// counts for `any`), else nullptr.
const json* find_member_of_kind(const json& object, std::string_view key, MemberKind kind);

// The member of an object, or null when absent; a non-object fails with the library's type error.
const json& value_or_null(const json& object, const std::string& key);

// A JSON integer of at least 0, else none. The library keeps a parsed one unsigned, but a value
// built in code may hold it signed, so both are read; reals, texts and booleans are none.
std::optional<std::uint64_t> read_nonnegative_integer(const json& value);

// Without leading and trailing blanks, tabs, carriage returns and line feeds (only these four).
std::string trim_spaces(std::string_view text);

}  // namespace zorvik
