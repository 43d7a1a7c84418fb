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

// Keys come from packaged data and may hold a NUL: the whole key is looked up, never a prefix.
TEST(MemberReaders, LookUpTheWholeKey) {
    using namespace std::string_literals;
    const json object = {{"layer_height", 0.2}};
    EXPECT_TRUE(value_or_null(object, "layer_height\0x"s).is_null());
    EXPECT_EQ(value_or_null(object, "layer_height"), 0.2);
    const json fallback = "none";
    EXPECT_EQ(member_or(object, "layer_height\0x"s, fallback), "none");
    EXPECT_THROW(static_cast<void>(value_or_null(json::array(), "layer_height")), json::type_error);
}

}  // namespace
}  // namespace zorvik
