// The one strict JSON reader for outside data: BOM, comments, trailing text and the nesting cap.
#include <string>

#include <gtest/gtest.h>

#include "bindings/json_parse.hpp"
#include "json_samples.hpp"

namespace zorvik {
namespace {

using test::library_failure;
using test::nested_arrays;
using test::nested_objects;

constexpr const char* too_deep = "[json.exception.parse_error.101] parse error: nesting exceeds 512 levels";

// The message of the parse failure, or "" when the text parses; plain or recording repeats.
std::string parse_failure(const std::string& text, bool recording) {
    try {
        DuplicateKeys duplicates;
        const json parsed = recording ? parse_json_recording_duplicates(text, duplicates) : parse_json(text);
    } catch (const json::parse_error& error) {
        return error.what();
    }
    return "";
}

class ParseJson : public ::testing::TestWithParam<bool> {};

TEST_P(ParseJson, AcceptsByteOrderMark) {
    EXPECT_EQ(parse_failure("\xEF\xBB\xBF{\"a\":[1]}", GetParam()), "");
    EXPECT_EQ(parse_json("\xEF\xBB\xBF{\"a\":[1]}"), json::parse(R"({"a":[1]})"));
}

TEST_P(ParseJson, RefusesCommentsAndTrailingText) {
    for (const std::string text : {"{/* c */}", "// c\n1", "1 2", "{} x", ""}) {
        const std::string failure = parse_failure(text, GetParam());
        EXPECT_NE(failure, "") << text;
        EXPECT_EQ(failure, library_failure(text)) << text;
    }
}

TEST_P(ParseJson, AcceptsFiveHundredTwelveLevels) {
    EXPECT_EQ(parse_failure(nested_arrays(512), GetParam()), "");
    EXPECT_EQ(parse_failure(nested_objects(512), GetParam()), "");
}

TEST_P(ParseJson, RefusesDeeperNestingWithoutCrash) {
    for (const std::string& text :
         {nested_arrays(513), nested_objects(513), nested_arrays(100000), std::string(100000, '[')}) {
        EXPECT_EQ(parse_failure(text, GetParam()), too_deep) << text.size();
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndRecording, ParseJson, ::testing::Values(false, true));

}  // namespace
}  // namespace zorvik
