/*
 * Checks a request's process overrides against the target's process_settings_contract and writes
 * them into a project. apply_process_contract walks one candidate object: it maps each key through
 * the contract's aliases to a native key, refuses keys listed as unsupported, and turns each value
 * into normalised text through scalar_text, the value aliases and a checker chosen by the field's
 * type. collect_process_overrides runs it strictly over request.process_settings and then
 * leniently over the request's top level, where later values win. write_process_overrides collects
 * first, so a value that fails its check throws before anything is written.
 */
#include "source_materials/source_materials.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "common/number_text.hpp"
#include "common/request_fields.hpp"

namespace zorvik {
namespace {

// 2^63: the first double beyond the signed 64-bit range.
constexpr double int64_limit = 9223372036854775808.0;

// Scalars become text: true gives "1", false gives "0", and a JSON number gives its compact dump;
// arrays, objects and null throw.
std::string scalar_text(const json& value, std::string_view qualified_name) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    if (value.is_number()) return dump_compact(value);
    throw_project_settings_error(std::string(qualified_name) + " must be a scalar string, number or boolean");
}

// The comparison is between JSON values, so the text "1" does not match the number 1 in a values
// list.
bool contains_json_text(const json& values, const json& text) {
    for (const json& element : values) {
        if (element == text) return true;
    }
    return false;
}

std::string checked_enum(const std::string& text, const json& field, const json& contract,
                         std::string_view qualified_name, const json& target) {
    // A listed token passes unchanged; every other token throws, and only the wording of the error
    // varies.
    const json& values = field.at("values");
    const json token = text;
    if (contains_json_text(values, token)) return text;
    const auto native = field.find("native_parse_values");
    // A missing exact_application_definitions counts as false, while a missing "source" object
    // throws from at().
    const bool exact = contract.at("source").value("exact_application_definitions", false);
    const std::string label = target_label(target);
    // The target_not_supported wording needs three things at once: an exact source, a non-empty
    // native_parse_values list, and the token missing from that list. Any other case reports
    // sdk_not_supported.
    const std::string reason =
        exact && native != field.end() && !native->empty() && !contains_json_text(*native, token)
            ? " is unsupported by " + label + " as a canonical native enum token [target_not_supported]"
            : " is outside Zorvik's recorded field-specific enum subset for " + label +
                  " [sdk_not_supported]; native applicability is unverified";
    throw_project_settings_error(std::string(qualified_name) + "='" + quote_excerpt(text) + "'" + reason +
                                       "; supported values: " + dump_compact(values));
}

std::string checked_bool(const std::string& text, std::string_view qualified_name) {
    // Only these four spellings are accepted: "yes", "TRUE" or "2" throw. Booleans arrive here
    // already as "1" or "0" from scalar_text.
    if (text == "true" || text == "1") return "1";
    if (text == "false" || text == "0") return "0";
    throw_project_settings_error(std::string(qualified_name) + " must be 0 or 1 (or boolean)");
}

std::string whole_number_text(double number, std::string_view qualified_name) {
    // Converting a double beyond the 64-bit range is undefined, so such a value is refused.
    if (!(number >= -int64_limit && number < int64_limit)) {
        throw_project_settings_error(std::string(qualified_name) + " must fit a signed 64-bit integer");
    }
    // 24 bytes hold the longest signed 64-bit text, "-9223372036854775808" (20 characters).
    char buffer[24];
    // The number is already whole, since int kinds pass the floor check first, so the cast loses
    // nothing: "3.0" and "3e0" both give "3".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(number)).ptr;
    return std::string(buffer, end);
}

std::string checked_number(const std::string& text, const std::string& kind, const json& field,
                           std::string_view qualified_name, const json& target) {
    const bool percent_kind = kind == "percent" || kind == "float_or_percent";
    std::string_view number_text = text;
    bool percentage = false;
    // A trailing '%' is allowed only for percent and float_or_percent kinds. It is stripped before
    // parsing, so the bounds apply to the bare number: "50%" is checked as 50.
    if (!text.empty() && text.back() == '%') {
        if (!percent_kind) {
            throw_project_settings_error(std::string(qualified_name) + " does not accept a percentage in " +
                                               target_label(target));
        }
        number_text.remove_suffix(1);
        percentage = true;
    }
    double number = 0.0;
    if (!parse_finite_decimal(number_text, number)) {
        throw_project_settings_error(std::string(qualified_name) + " must be a finite numeric value");
    }
    // For int kinds a fraction such as "2.5" is refused; "2.0" passes and is rewritten as "2"
    // below.
    if (kind == "int" && std::floor(number) != number) {
        throw_project_settings_error(std::string(qualified_name) + " must be a whole number");
    }
    // Each bound is optional. minimum and maximum are inclusive, exclusive_minimum is strict: with
    // exclusive_minimum 0, the value "0" throws and "0.01" passes.
    if (const auto minimum = field.find("minimum"); minimum != field.end() && number < minimum->get<double>()) {
        throw_project_settings_error(std::string(qualified_name) + " must be at least " + dump_compact(*minimum));
    }
    if (const auto bound = field.find("exclusive_minimum"); bound != field.end() && number <= bound->get<double>()) {
        throw_project_settings_error(std::string(qualified_name) + " must be greater than " +
                                           dump_compact(*bound));
    }
    if (const auto maximum = field.find("maximum"); maximum != field.end() && number > maximum->get<double>()) {
        throw_project_settings_error(std::string(qualified_name) + " must be at most " + dump_compact(*maximum));
    }
    if (kind == "int") return whole_number_text(number, qualified_name);
    // A percent kind without a sign gains one ("15" gives "15%"). A float_or_percent value keeps
    // the text exactly as given, with or without '%'.
    if (kind == "percent" && !percentage) return text + "%";
    return text;
}

// The target's process_settings_contract, required.
const json& require_process_contract(const json& target) {
    return require_member(target, "process_settings_contract", "target data");
}

// One value checked against its field and normalised to the text the project holds.
std::string validate_process_value(const json& value, const json& field, const json& contract,
                                   std::string_view native_key, std::string_view qualified_name,
                                   const json& target) {
    // Value aliases are looked up by the text form, so an alias table must list a boolean true
    // under "1".
    std::string text = scalar_text(value, qualified_name);
    const json& value_aliases = contract.at("value_aliases");
    if (const auto aliases = value_aliases.find(native_key); aliases != value_aliases.end()) {
        if (const auto replacement = aliases->find(text); replacement != aliases->end()) {
            text = replacement->get<std::string>();
        }
    }
    const std::string kind = require_text(field, "type", "process field");
    // The check looks at the original JSON type, so a boolean is refused for a non-bool field even
    // when an alias has mapped its text.
    if (value.is_boolean() && kind != "bool") {
        throw_project_settings_error(std::string(qualified_name) + " does not accept a boolean");
    }
    if (kind == "enum") return checked_enum(text, field, contract, qualified_name, target);
    if (kind == "bool") return checked_bool(text, qualified_name);
    return checked_number(text, kind, field, qualified_name, target);
}

// Equal as JSON values, or both decimal texts of the same number.
bool process_values_equal(const json& a, const json& b) {
    if (a == b) return true;
    // Both arguments come from validate_process_value and are therefore strings. Example: "0.20"
    // and "0.2" parse to the same number and count as equal, while two different enum tokens fail
    // to parse and do not.
    const std::string a_text = a.get<std::string>();
    const std::string b_text = b.get<std::string>();
    double a_number = 0.0;
    double b_number = 0.0;
    return parse_finite_decimal(a_text, a_number) && parse_finite_decimal(b_text, b_number) && a_number == b_number;
}

// The overrides of one candidate object; `context` is "request.process_settings" or "request".
// Strict refuses a member the contract does not know; lenient passes over it.
json apply_process_contract(const json& candidates, const json& target, std::string_view context, bool strict) {
    // The contract and its four tables are required before the candidates are looked at, so a
    // target without them throws even for an empty request.
    const json& contract = require_process_contract(target);
    const json& fields = contract.at("fields");
    const json& aliases = contract.at("aliases");
    const json& unsupported = contract.at("unsupported_fields");
    json result = json::object();
    // A candidate that is not an object contributes nothing; collect_process_overrides refuses a
    // non-object process_settings before reaching this point.
    if (!candidates.is_object()) return result;
    for (const auto& [key, value] : candidates.items()) {
        // The request's own fields keep their own meaning even where a process setting shares the name.
        if (!strict && is_fixed_request_field(key)) continue;
        // A key without an alias is its own native key.
        const std::string native_key = aliases.value(key, key);
        const std::string qualified_name = std::string(context) + "." + key;
        // find() on a table that is not an object finds nothing, so such a table names no key.
        if (const auto reason = unsupported.find(key); reason != unsupported.end()) {
            throw_project_settings_error(qualified_name + " is unsupported by Zorvik's process override API for " +
                                               target_label(target) + " [sdk_not_supported]; " +
                                               reason->get<std::string>());
        }
        if (fields.contains(native_key)) {
            json text = validate_process_value(value, fields.at(native_key), contract, native_key, qualified_name,
                                               target);
            // Two request keys that alias to one native key must agree numerically or exactly:
            // "0.2" and "0.20" pass, "0.2" and "0.3" throw.
            if (const auto earlier = result.find(native_key);
                earlier != result.end() && !process_values_equal(*earlier, text)) {
                throw_project_settings_error(std::string(context) + " supplies conflicting aliases for '" +
                                                   native_key + "'");
            }
            result[native_key] = std::move(text);
        } else if (strict) {
            throw_project_settings_error(
                std::string(context) + " contains unsupported field '" + quote_excerpt(key) +
                "' in Zorvik's process override API [sdk_not_supported] for " + target_label(target) +
                "; this does not establish native incompatibility. Query list_native_fields or zorvik fields for "
                "native evidence");
        }
    }
    return result;
}

}  // namespace

