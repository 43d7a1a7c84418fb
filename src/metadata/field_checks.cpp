/*
 * Implements the metadata member checks. Each looks its member up through require_metadata_member,
 * then tests the JSON type before reading it. Every refusal goes through refuse, which builds
 * label, a dot, the key and a phrase. Only read_text_without_nul answers an absent member with an
 * empty result instead of an error.
 */
#include "metadata/field_checks.hpp"

#include "common/value_readers.hpp"
#include "metadata/strict_input.hpp"

namespace zorvik {
namespace {

// Marked noreturn so callers may end after refusing without a return. For example, label "target",
// key "mode" and phrase " must be non-empty text" give "target.mode must be non-empty text".
[[noreturn]] void refuse(std::string_view label, std::string_view key, std::string_view phrase) {
    std::string message(label);
    message += '.';
    message += key;
    message += phrase;
    throw_metadata_components_error(message);
}

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

const json& require_metadata_member(const json& value, std::string_view key, std::string_view label) {
    // MemberKind::any accepts a member of any type. When none is found, the missing-field message
    // follows.
    if (const json* member = find_member_of_kind(value, key, MemberKind::any)) return *member;
    throw_metadata_components_error(std::string(label) + " is missing required field '" + std::string(key) + "'");
}

const json& require_object(const json& value, std::string_view key, std::string_view label) {
    const json& member = require_metadata_member(value, key, label);
    if (!member.is_object()) refuse(label, key, " must be an object");
    return member;
}

const json& require_array(const json& value, std::string_view key, std::string_view label, bool allow_empty) {
    const json& member = require_metadata_member(value, key, label);
    if (!member.is_array() || (!allow_empty && member.empty())) refuse(label, key, " must be a non-empty array");
    return member;
}

std::uint64_t require_integer_id(const json& value, std::string_view key, std::string_view label) {
    const json& member = require_metadata_member(value, key, label);
    if (const std::optional<std::uint64_t> id = read_nonnegative_integer(member)) return *id;
    refuse(label, key, " must be a non-negative integer ID");
}

std::string require_identifier_text(const json& value, std::string_view key, std::string_view label) {
    const json& member = require_metadata_member(value, key, label);
    if (member.is_string()) {
        const auto& text = member.get_ref<const std::string&>();
        if (text.empty() || holds_nul(text)) refuse(label, key, " must be a non-empty identifier");
        return text;
    }
    // An integer is read again through require_integer_id, so a negative one gets the integer ID
    // phrase; for example, 42 gives the text "42".
    if (member.is_number_integer()) return std::to_string(require_integer_id(value, key, label));
    refuse(label, key, " must be text or a non-negative integer identifier");
}

const std::string& require_metadata_text(const json& value, std::string_view key, std::string_view label,
                                         bool allow_empty) {
    const json& member = require_metadata_member(value, key, label);
    // A non-string gets the non-empty text phrase even when empty text is allowed.
    if (!member.is_string()) refuse(label, key, " must be non-empty text");
    const auto& text = member.get_ref<const std::string&>();
    if (!allow_empty && text.empty()) refuse(label, key, " must be non-empty text");
    if (holds_nul(text)) refuse(label, key, " must not contain a NUL character");
    return text;
}

std::string read_text_without_nul(const json& value, std::string_view key, std::string_view label) {
    if (!value.is_object()) return {};
    const auto found = value.find(key);
    if (found == value.end()) return {};
    // A present member of another type, null included, is refused rather than read as empty.
    if (!found->is_string()) refuse(label, key, " must be text");
    const auto& text = found->get_ref<const std::string&>();
    if (holds_nul(text)) refuse(label, key, " must not contain a NUL character");
    return text;
}

std::string read_bool_or_bool_text(const json& value, std::string_view key, std::string_view label) {
    const json& member = require_metadata_member(value, key, label);
    // A boolean is turned into its text, so true and "true" give the same answer.
    if (member.is_boolean()) return member.get<bool>() ? "true" : "false";
    if (member.is_string()) {
        const auto& text = member.get_ref<const std::string&>();
        if (text == "true" || text == "false") return text;
    }
    refuse(label, key, " must be boolean or the text true/false");
}

}  // namespace zorvik
