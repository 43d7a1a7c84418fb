// The fast JSON pass against the library's own reading: the same document, node type for node
// type, or no answer and the library's message.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/json_parse.hpp"
#include "common/json_parse_dom.hpp"
#include "json_samples.hpp"

namespace zorvik {
namespace {

using namespace std::string_literals;
using test::nested_arrays;
using test::nested_objects;

// type_name() says "number" for all three number kinds, so they are told apart here.
std::string kind(const json& value) {
    if (value.is_number_unsigned()) return "unsigned";
    if (value.is_number_integer()) return "signed";
    if (value.is_number_float()) return "float";
    return value.type_name();
}

// Where `a` and `b` first differ ("" when they do not): `==` takes 1, 1u and 1.0 for one value
// and 0.0 for -0.0, so types and float bits are compared too.
std::string difference(const json& a, const json& b, const std::string& at = "/") {
    // The type check alone separates 1, 1u and 1.0, which == would take for one value.
    if (a.type() != b.type()) return at + ": " + kind(a) + " vs " + kind(b);
    if (a.is_object()) {
        if (a.size() != b.size()) return at + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " members";
        // The sizes are already equal, so y stays in range while x walks a.
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
            if (x.key() != y.key()) return at + ": key " + x.key() + " vs " + y.key();
            // The path grows as "/key/", so a failure reads like "/z/k/: ...".
            if (std::string found = difference(x.value(), y.value(), at + x.key() + "/"); !found.empty()) return found;
        }
        return "";
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return at + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " elements";
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (std::string found = difference(a.at(i), b.at(i), at + std::to_string(i) + "/"); !found.empty()) return found;
        }
        return "";
    }
    if (a.is_number_float()) {
        // Comparing the bit patterns separates -0.0 from 0.0.
        const auto bits = [](const json& value) { return std::bit_cast<std::uint64_t>(value.get<double>()); };
        return bits(a) == bits(b) ? "" : at + ": " + a.dump() + " vs " + b.dump();
    }
    return a == b ? "" : at + ": " + a.dump() + " vs " + b.dump();
}

// A document or the message of the reader's failure, with the repeats it recorded.
struct Outcome {
    // Empty when the reader threw; failure then holds its message.
    std::optional<json> document;
    std::string failure;
    DuplicateKeys duplicates;
};

// Catches every library exception, not only parse errors, so type or range errors are compared
// too.
template <typename Read>
Outcome outcome_of(Read read) {
    Outcome outcome;
    try {
        outcome.document = read(outcome.duplicates);
    } catch (const json::exception& error) {
        outcome.failure = error.what();
    }
    return outcome;
}

// Holds the readers to each other on one text: the fast pass answers as `fast_answers` says and,
// when it does, with the library's document; each full reader ends as the library alone does.
void expect_same_reading(const std::string& text, std::optional<bool> fast_answers, const std::string& label) {
    SCOPED_TRACE(label);
    // Each text is read twice, once with repeated keys recorded and once with nullptr, since
    // recording can change how a reader reaches its answer.
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "recording repeats" : "plain");
        const Outcome library = outcome_of([&](DuplicateKeys& duplicates) {
            return parse_json_library(text, recording ? &duplicates : nullptr);
        });
        DuplicateKeys fast_duplicates;
        // The fast pass declines by returning nullopt rather than by throwing.
        const std::optional<json> fast = parse_json_fast(text, recording ? &fast_duplicates : nullptr);
        // A null fast_answers, used for damaged texts, accepts either outcome.
        if (fast_answers) {
            EXPECT_EQ(fast.has_value(), *fast_answers);
        }
        // An answer from the fast pass needs the library to succeed with the same types, the same
        // float bits, the same written text and the same record of repeats.
        if (fast) {
            ASSERT_TRUE(library.document) << library.failure;
            EXPECT_EQ(difference(*fast, *library.document), "");
            EXPECT_EQ(fast->dump(), library.document->dump());
            EXPECT_EQ(fast_duplicates.repeated, library.duplicates.repeated);
            EXPECT_EQ(fast_duplicates.repeated_key, library.duplicates.repeated_key);
        }
        // The full readers must end exactly as the library does: the same message, or an equal
        // document.
        const Outcome full = outcome_of([&](DuplicateKeys& duplicates) {
            return recording ? parse_json_recording_duplicates(text, duplicates) : parse_json(text);
        });
        EXPECT_EQ(full.failure, library.failure);
        EXPECT_EQ(full.document.has_value(), library.document.has_value());
        if (full.document && library.document) {
            EXPECT_EQ(difference(*full.document, *library.document), "");
        }
        EXPECT_EQ(full.duplicates.repeated_key, library.duplicates.repeated_key);
    }
}

