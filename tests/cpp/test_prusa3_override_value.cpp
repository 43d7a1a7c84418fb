// The native field value checker: only layer heights and infill densities reach it from Python
// until the composition road lands, so the other field types are checked here.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "failure_message.hpp"
#include "prusa3/override_value.hpp"

namespace zorvik {
namespace {

// Parses both the value and the field spec from JSON text and returns the stored native form.
json checked(const char* value, const char* spec) { return check_native_override_value(json::parse(value), json::parse(spec)); }

std::string refusal(const char* value, const char* spec) {
    // The check is run through test::failure_message, whose text is compared with the expected
    // refusal.
    return test::failure_message([&] { checked(value, spec); });
}

TEST(Prusa3OverrideValue, StoresEachTypeInItsNativeForm) {
    // A trailing % sets is_percent, while a plain number or text does not. Percentage stores a
    // bare number as a percent. Bool accepts "1", 1.0 and "false". OptInt accepts null despite min
    // 1. A null min sets no lower bound, and the maximum itself is allowed. Enum values compare as
    // JSON numbers, so 1.0 matches 1.
    const std::vector<std::pair<std::pair<const char*, const char*>, const char*>> cases = {
        {{R"("50%")", R"({"type": "FloatOrPercentage"})"}, R"({"is_percent":true,"value":50.0})"},
        {{R"("50")", R"({"type": "FloatOrPercentage"})"}, R"({"is_percent":false,"value":50.0})"},
        {{"50", R"({"type": "FloatOrPercentage"})"}, R"({"is_percent":false,"value":50.0})"},
        {{R"({"value": "50", "is_percent": true})", R"({"type": "FloatOrPercentage"})"}, R"({"is_percent":true,"value":50.0})"},
        {{"50", R"({"type": "Percentage"})"}, R"({"is_percent":true,"value":50.0})"},
        {{R"("1")", R"({"type": "Bool"})"}, "true"},
        {{"1.0", R"({"type": "Bool"})"}, "true"},
        {{R"("false")", R"({"type": "Bool"})"}, "false"},
        {{R"("12")", R"({"type": "Int"})"}, "12"},
        {{"-9223372036854775808", R"({"type": "Int"})"}, "-9223372036854775808"},
        {{"null", R"({"type": "OptInt", "min": 1})"}, "null"},
        {{"2", R"({"type": "Float", "min": null, "max": 2})"}, "2.0"},
        {{"1.0", R"({"type": "Enum", "enum_values": [1, "grid"]})"}, "1.0"},
        {{R"("x")", R"({"type": "String"})"}, R"("x")"},
    };
    for (const auto& [input, stored] : cases) {
        // dump() compares exact JSON text, so an integer stored where 50.0 is expected would fail.
        EXPECT_EQ(checked(input.first, input.second).dump(), stored) << input.first << " " << input.second;
    }
}

TEST(Prusa3OverrideValue, RefusesValuesTheFieldCannotHold) {
    const std::string prefix = "PrusaSlicer 3: ";
    // A percentage object needs exactly value and is_percent, with is_percent true. Bool refuses 2
    // and null. 1e19 exceeds int64. 0 is below OptInt's min of 1. Enum matching is case-sensitive.
    // String needs JSON text. Points is not handled.
    const std::vector<std::pair<std::pair<const char*, const char*>, std::string>> cases = {
        {{R"({"value": 50, "is_percent": false})", R"({"type": "Percentage"})"}, "percentage requires is_percent=true"},
        {{R"({"value": 50})", R"({"type": "Percentage"})"}, "percentage values require value and is_percent"},
        {{R"({"value": 5, "is_percent": true, "x": 1})", R"({"type": "Percentage"})"},
         "percentage values require value and is_percent"},
        {{R"("yes")", R"({"type": "Bool"})"}, "boolean override requires true/false or 1/0"},
        {{"2", R"({"type": "Bool"})"}, "boolean override requires true/false or 1/0"},
        {{"null", R"({"type": "Bool"})"}, "boolean override requires true/false or 1/0"},
        {{"12.5", R"({"type": "Int"})"}, "integer override is fractional"},
        {{"1e19", R"({"type": "Int"})"}, "integer override is too large"},
        {{"0", R"({"type": "OptInt", "min": 1})"}, "override is outside native schema bounds"},
        {{R"("Grid")", R"({"type": "Enum", "enum_values": ["grid", "line"]})"}, R"(unknown native enum value: "Grid")"},
        {{"1", R"({"type": "String"})"}, "string override requires text"},
        {{"1", R"({"type": "Points"})"}, "this override type is not yet supported: Points"},
    };
    for (const auto& [input, message] : cases) {
        EXPECT_EQ(refusal(input.first, input.second), prefix + message) << input.first << " " << input.second;
    }
    // A lone "%" fails inside the JSON parser, so only the message prefix is checked.
    EXPECT_EQ(refusal(R"("%")", R"({"type": "Percentage"})").rfind("[json.exception.parse_error.101]", 0), 0U);
    // Bounds in the spec must be JSON numbers; a string min fails with the library's type error.
    EXPECT_EQ(refusal("1", R"({"type": "Float", "min": "0"})"),
              "[json.exception.type_error.302] type must be number, but is string");
}

}  // namespace
}  // namespace zorvik
