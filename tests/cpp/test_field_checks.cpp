// Member checks and text checks of metadata inputs: accepted values and the exact refusals.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "metadata/field_checks.hpp"
#include "metadata/text_checks.hpp"
#include "metadata_refusal.hpp"

namespace zorvik {
namespace {

using test::metadata_refusal;

// Types are mixed on purpose: max is the largest unsigned 64-bit value, real is a double though
// whole, digits is a number held as text, and capital differs from true_text only in case.
const json sample = json::parse(R"({
    "zero": 0, "max": 18446744073709551615, "negative": -1, "real": 3.0, "text": "a", "empty": "",
    "digits": "42", "null": null, "yes": true, "no": false, "list": [], "items": [1], "object": {},
    "true_text": "true", "capital": "True", "one": "1"
})");
// Built from a pointer and a length, so the NUL in the middle stays in the three-byte text.
const json with_nul = {{"nul", std::string("a\0b", 3)}};

TEST(FieldChecks, MissingMemberNamesLabelAndKey) {
    // Every checker gives the same message for an absent member, and an array in place of an
    // object counts as missing the member.
    const std::string missing = "request is missing required field 'absent'";
    EXPECT_EQ(metadata_refusal([] { require_metadata_member(sample, "absent", "request"); }), missing);
    EXPECT_EQ(metadata_refusal([] { require_metadata_member(json::array({1}), "absent", "request"); }), missing);
    EXPECT_EQ(metadata_refusal([] { require_integer_id(sample, "absent", "request"); }), missing);
    EXPECT_EQ(metadata_refusal([] { require_metadata_text(sample, "absent", "request", true); }), missing);
    EXPECT_EQ(metadata_refusal([] { read_bool_or_bool_text(sample, "absent", "request"); }), missing);
    // The member comes back as a reference to the one inside sample, not a copy.
    EXPECT_EQ(&require_metadata_member(sample, "items", "request"), &sample.at("items"));
}

TEST(FieldChecks, ObjectsAndArrays) {
    EXPECT_TRUE(require_object(sample, "object", "L").is_object());
    EXPECT_EQ(metadata_refusal([] { require_object(sample, "list", "L"); }), "L.list must be an object");
    EXPECT_EQ(metadata_refusal([] { require_object(sample, "null", "L"); }), "L.null must be an object");
    // The last argument true allows an empty array; with false an empty one is refused, and a
    // wrong type gets the non-empty message either way.
    EXPECT_TRUE(require_array(sample, "list", "L", true).empty());
    EXPECT_EQ(require_array(sample, "items", "L", false).size(), 1u);
    EXPECT_EQ(metadata_refusal([] { require_array(sample, "list", "L", false); }), "L.list must be a non-empty array");
    EXPECT_EQ(metadata_refusal([] { require_array(sample, "object", "L", true); }), "L.object must be a non-empty array");
}

TEST(FieldChecks, IntegerIds) {
    // Only unsigned integers pass: 3.0 is refused as a double, "42" as text, true as a boolean.
    EXPECT_EQ(require_integer_id(sample, "zero", "L"), 0u);
    EXPECT_EQ(require_integer_id(sample, "max", "L"), UINT64_MAX);
    for (const char* key : {"negative", "real", "digits", "yes", "null", "list", "object"}) {
        EXPECT_EQ(metadata_refusal([&] { require_integer_id(sample, key, "L"); }),
                  "L." + std::string(key) + " must be a non-negative integer ID");
    }
}

TEST(FieldChecks, IdentifierTexts) {
    // Integers come back as decimal text; an empty text or one holding a NUL is refused as an
    // identifier, and a negative number gets the integer ID message.
    EXPECT_EQ(require_identifier_text(sample, "text", "L"), "a");
    EXPECT_EQ(require_identifier_text(json{{"n", 42}}, "n", "L"), "42");
    EXPECT_EQ(require_identifier_text(sample, "max", "L"), "18446744073709551615");
    EXPECT_EQ(metadata_refusal([] { require_identifier_text(sample, "empty", "L"); }),
              "L.empty must be a non-empty identifier");
    EXPECT_EQ(metadata_refusal([] { require_identifier_text(with_nul, "nul", "L"); }),
              "L.nul must be a non-empty identifier");
    EXPECT_EQ(metadata_refusal([] { require_identifier_text(sample, "negative", "L"); }),
              "L.negative must be a non-negative integer ID");
    for (const char* key : {"real", "yes", "null", "list"}) {
        EXPECT_EQ(metadata_refusal([&] { require_identifier_text(sample, key, "L"); }),
                  "L." + std::string(key) + " must be text or a non-negative integer identifier");
    }
}

TEST(FieldChecks, MetadataTexts) {
    EXPECT_EQ(require_metadata_text(sample, "text", "L", false), "a");
    // The last argument true allows empty text, but null and numbers are refused with the same
    // non-empty text message.
    EXPECT_EQ(require_metadata_text(sample, "empty", "L", true), "");
    EXPECT_EQ(metadata_refusal([] { require_metadata_text(sample, "empty", "L", false); }), "L.empty must be non-empty text");
    EXPECT_EQ(metadata_refusal([] { require_metadata_text(sample, "null", "L", true); }), "L.null must be non-empty text");
    EXPECT_EQ(metadata_refusal([] { require_metadata_text(sample, "zero", "L", true); }), "L.zero must be non-empty text");
    EXPECT_EQ(metadata_refusal([] { require_metadata_text(with_nul, "nul", "L", true); }),
              "L.nul must not contain a NUL character");
}

TEST(FieldChecks, TextsWithoutNul) {
    // An absent member, or a container that is not an object, reads as empty text instead of a
    // refusal.
    EXPECT_EQ(read_text_without_nul(sample, "absent", "L"), "");
    EXPECT_EQ(read_text_without_nul(json::array(), "absent", "L"), "");
    EXPECT_EQ(read_text_without_nul(sample, "empty", "L"), "");
    EXPECT_EQ(read_text_without_nul(sample, "text", "L"), "a");
    EXPECT_EQ(metadata_refusal([] { read_text_without_nul(sample, "zero", "L"); }), "L.zero must be text");
    EXPECT_EQ(metadata_refusal([] { read_text_without_nul(with_nul, "nul", "L"); }), "L.nul must not contain a NUL character");
}

TEST(FieldChecks, BooleansOrTheirTexts) {
    // Booleans come back as the texts true and false and the lowercase text true is accepted,
    // while "True", "1", 0, null and empty text are refused.
    EXPECT_EQ(read_bool_or_bool_text(sample, "yes", "L"), "true");
    EXPECT_EQ(read_bool_or_bool_text(sample, "no", "L"), "false");
    EXPECT_EQ(read_bool_or_bool_text(sample, "true_text", "L"), "true");
    for (const char* key : {"capital", "one", "zero", "null", "empty"}) {
        EXPECT_EQ(metadata_refusal([&] { read_bool_or_bool_text(sample, key, "L"); }),
                  "L." + std::string(key) + " must be boolean or the text true/false");
    }
}

TEST(TextChecks, RelativeResourcePaths) {
    // Dot segments other than "..", empty segments and a trailing slash pass, and a colon passes
    // at the start or after a digit; "C:/a" and "c:" below are refused.
    for (const std::string path : {"Metadata/a.xml", "a", "./a", "a/./b", ".../a", "a//b", "a/", "1:b", ":a"}) {
        EXPECT_EQ(metadata_refusal([&] { require_relative_resource_path(path, "P"); }), "") << path;
    }
    // The explicit vector type lets the text with the embedded NUL, built with its length, sit in
    // one list with the literals; empty, drive-letter, absolute, backslash and NUL paths all get
    // the same refusal.
    for (const std::string& path : std::vector<std::string>{"", "C:/a", "c:", "/a", "a\\b", std::string("a\0b", 3)}) {
        EXPECT_EQ(metadata_refusal([&] { require_relative_resource_path(path, "P"); }),
                  "P must be a non-empty relative resource path")
            << path;
    }
    // Only a whole ".." segment is refused; "..." passed above.
    for (const std::string path : {"..", "../a", "a/../b", "a/.."}) {
        EXPECT_EQ(metadata_refusal([&] { require_relative_resource_path(path, "P"); }),
                  "P must not contain a parent directory segment")
            << path;
    }
}

TEST(TextChecks, XmlCharacters) {
    // Tab, newline and carriage return pass, as do well-formed sequences of two, three and four
    // bytes and the empty text.
    for (const std::string text : {"", "a\tb\nc\rd", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
                                   "\xEF\xBF\xBD", "\xED\x9F\xBF"}) {
        EXPECT_EQ(metadata_refusal([&] { require_xml_text(text, "T"); }), "") << text;
    }
    // The offset reported is that of the first byte of the refused sequence: "ab" followed by an
    // overlong pair reports 2, and a sequence cut off after "xy" reports 2 as well.
    const auto at = [](std::size_t byte) { return "T contains an invalid XML 1.0 character at byte " + std::to_string(byte); };
    const std::pair<std::string, std::size_t> refused[] = {
        {"ab\xC0\x80", 2},          // overlong two-byte form
        {"\x1F", 0},                // control character
        {std::string("a\0", 2), 1},
        {"a\xEF\xBF\xBE", 1},       // U+FFFE
        {"\xEF\xBF\xBF", 0},        // U+FFFF
        {"xy\xE2\x82", 2},          // cut off inside a three-byte sequence
        {"\x80", 0},
        {"\xC1\xBF", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xE0\x9F\xBF", 0},        // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", 0},    // overlong four-byte form
        {"\xED\xA0\x80", 0},        // surrogate
        {"\xF4\x90\x80\x80", 0},    // above U+10FFFF
        {"a\xC3" "b", 1},           // continuation byte missing
    };
    for (const auto& [text, byte] : refused) {
        EXPECT_EQ(metadata_refusal([&] { require_xml_text(text, "T"); }), at(byte)) << text;
    }
}

}  // namespace
}  // namespace zorvik