// A packaged profile in small: text, arrays of text, numbers of every kind, nested objects.
const std::string profile =
    R"({"type":"filament","name":"Generic PLA @BBL X1C","inherits":"fdm_filament_pla","from":"system",)"
    R"("filament_type":["PLA"],"nozzle_temperature":[220,-5],"flow":0.98,"pressure_advance":["0.02"],)"
    R"("compatible_printers":["Bambu Lab X1 Carbon 0.4 nozzle"],"notes":"caf\u00e9 \ud83d\ude00 \/ \"q\"",)"
    R"("z":{"k":[1,2.5e-3,null,true,false,{}],"e":[]}})";

struct Case {
    const char* label;
    std::string text;
    // Whether the fast pass is expected to answer rather than leave the text to the library.
    bool fast_answers;
};

const std::vector<Case>& cases() {
    // The fast pass declines every invalid text, and also some valid ones: integers beyond 64
    // bits, a thirty-digit number, an overflowing exponent, 512 levels of objects, and any "-0"
    // followed by a byte where a number may end. Strings count for that last check, so "x-0,y" is
    // declined while "X-0" before a quote is answered.
    static const std::vector<Case> all = {
        {"profile", profile, true},
        {"keys out of order", R"({"b":1,"a":{"d":[],"c":2}})", true},
        {"scalar documents", "[1,\"x\",true,null]", true},
        {"top-level scalar", "\"x\"", true},
        {"surrounding blanks", " \t\r\n{\"a\":1}\n ", true},
        {"truncated in a string", profile.substr(0, 40), false},
        {"truncated in a number", profile.substr(0, profile.find("220") + 2), false},
        {"truncated after a value", profile.substr(0, profile.size() - 1), false},
        {"ill-formed UTF-8", R"({"name":"a)" "\xC3\x28" R"("})", false},
        {"overlong UTF-8", R"({"name":")" "\xC0\xAF" R"("})", false},
        {"surrogate in UTF-8", R"({"name":")" "\xED\xA0\x80" R"("})", false},
        {"UTF-8 beyond U+10FFFF", R"({"name":")" "\xF4\x90\x80\x80" R"("})", false},
        {"ill-formed UTF-8 outside strings", "[1]\xFF", false},
        {"NUL in a string", "{\"a\":\"x\0y\"}"s, false},
        {"NUL after the value", "{\"a\":1}\0"s, false},
        {"NUL before the value", "\0{\"a\":1}"s, false},
        {"NUL between values", "[1,\0 2]"s, false},
        {"NUL after a number", "[1\0]"s, false},
        {"NUL after a literal", "[true\0]"s, false},
        {"NUL in a key", "{\"a\0\":1}"s, false},
        {"NUL after blanks", "{} \0"s, false},
        {"NUL after a string in an array", "[\"a\"\0]"s, false},
        {"NUL after a key", "{\"a\"\0:1}"s, false},
        {"NUL after a top-level number", "1\0"s, false},
        {"NUL after a top-level string", "\"a\"\0"s, false},
        {"escaped NUL", R"({"a":"x\u0000y"})", true},
        {"control character in a string", "{\"a\":\"x\x01\"}", false},
        {"DEL in a string", "{\"a\":\"x\x7F\"}", true},
        {"lone high surrogate", R"(["\ud800"])", false},
        {"lone low surrogate", R"(["\udc00"])", false},
        {"high surrogate then a letter", R"(["\ud800\u0041"])", false},
        {"bad hex escape", R"(["\u00g1"])", false},
        {"unknown escape", R"(["\x"])", false},
        {"byte-order mark", "\xEF\xBB\xBF" + profile, true},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
        {"byte-order mark only", "\xEF\xBB\xBF", false},
        // simdjson counts no empty innermost container: the fast pass reads 511 levels and an empty one.
        {"512 levels of arrays", nested_arrays(512), true},
        {"512 levels of objects", nested_objects(512), false},
        {"511 levels of objects", nested_objects(511), true},
        {"513 levels of arrays", nested_arrays(513), false},
        {"513 levels of objects", nested_objects(513), false},
        {"513 levels, the innermost empty", "{\"a\":" + nested_arrays(512) + "}", false},
        {"repeated key", R"({"a":1,"b":2,"a":{"x":[3]}})", true},
        {"repeated nested keys", R"({"a":{"k":1,"k":[2],"j":0},"b":[{"k":1,"k":2}]})", true},
        {"repeated key, container replaced by scalar", R"({"a":{"x":1},"a":2})", true},
        {"leading zero", "[01]", false},
        {"bare fraction", "[.5]", false},
        {"no fraction digits", "[1.]", false},
        {"plus sign", "[+1]", false},
        {"no exponent digits", "[1e]", false},
        {"lone minus", "[-]", false},
        {"hexadecimal", "[0x10]", false},
        {"NaN and infinity", "[NaN,Infinity]", false},
        {"largest unsigned", "[18446744073709551615,9223372036854775808]", true},
        {"unsigned beyond 64 bits", "[18446744073709551616]", false},
        {"smallest signed", "[-9223372036854775808]", true},
        {"signed beyond 64 bits", "[-9223372036854775809]", false},
        {"thirty digits", "[123456789012345678901234567890]", false},
        {"minus zero", "[-0]", false},
        {"minus zero alone", "-0", false},
        {"minus zero then blank", "{\"a\":-0 }", false},
        {"minus zero in a string", R"(["-0","x-0,y","1-0]"])", false},
        {"minus zero before a quote", R"(["G1 X-0"])", true},
        {"minus zero as a float", "[-0.0,-0e0,-0E+2,0.0,0e5]", true},
        {"overflowing exponent", "[1e400]", false},
        {"overflowing negative", "[-1e400]", false},
        {"largest double", "[1.7976931348623157e308]", true},
        {"rounded to infinity", "[1.7976931348623159e308]", false},
        {"underflow to zero", "[1e-400,-1e-400,0e999999999999999999999]", true},
        {"subnormals", "[4.9e-324,2e-324,2.2250738585072011e-308]", true},
        {"long mantissas", "[0.1000000000000000055511151231257827021181583404541015625,"
                           "3.14159265358979323846264338327950288419716939937510]", true},
        {"halfway cases", "[9007199254740993,9007199254740993.0,1.00000000000000011102230246251565404236316680908203125]",
         true},
        {"empty text", "", false},
        {"blank text", " \n", false},
        {"two values", "1 2", false},
        {"trailing comma", "[1,]", false},
        {"missing colon", R"({"a" 1})", false},
        {"comment", "{/* c */}", false},
        {"form feed", "\f[]", false},
        {"single quotes", "['a']", false},
        {"literal case", "[True]", false},
    };
    return all;
}

