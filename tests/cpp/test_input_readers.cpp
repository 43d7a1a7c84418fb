// The project-settings input readers, which no Python function reaches until composition lands.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/input_readers.hpp"
#include "common/project_settings_error.hpp"
#include "json_samples.hpp"

namespace zorvik {
namespace {

using test::library_failure;

// The ProjectSettingsError message of `run`, or "" when it succeeds.
std::string refusal(const std::function<void()>& run) {
    // Only ProjectSettingsError is caught. Any other exception leaves the lambda and fails the
    // test.
    try {
        run();
    } catch (const ProjectSettingsError& error) {
        // Each refusal checked here carries everything in what(), with no separate detail.
        EXPECT_TRUE(error.detail().empty());
        return error.what();
    }
    return "";
}

TEST(InputReaders, MemberAndTextReaders) {
    const json object = json::parse(R"({"n": null, "five": 5, "empty": "", "text": "t"})");
    // Presence alone satisfies require_member, so a null value is returned rather than refused.
    EXPECT_TRUE(require_member(object, "n", "request").is_null());
    // A non-object receiver is reported as a missing field, in the form "<context> is missing
    // required field '<key>'".
    EXPECT_EQ(refusal([] { require_member(json::array(), "k", "request"); }),
              "request is missing required field 'k'");
    EXPECT_EQ(require_text(object, "text", "request"), "t");
    // A number, an empty string and a null all get the same message, labelled "<context>.<key>".
    for (const char* key : {"five", "empty", "n"}) {
        EXPECT_EQ(refusal([&] { require_text(object, key, "request"); }),
                  "request." + std::string(key) + " must be non-empty text");
    }
}

TEST(InputReaders, StringArrays) {
    const json mixed = json::parse(R"(["a", ""])");
    // With allow_empty false an empty string is refused with the same message as a non-text value.
    EXPECT_EQ(refusal([&] { read_string_array(mixed, "list", false); }), "list must contain text values");
    EXPECT_EQ(read_string_array(mixed, "list", true), (std::vector<std::string>{"a", ""}));
    // An empty array is accepted in both modes, and a non-text element is refused in both.
    for (const bool allow_empty : {false, true}) {
        EXPECT_TRUE(read_string_array(json::array(), "list", allow_empty).empty());
        EXPECT_EQ(refusal([&] { read_string_array(json::parse(R"(["a", 1])"), "list", allow_empty); }),
                  "list must contain text values");
    }
    EXPECT_EQ(refusal([] { read_string_array(json::object(), "list", true); }), "list must be an array");
    // The label is built as "machine.k", and the empty string is refused, so this field reader
    // does not allow empty text.
    EXPECT_EQ(refusal([] { get_string_array_field(json::parse(R"({"k": ["a", ""]})"), "k", "machine"); }),
              "machine.k must contain text values");
}

TEST(InputReaders, StrictObjectParse) {
    // The parsed object is thrown away; only whether and how it is refused matters.
    const auto parse = [](const std::string& text) { parse_strict_json_object(text, "target data"); };
    // The same key in two different objects is not a repeat.
    EXPECT_EQ(refusal([&] { parse(R"({"a": 1, "o": {"a": 2}})"); }), "");
    // Both "a" and "b" repeat, and the message names "b", the later of the two repeats.
    EXPECT_EQ(refusal([&] { parse(R"({"a": 1, "b": 1, "a": 2, "b": 2})"); }),
              "duplicate JSON field in target data: b");
    // A repeat inside an array element is reported ahead of the refusal of a non-object root.
    EXPECT_EQ(refusal([&] { parse(R"([{"k": 1, "k": 2}])"); }), "duplicate JSON field in target data: k");
    EXPECT_EQ(refusal([&] { parse("[]"); }), "target data must be a JSON object");
    const std::string unterminated = R"({"a": 1, "a": 2)";
    // Syntax errors wrap the library's own message, and a repeat seen before the error point does
    // not displace it.
    EXPECT_EQ(refusal([&] { parse(unterminated); }), "invalid target data JSON: " + library_failure(unterminated));
}

TEST(InputReaders, KeyListsAndArrayMembership) {
    // Pieces are split on ';', trimmed of blanks including tabs, emptied pieces dropped, and
    // repeats merged by the set.
    EXPECT_EQ(split_key_list(" a ;;b; a;\t"), (std::set<std::string>{"a", "b"}));
    EXPECT_TRUE(split_key_list("").empty());
    EXPECT_TRUE(split_key_list(" ; ").empty());
    // Only text elements match, so the number 1 never equals "1".
    EXPECT_TRUE(json_array_contains_text(json::parse(R"([1, "1"])"), "1"));
    EXPECT_FALSE(json_array_contains_text(json::parse("[1]"), "1"));
    // A non-array value yields false instead of a refusal.
    EXPECT_FALSE(json_array_contains_text(json("1"), "1"));
}

TEST(InputReaders, TargetBindings) {
    // Holds a non-text uid, two entries for "m" and a non-object entry, to probe which entry a
    // lookup takes.
    const json target = json::parse(R"({"bindings": [
        {"uid": 7, "n": "x"},
        {"uid": "m", "n": "first"},
        "not an object",
        {"uid": "m", "n": "second"}
    ]})");
    const BindingFilter none;
    // Without the uniqueness demand the last matching object wins, and the non-object entry is
    // skipped.
    EXPECT_EQ(find_target_binding(target, "bindings", "uid", "m", none, none, false).at("n"), "second");
    // With uniqueness demanded, two matches are refused.
    EXPECT_EQ(refusal([&] { find_target_binding(target, "bindings", "uid", "m", none, none, true); }),
              "target data has multiple bindings bindings for uid='m'");
    // A filter on member "n" equal to "first" leaves one match, so the uniqueness demand is met.
    const BindingFilter first{true, "n", "first"};
    EXPECT_EQ(find_target_binding(target, "bindings", "uid", "m", first, none, true).at("n"), "first");
    // The numeric uid 7 does not match the text "7".
    EXPECT_EQ(refusal([&] { find_target_binding(target, "bindings", "uid", "7", none, none, false); }),
              "target data has no bindings binding for uid='7'");
    EXPECT_EQ(refusal([&] { find_target_binding(target, "other", "uid", "m", none, none, false); }),
              "target data is missing required field 'other'");
    EXPECT_EQ(refusal([] { find_target_binding(json::parse(R"({"b": {}})"), "b", "uid", "m", {}, {}, false); }),
              "target data.b must be an array");
}

TEST(InputReaders, TargetLabel) {
    // The slicer_id and application_version are joined with one space.
    EXPECT_EQ(target_label(json::parse(R"({"target_contract": {"slicer_id": "Acme", "application_version": "1"}})")),
              "Acme 1");
    // Both members are missing, yet application_version is the one named, so it is read first.
    EXPECT_EQ(refusal([] { target_label(json::parse(R"({"target_contract": {}})")); }),
              "target contract is missing required field 'application_version'");
}

}  // namespace
}  // namespace zorvik