json collect_process_overrides(const json& request, const json& target) {
    json result = json::object();
    if (request.is_object()) {
        // process_settings, when present, must be an object; when absent only the top-level pass
        // contributes.
        if (const auto settings = request.find("process_settings"); settings != request.end()) {
            if (!settings->is_object()) throw_project_settings_error("request.process_settings must be an object");
            result = apply_process_contract(*settings, target, "request.process_settings", true);
        }
    }
    json lenient = apply_process_contract(request, target, "request", false);
    // Top-level values replace process_settings values for the same native key without a conflict
    // check. Example: process_settings {"layer_height": "0.2"} and a top-level layer_height "0.3"
    // give "0.3".
    for (auto& [native_key, text] : lenient.items()) result[native_key] = std::move(text);
    return result;
}

void write_process_overrides(json& project, const json& request, const json& target, AppliedKeyList& applied_keys) {
    const json overrides = collect_process_overrides(request, target);
    const json& fields = require_process_contract(target).at("fields");
    for (const auto& [native_key, text] : overrides.items()) {
        const json& field = fields.at(native_key);
        // An array field is filled to the project's current length for that key, else to the
        // length of nozzle_diameter, else to 1. Example: no current value and nozzle_diameter
        // ["0.4","0.4"] give [text, text].
        if (field.value("array", false)) {
            std::size_t count = 1;
            const auto current = project.find(native_key);
            const auto nozzles = project.find("nozzle_diameter");
            if (current != project.end() && current->is_array() && !current->empty()) {
                count = current->size();
            } else if (nozzles != project.end() && nozzles->is_array() && !nozzles->empty()) {
                count = nozzles->size();
            }
            project[native_key] = json::array();
            // The whole array is replaced, so any earlier per-entry differences are lost.
            project[native_key].get_ref<json::array_t&>().assign(count, text);
        } else {
            project[native_key] = text;
        }
        // Keys are appended in the iteration order of the collected overrides, one entry per key
        // written.
        applied_keys.push_back(native_key);
    }
}

}  // namespace zorvik
