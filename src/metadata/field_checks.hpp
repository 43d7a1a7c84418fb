#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Member checks of metadata inputs. Each reads member `key` of `value` and refuses with a
// MetadataComponentsError: label + " is missing required field '" + key + "'" when the
// member is absent (or `value` is no object), else label + "." + key + the check's phrase.
// Types are tested before any conversion, so no JSON library error escapes.

const json& require_metadata_member(const json& value, std::string_view key, std::string_view label);
const json& require_object(const json& value, std::string_view key, std::string_view label);
const json& require_array(const json& value, std::string_view key, std::string_view label, bool allow_empty);

// A JSON integer not below zero (floating-point numbers refused even without a fraction).
std::uint64_t require_integer_id(const json& value, std::string_view key, std::string_view label);

// A non-empty text without NUL, or a non-negative JSON integer given back as its digits.
std::string require_identifier_text(const json& value, std::string_view key, std::string_view label);

// The member's own text (valid while `value` lives).
const std::string& require_metadata_text(const json& value, std::string_view key, std::string_view label,
                                         bool allow_empty);

// Empty when the member is absent or `value` is no object; otherwise a text without NUL.
std::string read_text_without_nul(const json& value, std::string_view key, std::string_view label);

// "true" or "false", from a JSON boolean or exactly that text.
std::string read_bool_or_bool_text(const json& value, std::string_view key, std::string_view label);

}  // namespace zorvik