// Every case is held to the library in both recording modes.
TEST(ParseJsonFast, ReadsAsTheLibraryDoes) {
    for (const Case& test_case : cases()) expect_same_reading(test_case.text, test_case.fast_answers, test_case.label);
}

// Read where it lies, a text answers as the fast pass does, except that a "-0" is left to the
// caller: the reading then stands, and numbers_read_apart names the text.
TEST(ParseJsonFast, ReadsATextInPlaceLeavingItsNumbersToTheCaller) {
    for (const Case& test_case : cases()) {
        SCOPED_TRACE(test_case.label);
        std::string padded = test_case.text;
        // The padding is filled with 0xFF, a byte never found in well-formed UTF-8, while the view
        // leaves it out, so any reading past the end cannot pass as JSON.
        padded.append(json_dom_padding, '\xFF');
        const std::string_view text(padded.data(), test_case.text.size());
        // Separate scratch space lets both results be held and built side by side.
        JsonParseScratch fast_scratch, in_place_scratch;
        const std::optional<simdjson::dom::element> fast = parse_json_dom(text, fast_scratch);
        const std::optional<simdjson::dom::element> in_place = parse_json_dom_in_place(text, in_place_scratch);
        const bool apart = numbers_read_apart(text);
        // The in-place reader answers where the fast pass does, and also where numbers_read_apart
        // flags the text.
        EXPECT_EQ(in_place.has_value(), fast.has_value() || apart);
        if (!fast || !in_place) continue;
        // Where both answer, the two must build the same document, types and float bits included.
        const std::optional<json> built = build_json_document(*in_place, nullptr);
        const std::optional<json> expected = build_json_document(*fast, nullptr);
        ASSERT_EQ(built.has_value(), expected.has_value());
        if (built) {
            EXPECT_EQ(difference(*built, *expected), "");
        }
    }
}

