// Text of a loosely typed JSON value.
#include <string>

#include <gtest/gtest.h>

#include "common/value_readers.hpp"
#include "common/value_text.hpp"

namespace zorvik {
namespace {

TEST(JsonValueText, ReadsEveryKindOfValue) {
    const struct {
        const char* value;
        std::string text;
    } cases[] = {
        {R"("abc")", "abc"},
        {R"("")", ""},
        {R"("a\"b é")", "a\"b é"},
        {"null", ""},
        {"true", "true"},
        {"false", "false"},
        {"0.4", "0.4"},
        {"3", "3"},
        {"-2", "-2"},
        {"18446744073709551615", "18446744073709551615"},
        {"1e300", "1e+300"},
        {R"([1, "é", null, 2.5])", R"([1,"é",null,2.5])"},
        {R"({"b": 1, "a": {"c": []}})", R"({"a":{"c":[]},"b":1})"},
    };
    for (const auto& c : cases) EXPECT_EQ(json_value_text(json::parse(c.value)), c.text) << c.value;
}

}  // namespace
}  // namespace zorvik
