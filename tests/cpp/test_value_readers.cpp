// Text of a loosely typed JSON value.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/value_readers.hpp"
#include "common/value_text.hpp"

namespace zorvik {
namespace {

// Strings come out unquoted and unescaped and null comes out as empty text. Numbers and containers
// come out as compact text with object keys sorted, so "b" then "a" reads back as "a" then "b",
// and 1e300 prints as 1e+300.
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
    // Each case is parsed first, and its source text is streamed into any failure so the broken
    // case can be identified.
    for (const auto& c : cases) EXPECT_EQ(json_value_text(json::parse(c.value)), c.text) << c.value;
}

// Keys come from packaged data and may hold a NUL: the whole key is looked up, never a prefix.
TEST(ReadNonnegativeInteger, ReadsParsedAndBuiltIntegersOfAtLeastZero) {
    // Cases mix parsed literals with values built from std::int64_t, so zero and positive values
    // are read from either integer storage. UINT64_MAX fits only the parsed case, and 1.0 is
    // refused even though its value is whole.
    const struct {
        json value;
        // std::nullopt marks a refusal; a value is present only for integers of at least zero.
        std::optional<std::uint64_t> read;
    } cases[] = {
        {json::parse("0"), 0},
        {json::parse("7"), 7},
        {json::parse("18446744073709551615"), UINT64_MAX},
        {json(std::int64_t{0}), 0},
        {json(std::int64_t{5}), 5},
        {json(INT64_MAX), static_cast<std::uint64_t>(INT64_MAX)},
        {json::parse("-1"), std::nullopt},
        {json(INT64_MIN), std::nullopt},
        {json::parse("1.0"), std::nullopt},
        {json::parse("\"1\""), std::nullopt},
        {json::parse("true"), std::nullopt},
        {json::parse("null"), std::nullopt},
        {json::parse("[1]"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_nonnegative_integer(c.value), c.read) << c.value.dump();
}

// text accepts the empty string while nonempty_text refuses it, any accepts a null member, and a
// missing key is never found.
TEST(FindMemberOfKind, FindsOnlyAMemberOfTheKindAsked) {
    const json object = json::parse(R"({"o": {}, "a": [], "t": "x", "e": "", "n": null, "i": 1})");
    const struct {
        const char* key;
        MemberKind kind;
        bool found;
    } cases[] = {
        {"o", MemberKind::object, true},
        {"a", MemberKind::object, false},
        {"a", MemberKind::array, true},
        {"o", MemberKind::array, false},
        {"t", MemberKind::text, true},
        {"e", MemberKind::text, true},
        {"i", MemberKind::text, false},
        {"t", MemberKind::nonempty_text, true},
        {"e", MemberKind::nonempty_text, false},
        {"n", MemberKind::any, true},
        {"n", MemberKind::object, false},
        {"absent", MemberKind::any, false},
    };
    for (const auto& c : cases) {
        const json* member = find_member_of_kind(object, c.key, c.kind);
        EXPECT_EQ(member != nullptr, c.found) << c.key;
        if (member != nullptr) {
            // A found member must be the object's own element rather than a copy, since the two
            // addresses are compared.
            EXPECT_EQ(member, &object.at(c.key)) << c.key;
        }
    }
    // A non-object input yields null; the object nested inside the array is not searched.
    EXPECT_EQ(find_member_of_kind(json::parse(R"([{"o": {}}])"), "o", MemberKind::any), nullptr);
}

TEST(MemberReaders, LookUpTheWholeKey) {
    using namespace std::string_literals;
    const json object = {{"layer_height", 0.2}};
    // The s literal keeps the NUL and the trailing x inside the key, so the lookup misses and
    // yields null.
    EXPECT_TRUE(value_or_null(object, "layer_height\0x"s).is_null());
    EXPECT_EQ(value_or_null(object, "layer_height"), 0.2);
    const json fallback = "none";
    // member_or returns the fallback on the same miss.
    EXPECT_EQ(member_or(object, "layer_height\0x"s, fallback), "none");
    // Unlike find_member_of_kind, value_or_null throws json::type_error when it is given a
    // non-object.
    EXPECT_THROW(static_cast<void>(value_or_null(json::array(), "layer_height")), json::type_error);
}

}  // namespace
}  // namespace zorvik
