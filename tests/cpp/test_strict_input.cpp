// The metadata reader's strict object parse: repeated keys per object, failure order, nesting cap.
#include <string>

#include <gtest/gtest.h>

#include "json_samples.hpp"
#include "metadata/strict_input.hpp"

namespace zorvik {
namespace {

using test::library_failure;
using test::nested_objects;

constexpr const char* label = "metadata request";

// The refusal's message, or "" when the text is accepted.
std::string refusal(const std::string& text) {
    try {
        parse_json_object_no_duplicates(text, label);
    } catch (const MetadataComponentsError& error) {
        return error.what();
    }
    return "";
}

struct Case {
    std::string text;
    std::string message;
};

class StrictObject : public ::testing::TestWithParam<Case> {};

TEST_P(StrictObject, Refusal) { EXPECT_EQ(refusal(GetParam().text), GetParam().message) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(
    Table, StrictObject,
    ::testing::Values(
        Case{R"({"a":1,"b":{"a":2},"c":[{"a":3},{"a":4}]})", ""},
        Case{"\xEF\xBB\xBF{\"a\":1}", ""},
        Case{R"({"a":1,"a":2})", "duplicate JSON field in metadata request: a"},
        Case{R"({"o":{"p":{"k":1,"k":2}}})", "duplicate JSON field in metadata request: k"},
        Case{R"({"l":[{"k":1,"k":2}]})", "duplicate JSON field in metadata request: k"},
        Case{R"({"a":{"x":1},"a":{"x":2},"x":3})", "duplicate JSON field in metadata request: a"},
        Case{R"({"a":{"y":1},"a":{"y":2},"y":3,"z":{}})", "duplicate JSON field in metadata request: a"},
        Case{R"({"b":1,"a":1,"b":2,"a":2})", "duplicate JSON field in metadata request: a"},
        Case{R"({"k":1,"\u006b":2})", "duplicate JSON field in metadata request: k"},
        Case{R"([{"k":1,"k":2}])", "duplicate JSON field in metadata request: k"},
        Case{R"([1,2])", "metadata request must be a JSON object"},
        Case{R"("text")", "metadata request must be a JSON object"},
        Case{nested_objects(512), ""},
        Case{nested_objects(600),
             "invalid metadata request JSON: [json.exception.parse_error.101] parse error: nesting exceeds 512 levels"},
        Case{std::string(100000, '['),
             "invalid metadata request JSON: [json.exception.parse_error.101] parse error: nesting exceeds 512 levels"}));

TEST(StrictObject, SyntaxErrorBeatsRepeatedKey) {
    for (const std::string text : {R"({"a":1,"a":2)", R"({"a":1,"a":2} x)", R"({"a":1,"a":2 /* c */})", ""}) {
        EXPECT_EQ(refusal(text), "invalid metadata request JSON: " + library_failure(text)) << text;
    }
}

// A caller that discards a member still gets the start of that member's object, never its
// end; the key sets must follow the parser's depth, or a later outer key lands in a stale set.
TEST(DuplicateKeyCallback, FollowsDepthWhenAMemberIsDiscarded) {
    for (const std::string text : {R"({"drop":{"x":1},"x":2})", R"({"drop":{"x":1,"y":{}},"x":2,"o":{"x":3}})"}) {
        DuplicateKeys state;
        const auto recording = duplicate_key_callback(state, false);
        const auto dropping = [&recording](int depth, json::parse_event_t event, json& parsed) {
            const bool keep = recording(depth, event, parsed);
            return keep && !(event == json::parse_event_t::key && parsed == "drop");
        };
        const json parsed = parse_json(text, dropping);
        EXPECT_FALSE(state.repeated) << text << " names " << state.repeated_key;
        EXPECT_FALSE(parsed.contains("drop")) << text;
    }

    DuplicateKeys repeated;
    parse_json(R"({"a":{"x":1},"a":{"x":2},"x":3})", duplicate_key_callback(repeated, true));
    EXPECT_EQ(repeated.repeated_key, "a");
}

TEST(PrintableMessage, ReplacesIllFormedBytesOnly) {
    EXPECT_EQ(printable_message("a\xFF" "b\xC3\xA9"), "a\xEF\xBF\xBD" "b\xC3\xA9");
    EXPECT_EQ(printable_message("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace zorvik
