/*
 * Checks one override value against a native field spec and returns the form stored in the
 * project. check_native_override_value picks a checker by the spec's "type". Int, OptInt, Float
 * and the two percentage types then go through the spec's min/max bounds. Bool, Enum and String
 * return straight from their checkers, so bounds never apply to them. An unknown type fails.
 */
#include "prusa3/override_value.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "common/message_excerpt.hpp"
#include "prusa3/native_number.hpp"
#include "prusa3/native_project.hpp"

namespace zorvik {
namespace {

// A "Percentage" field takes only percentages; "FloatOrPercentage" is a plain number unless marked.
json check_percentage(json value, bool percentage_only) {
    // A Percentage field counts even an unmarked value as a percent, so 15 there becomes
    // {"is_percent": true, "value": 15}.
    bool percent = percentage_only;
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        // A trailing '%' marks a percent and is cut off before parsing, so "15%" parses as the
        // number 15 with percent set; text without it is parsed as JSON as it stands, so "0.4"
        // becomes 0.4.
        if (!text.empty() && text.back() == '%') {
            text.pop_back();
            percent = true;
        }
        value = parse_json(text);
    }
    // A non-object becomes the two-member form, which fails unless it reads as a finite number; an
    // object parsed from text or given directly is kept and checked below.
    if (!value.is_object()) value = json{{"is_percent", percent}, {"value", read_finite_number(value)}};
    const auto is_percent = value.find("is_percent");
    // Exactly two members with a boolean is_percent; the other one must then be "value", which
    // at() below requires.
    if (value.size() != 2 || is_percent == value.end() || !is_percent->is_boolean()) {
        throw_prusa3_error("percentage values require value and is_percent");
    }
    if (percentage_only && !is_percent->get<bool>()) throw_prusa3_error("percentage requires is_percent=true");
    json& number = value.at("value");
    // The inner value is replaced in place by its finite number.
    number = read_finite_number(number);
    return value;
}

json check_bool(json value) {
    // Text "1"/"true" and the number 1 become true, and the matching zeros become false; anything
    // else still not boolean fails below.
    if (value == "1" || value == "true" || value == 1) value = true;
    if (value == "0" || value == "false" || value == 0) value = false;
    if (!value.is_boolean()) throw_prusa3_error("boolean override requires true/false or 1/0");
    return value;
}

json check_integer(const json& value) {
    const double x = read_finite_number(value);
    // 2.5 fails here, while 3.0 passes and is stored as the integer 3.
    if (x != std::floor(x)) throw_prusa3_error("integer override is fractional");
    // The bounds are the double value of 2^63: -2^63 fits an int64 and passes, while 2^63 itself
    // would overflow the cast, so it is refused.
    if (x < -9.223372036854776e18 || x >= 9.223372036854776e18) throw_prusa3_error("integer override is too large");
    return static_cast<std::int64_t>(x);
}

json check_enum(json value, const json& spec) {
    // Plain JSON equality, so the text "1" does not match the number 1 in enum_values.
    for (const json& accepted : spec.at("enum_values")) {
        if (accepted == value) return value;
    }
    throw_prusa3_error("unknown native enum value: " + quote_excerpt(dump_compact(value)));
}

// A bound that is absent or null does not apply; one that is not a number is the library's 302.
bool has_bound(const json& spec, const char* key) {
    const auto bound = spec.find(key);
    return bound != spec.end() && !bound->is_null();
}

void check_bounds(const json& value, const json& spec) {
    const double n = read_finite_number(value);
    // Inclusive bounds: with min 0 and max 100, both 0 and 100 pass and 100.5 fails.
    if (has_bound(spec, "min") && n < spec.at("min").get<double>()) {
        throw_prusa3_error("override is outside native schema bounds");
    }
    if (has_bound(spec, "max") && n > spec.at("max").get<double>()) {
        throw_prusa3_error("override is outside native schema bounds");
    }
}

}  // namespace

json check_native_override_value(json value, const json& spec) {
    const std::string type = spec.at("type").get<std::string>();
    json checked;
    if (type == "OptInt" || type == "Int") {
        // A null OptInt is returned unchanged, skipping the integer and bounds checks.
        if (type == "OptInt" && value.is_null()) return value;
        checked = check_integer(value);
    } else if (type == "Float") {
        checked = read_finite_number(value);
    } else if (type == "Percentage" || type == "FloatOrPercentage") {
        checked = check_percentage(std::move(value), type == "Percentage");
    } else if (type == "Bool") {
        return check_bool(std::move(value));
    } else if (type == "Enum") {
        return check_enum(std::move(value), spec);
    } else if (type == "String") {
        if (!value.is_string()) throw_prusa3_error("string override requires text");
        return value;
    } else {
        // A type not listed above fails here, before any bounds check.
        throw_prusa3_error("this override type is not yet supported: " + type);
    }
    check_bounds(checked, spec);
    return checked;
}

}  // namespace zorvik
