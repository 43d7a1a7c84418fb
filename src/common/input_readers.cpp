/*
 * Reads required fields and string arrays out of parsed JSON and looks up target bindings. Every
 * refusal becomes a project-settings error whose message names the context and the key.
 * find_target_binding and target_label are built on require_member and require_text. So a missing
 * binding array or contract field is worded like any other missing field.
 */
#include "common/input_readers.hpp"

#include <cstddef>
#include <utility>

#include "common/message_excerpt.hpp"
#include "common/project_settings_error.hpp"
#include "common/value_readers.hpp"

namespace zorvik {
namespace {

// An absent filter accepts every entry. A present one accepts only an object whose member at key
// is a string equal to value, so a missing or non-string member never matches.
bool binding_filter_matches(const json& entry, const BindingFilter& filter) {
    if (!filter.present) return true;
    if (!entry.is_object()) return false;
    const auto found = entry.find(filter.key);
    return found != entry.end() && found->is_string() && found->get_ref<const std::string&>() == filter.value;
}

}  // namespace

// MemberKind::any accepts a member of any JSON type, so only a missing key reaches the throw. For
// example, context "target data" and key "x" give "target data is missing required field 'x'".
const json& require_member(const json& object, std::string_view key, std::string_view context) {
    if (const json* member = find_member_of_kind(object, key, MemberKind::any)) return *member;
    throw_project_settings_error(std::string(context) + " is missing required field '" + std::string(key) + "'");
}

// A member that is present but null, numeric, an object or an empty string is refused with one
// message: "<context>.<key> must be non-empty text".
std::string require_text(const json& object, std::string_view key, std::string_view context) {
    const json& member = require_member(object, key, context);
    if (member.is_string() && !member.get_ref<const std::string&>().empty()) return member.get<std::string>();
    throw_project_settings_error(std::string(context) + "." + std::string(key) + " must be non-empty text");
}

// Every element must be a string, and allow_empty decides whether "" passes. The first bad element
// throws, so a partly read vector is never returned.
std::vector<std::string> read_string_array(const json& value, std::string_view label, bool allow_empty) {
    if (!value.is_array()) throw_project_settings_error(std::string(label) + " must be an array");
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const json& element : value) {
        if (!element.is_string() || (!allow_empty && element.get_ref<const std::string&>().empty())) {
            throw_project_settings_error(std::string(label) + " must contain text values");
        }
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

// Empty strings are refused here. The label joins context and key, for example "options.keys must
// contain text values".
std::vector<std::string> get_string_array_field(const json& object, std::string_view key, std::string_view context) {
    return read_string_array(require_member(object, key, context), std::string(context) + "." + std::string(key),
                             false);
}

// Repeated keys are refused. Each refusal message built by parse_object_refusing_repeats is raised
// as a project-settings error.
json parse_strict_json_object(std::string_view text, std::string_view context) {
    return parse_object_refusing_repeats(text, context,
                                         [](std::string message) { throw_project_settings_error(std::move(message)); });
}

// A non-array value, null included, yields false rather than an error.
bool json_array_contains_text(const json& value, std::string_view text) {
    if (!value.is_array()) return false;
    for (const json& element : value) {
        if (element.is_string() && element.get_ref<const std::string&>() == text) return true;
    }
    return false;
}

std::set<std::string> split_key_list(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    std::set<std::string> keys;
    std::size_t start = 0;
    // The loop runs while start <= size, so the piece after the last ';' is read too; an empty
    // text runs once, with an empty piece. For example, " a ;b;;a " gives pieces " a ", "b", ""
    // and "a ", trimmed to a, b and a, and the set keeps {a, b}.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        const std::size_t first = piece.find_first_not_of(blanks);
        if (first != std::string_view::npos) {
            const std::size_t last = piece.find_last_not_of(blanks);
            keys.emplace(piece.substr(first, last - first + 1));
        }
        start = end + 1;
    }
    return keys;
}

// Scans the array_key array for objects whose key_field is the string uid and that pass both
// filters; non-object entries are skipped. With unique set, a second match throws. Without it, the
// last match in array order wins. Finding no match always throws.
const json& find_target_binding(const json& target, std::string_view array_key, std::string_view key_field,
                                std::string_view uid, const BindingFilter& filter, const BindingFilter& second_filter,
                                bool unique) {
    const json& entries = require_member(target, array_key, "target data");
    if (!entries.is_array()) {
        throw_project_settings_error("target data." + std::string(array_key) + " must be an array");
    }
    const json* match = nullptr;
    for (const json& entry : entries) {
        if (!entry.is_object()) continue;
        const auto found = entry.find(key_field);
        if (found == entry.end() || !found->is_string() || found->get_ref<const std::string&>() != uid) continue;
        if (!binding_filter_matches(entry, filter) || !binding_filter_matches(entry, second_filter)) continue;
        if (unique && match != nullptr) {
            throw_project_settings_error("target data has multiple " + std::string(array_key) +
                                               " bindings for " + std::string(key_field) + "='" + quote_excerpt(uid) +
                                               "'");
        }
        match = &entry;
    }
    if (match == nullptr) {
        throw_project_settings_error("target data has no " + std::string(array_key) + " binding for " +
                                           std::string(key_field) + "='" + quote_excerpt(uid) + "'");
    }
    return *match;
}

// application_version is read before slicer_id, so when both are missing the version is the one
// reported. The label still puts the slicer first, for example "OrcaSlicer 2.4.2".
std::string target_label(const json& target) {
    const json& contract = require_member(target, "target_contract", "target data");
    const std::string version = require_text(contract, "application_version", "target contract");
    const std::string slicer = require_text(contract, "slicer_id", "target contract");
    return slicer + " " + version;
}

}  // namespace zorvik
