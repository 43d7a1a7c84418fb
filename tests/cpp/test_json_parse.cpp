// The one strict JSON reader for outside data: BOM, comments, trailing text and the nesting cap.
#include <string>

#include <gtest/gtest.h>

#include "common/json_parse.hpp"
#include "json_samples.hpp"

namespace zorvik {
namespace {

using test::library_failure;
using test::nested_arrays;
using test::nested_objects;

// The exact message every reader must give once nesting passes 512 levels.
constexpr const char* too_deep = "[json.exception.parse_error.101] parse error: nesting exceeds 512 levels";

// The three strict readers: plain, recording repeated keys, and building one member only.
enum class Reader { plain, recording, member };

// The recorded repeats are discarded; the member reader always builds member "a".
json read_with(Reader reader, const std::string& text) {
    DuplicateKeys duplicates;
    switch (reader) {
        case Reader::plain:
            return parse_json(text);
        case Reader::recording:
            return parse_json_recording_duplicates(text, duplicates);
        case Reader::member:
            return parse_json_member(text, "a");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

// The message of the parse failure, or "" when the text parses.
std::string parse_failure(const std::string& text, Reader reader) {
    // Only json::parse_error is caught, so another exception type fails the test.
    try {
        const json parsed = read_with(reader, text);
    } catch (const json::parse_error& error) {
        return error.what();
    }
    return "";
}

class ParseJson : public ::testing::TestWithParam<Reader> {};

TEST_P(ParseJson, AcceptsByteOrderMark) {
    // Every reader skips one leading byte-order mark, and the plain reader's result equals the
    // text read without it.
    EXPECT_EQ(parse_failure("\xEF\xBB\xBF{\"a\":[1]}", GetParam()), "");
    EXPECT_EQ(parse_json("\xEF\xBB\xBF{\"a\":[1]}"), json::parse(R"({"a":[1]})"));
}

TEST_P(ParseJson, RefusesCommentsAndTrailingText) {
    // Each refusal must be word for word the library's own message for that text, the empty text
    // included.
    for (const std::string text : {"{/* c */}", "// c\n1", "1 2", "{} x", ""}) {
        const std::string failure = parse_failure(text, GetParam());
        EXPECT_NE(failure, "") << text;
        EXPECT_EQ(failure, library_failure(text)) << text;
    }
}

// Exactly 512 levels are allowed, for arrays and for objects alike.
TEST_P(ParseJson, AcceptsFiveHundredTwelveLevels) {
    EXPECT_EQ(parse_failure(nested_arrays(512), GetParam()), "");
    EXPECT_EQ(parse_failure(nested_objects(512), GetParam()), "");
}

// Far deeper and even unterminated nesting gets the depth message, not an end-of-input error, so
// the cap is reported before the text runs out.
TEST_P(ParseJson, RefusesDeeperNestingWithoutCrash) {
    for (const std::string& text :
         {nested_arrays(513), nested_objects(513), nested_arrays(100000), std::string(100000, '[')}) {
        EXPECT_EQ(parse_failure(text, GetParam()), too_deep) << text.size();
    }
}

TEST_P(ParseJson, RefusesANulByteWhereTheLibraryWouldEndTheText) {
    using namespace std::string_literals;
    const std::string nul_at = "[json.exception.parse_error.101] parse error at line ";
    const std::string refusal = ": syntax error while parsing value - invalid literal; last read: '<U+0000>'";
    EXPECT_EQ(parse_failure("{\"a\":1}\0junk"s, GetParam()), nul_at + "1, column 8" + refusal);
    EXPECT_EQ(parse_failure("[1,\n2]\n \0"s, GetParam()), nul_at + "3, column 2" + refusal);
    EXPECT_EQ(parse_failure("{\"a\":1\0}"s, GetParam()), nul_at + "1, column 7" + refusal);
    // Inside a string the library's own refusal stands.
    const std::string in_string = "{\"a\":\"\0\"}"s;
    EXPECT_EQ(parse_failure(in_string, GetParam()), library_failure(in_string));
}

TEST_P(ParseJson, QuotesTheEndOfALongToken) {
    // The control byte falls at column 1007: six bytes of {"a":" plus 1000 x's put it next. The
    // quoted token is cut to its last 192 x's and the byte, behind "...".
    const std::string text = "{\"a\":\"" + std::string(1000, 'x') + "\x01\"}";
    EXPECT_EQ(parse_failure(text, GetParam()),
              "[json.exception.parse_error.101] parse error at line 1, column 1007: syntax error while parsing value - "
              "invalid string: control character U+0001 (SOH) must be escaped to \\u0001; last read: '..." +
                  std::string(192, 'x') + "<U+0001>'");
    // A 150-byte token is short enough that the library's message is left as it is.
    const std::string short_token = "{\"a\":\"" + std::string(150, 'x') + "\x01\"}";
    EXPECT_EQ(parse_failure(short_token, GetParam()), library_failure(short_token));
}

// Every TEST_P above runs once per reader.
INSTANTIATE_TEST_SUITE_P(EveryReader, ParseJson, ::testing::Values(Reader::plain, Reader::recording, Reader::member));

TEST(ParseJsonMember, BuildsOnlyTheNamedMemberOfATopLevelObject) {
    for (const std::string text : {R"({"b":{"a":2},"a":{"x":[1,{"y":null}]},"c":[{"a":3}],"d":"a"})",
                                   R"({"a":1,"b":[2],"a":{"k":3}})", R"({"b":{"a":1}})", "{}"}) {
        json expected = json::object();
        // The expected object takes "a" from the full reading, so on a repeated key the member
        // reader must agree with parse_json; with no "a" it is empty.
        if (const json full = parse_json(text); full.contains("a")) expected["a"] = full.at("a");
        EXPECT_EQ(parse_json_member(text, "a"), expected) << text;
    }
    // A non-object root builds no members, so an array comes back empty while a scalar comes back
    // as it is.
    EXPECT_EQ(parse_json_member(R"([{"a":1},[2]])", "a"), json::array());
    EXPECT_EQ(parse_json_member(R"("a")", "a"), json("a"));
}

TEST(ParseJsonMember, ChecksTheMembersItDoesNotBuild) {
    // The root object is one level, so 511 arrays inside "b" reach 512 and pass, while 512 inside
    // it exceed the cap even though "b" is never built.
    EXPECT_EQ(parse_failure(R"({"b":)" + nested_arrays(511) + "}", Reader::member), "");
    EXPECT_EQ(parse_failure(R"({"b":)" + nested_arrays(512) + "}", Reader::member), too_deep);
    // Syntax errors inside unbuilt members are still refused with the library's message.
    for (const std::string text : {R"({"b":[1,]})", R"({"b":{"c" 1}})", R"({"b":"\x"})", R"([{"b":tru}])"}) {
        const std::string failure = parse_failure(text, Reader::member);
        EXPECT_NE(failure, "") << text;
        EXPECT_EQ(failure, library_failure(text)) << text;
    }
}

}  // namespace
}  // namespace zorvik
