// The metadata reader's strict object parse: repeated keys per object, failure order, nesting cap.
#include <string>

#include <gtest/gtest.h>

#include "json_samples.hpp"
#include "metadata/strict_input.hpp"

namespace zorvik {
namespace {

using test::library_failure;
using test::nested_objects;

// The label that every refusal message contains.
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

// One table row: the input text and the expected refusal, "" when the text is accepted.
struct Case {
    std::string text;
    std::string message;
};

class StrictObject : public ::testing::TestWithParam<Case> {};

TEST_P(StrictObject, Refusal) { EXPECT_EQ(refusal(GetParam().text), GetParam().message) << GetParam().text; }

// Rows: repeats in nested objects and in arrays are found; text with three leading bytes before
// the object is accepted; an escaped key equal to k counts as a repeat; a top-level array is
// searched for repeats before the not-an-object check; 512 levels pass while 600 and 100000 open
// brackets hit the same nesting message.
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
    // A syntax error is reported with the library's own parse text even when a repeated key comes
    // first; the cases are a missing close, trailing text, a comment and empty input.
    for (const std::string text : {R"({"a":1,"a":2)", R"({"a":1,"a":2} x)", R"({"a":1,"a":2 /* c */})", ""}) {
        EXPECT_EQ(refusal(text), "invalid metadata request JSON: " + library_failure(text)) << text;
    }
}

// Key sets belong to one object each: the same key in two objects is no repeat, and the
// last repeat in document order is the one named.
TEST(RecordingDuplicates, NamesTheLastRepeatOfOneObject) {
    // The expected key per text; "" means that no object repeats a key of its own.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"a":{"x":1},"a":{"x":2},"x":3})", "a"},
        {R"({"a":1,"b":2,"a":3,"b":4})", "b"},
        {R"([{"x":1},{"x":2,"x":3}])", "x"},
        {R"({"a":{"b":{"a":1}},"b":[{"a":2}]})", ""},
    };
    for (const auto& [text, named] : cases) {
        DuplicateKeys duplicates;
        parse_json_recording_duplicates(text, duplicates);
        // The repeated flag is set exactly when some key is named.
        EXPECT_EQ(duplicates.repeated, !named.empty()) << text;
        EXPECT_EQ(duplicates.repeated_key, named) << text;
    }
}

TEST(PrintableMessage, ReplacesIllFormedBytesOnly) {
    // A stray byte becomes the three-byte replacement sequence, while the well-formed two-byte
    // sequence after it is kept.
    EXPECT_EQ(printable_message("a\xFF" "b\xC3\xA9"), "a\xEF\xBF\xBD" "b\xC3\xA9");
    // A cut-off two-byte prefix yields two replacements, one per byte.
    EXPECT_EQ(printable_message("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace zorvik