// A "-0" is found wherever it stands in a long text, and only where a number may end after it;
// the rest of the text holds many a '-' followed by other bytes.
TEST(ParseJsonFast, FindsANegativeZeroAnywhereInALongText) {
    const auto filler = [](std::size_t length) {
        std::string text;
        // A repeating "-1a" pattern: many a '-', but never one followed by '0'.
        for (std::size_t k = 0; k < length; ++k) text += k % 3 == 0 ? '-' : k % 3 == 1 ? '1' : 'a';
        return text;
    };
    EXPECT_FALSE(numbers_read_apart(filler(300)));
    const struct {
        std::string after;
        bool apart;
    } endings[] = {{"", true}, {"}" + filler(150), true}, {" " + filler(150), true},
                   {"5" + filler(150), false}, {".5" + filler(150), false}};
    // The pair is placed at every offset up to 199, after fillers ending in each of '-', '1' and
    // 'a'.
    for (std::size_t at = 0; at < 200; ++at) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(std::to_string(at) + " " + ending.after.substr(0, 2));
            EXPECT_EQ(numbers_read_apart(filler(at) + "-0" + ending.after), ending.apart);
        }
    }
}

// A document built without some top-level members is the library's without them, and one built
// with only some holds them alone, however deep the others nest.
TEST(ParseJsonFast, BuildsTheNamedTopLevelMembersAsAsked) {
    constexpr std::array<std::string_view, 2> named = {"z", "q"};
    using enum NamedMembers;
    // The expected output for the first row: the profile with z removed, since it has no q.
    json without = json::parse(profile);
    without.erase("z");
    const struct {
        const char* label;
        NamedMembers named;
        std::string text;
        std::string built;
    } table[] = {
        {"profile", unbuilt, profile, without.dump()},
        {"only at the top", unbuilt, R"({"a":{"z":1},"z":[1],"q":"x"})", R"({"a":{"z":1}})"},
        {"repeated", unbuilt, R"({"z":1,"a":2,"z":{"y":[]}})", R"({"a":2})"},
        {"array root", unbuilt, R"([{"z":1}])", R"([{"z":1}])"},
        {"deepest the library reads", unbuilt, "{\"z\":" + nested_arrays(511) + ",\"a\":1}", R"({"a":1})"},
        {"only at the top, built alone", only_built, R"({"a":{"z":1},"z":[1],"q":"x"})", R"({"q":"x","z":[1]})"},
        {"repeated, built alone", only_built, R"({"z":1,"a":2,"z":{"y":[]}})", R"({"z":{"y":[]}})"},
        {"none present", only_built, R"({"a":{"q":1}})", "{}"},
        {"array root, built alone", only_built, R"([{"a":1}])", R"([{"a":1}])"},
        {"deepest the library reads, built alone", only_built, "{\"a\":" + nested_arrays(511) + ",\"z\":1}",
         R"({"z":1})"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        JsonParseScratch scratch;
        const std::optional<simdjson::dom::element> root = parse_json_dom(row.text, scratch);
        ASSERT_TRUE(root);
        // In unbuilt mode the named top-level members are left out; in only_built mode only they
        // are built. Nested keys of the same name and array roots are built whole either way.
        const std::optional<json> built = build_json_document(*root, nullptr, named, row.named);
        ASSERT_TRUE(built);
        // Written text is compared, so the expected strings list keys in the library's sorted
        // order.
        EXPECT_EQ(built->dump(), row.built);
    }
}

// The document of `text` built without the members `named` (but those kept), written out.
std::string built_without(const std::string& text, std::span<const std::string_view> named,
                          std::span<const std::string_view> kept = {}) {
    JsonParseScratch scratch;
    const std::optional<simdjson::dom::element> root = parse_json_dom(text, scratch);
    // The two failure texts tell a failed read from a failed build.
    if (!root) return "not read";
    const std::optional<json> built = build_json_document(*root, nullptr, named, NamedMembers::unbuilt, kept);
    return built ? built->dump() : "not built";
}

// A path names one member of an object below the top level, however the levels above it are
// reached: not an array's element, nor a member of the same key at another level.
TEST(ParseJsonFast, LeavesOutTheNamedMembersBelowTheTopLevel) {
    // Paths match only through objects from the root down, so "b" under another member or inside
    // an array is kept.
    constexpr std::array<std::string_view, 3> named = {"a/b", "a/c/d", "t"};
    const struct {
        const char* label;
        std::string text;
        std::string built;
    } table[] = {
        {"second level", R"({"a":{"b":1,"x":2},"b":3})", R"({"a":{"x":2},"b":3})"},
        {"third level", R"({"a":{"c":{"d":[1],"e":2},"d":3}})", R"({"a":{"c":{"e":2},"d":3}})"},
        {"not deeper", R"({"a":{"x":{"b":1,"c":{"d":2}}}})", R"({"a":{"x":{"b":1,"c":{"d":2}}}})"},
        {"not below another member", R"({"x":{"b":1,"c":{"d":2}},"t":1})", R"({"x":{"b":1,"c":{"d":2}}})"},
        {"not in an array", R"({"a":[{"b":1},{"c":{"d":2}}]})", R"({"a":[{"b":1},{"c":{"d":2}}]})"},
        {"not past an array", R"({"x":[{"q":{"b":1}}],"a":{"b":2,"x":[{"b":3}]}})",
         R"({"a":{"x":[{"b":3}]},"x":[{"q":{"b":1}}]})"},
        {"repeated", R"({"a":{"b":1,"b":2,"c":{"d":1},"c":{"d":2,"f":3}}})", R"({"a":{"c":{"f":3}}})"},
        {"repeated as an array", R"({"a":{"c":{}},"a":[{"d":1}]})", R"({"a":[{"d":1}]})"},
        {"array root", R"([{"a":{"b":1}}])", R"([{"a":{"b":1}}])"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        // Where a key repeats, the last value stands and the path applies to it. That is why an
        // array in place of "a" keeps its "d".
        EXPECT_EQ(built_without(row.text, named), row.built);
    }
}

// A part "*" names every member of the object there, which stays, empty; what is not an object
// there is built whole.
TEST(ParseJsonFast, LeavesOutEveryMemberNamedByAStar) {
    constexpr std::array<std::string_view, 2> named = {"a/f/*", "*/g"};
    const struct {
        const char* label;
        std::string text;
        std::string built;
    } table[] = {
        {"every member", R"({"a":{"f":{"x":{"y":1},"z":[2]},"h":3}})", R"({"a":{"f":{},"h":3}})"},
        {"an empty object", R"({"a":{"f":{}}})", R"({"a":{"f":{}}})"},
        {"not an object", R"({"a":{"f":[{"x":1}]},"b":{"f":{"x":1}}})",
         R"({"a":{"f":[{"x":1}]},"b":{"f":{"x":1}}})"},
        {"under every top-level member", R"({"a":{"g":1,"h":2},"b":{"g":{"x":1}},"g":3})",
         R"({"a":{"h":2},"b":{},"g":3})"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(built_without(row.text, named), row.built);
    }
    // A kept key stays, whole, where a last part "*" names it, and only there.
    constexpr std::array<std::string_view, 2> kept = {"x", "g"};
    EXPECT_EQ(built_without(R"({"a":{"f":{"x":{"y":1},"z":[2]},"g":1},"b":{"g":2}})", named, kept),
              R"({"a":{"f":{"x":{"y":1}}},"b":{}})");
}

// The data directory is fixed by the build through ZORVIK_DATA_DIR.
std::filesystem::path data_root() { return ZORVIK_DATA_DIR; }

std::string read_all(const std::filesystem::path& path) {
    // Read in binary so that every byte, line endings included, reaches the readers unchanged.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> packaged_documents() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data_root())) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") paths.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting keeps the run order, and with it the seeded
    // damage, the same every run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(ParseJsonFast, BuildsEveryPackagedDocumentAsTheLibraryDoes) {
    const std::vector<std::filesystem::path> paths = packaged_documents();
    // Guards against a wrong or empty directory passing with nothing read.
    ASSERT_GT(paths.size(), 100u);
    for (const std::filesystem::path& path : paths) {
        // Every packaged document must be answered by the fast pass itself.
        expect_same_reading(read_all(path), true, path.lexically_relative(data_root()).string());
    }
}

// Seeded, so a failure names a case that can be run again: each packaged document truncated,
// cut, or given a byte from the grammar's hard places.
TEST(ParseJsonFast, ReadsDamagedPackagedDocumentsAsTheLibraryDoes) {
    // Bytes from the grammar's hard places: quotes, escapes, brackets, number parts, NUL, a
    // control byte, bytes that start or continue UTF-8 sequences, and the first byte of a
    // byte-order mark.
    constexpr std::array<char, 20> bytes = {'"', '\\', '{', '}', '[', ']', ',', ':', '-', '0', '.', 'e',
                                            '\0', '\x01', '\x80', '\xC3', '\xEF', ' ', 'u', '9'};
    std::mt19937 random(20261214);
    // Draws uniformly from 0 to bound - 1.
    const auto below = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random); };
    for (const std::filesystem::path& path : packaged_documents()) {
        const std::string text = read_all(path);
        // Six rounds apply each kind of damage twice: truncation, erasure of 1 to 8 bytes, and
        // insertion of one byte.
        for (int round = 0; round < 6; ++round) {
            std::string damaged = text;
            const std::size_t at = below(damaged.size());
            switch (round % 3) {
                case 0:
                    damaged.resize(at);
                    break;
                case 1:
                    // erase stops at the end of the text when fewer bytes remain than asked for.
                    damaged.erase(at, 1 + below(8));
                    break;
                default:
                    damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), bytes.at(below(bytes.size())));
                    break;
            }
            // No answer is demanded, since the damage may leave the text valid or not.
            expect_same_reading(damaged, std::nullopt,
                                path.filename().string() + " round " + std::to_string(round) + " at " + std::to_string(at));
        }
    }
}

}  // namespace
}  // namespace zorvik
