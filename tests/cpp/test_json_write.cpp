// The compact writer against the library's own dump(): the same text for every value, and the
// library's refusal of ill-formed UTF-8.
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/json_parse.hpp"

namespace zorvik {
namespace {

using namespace std::string_literals;

// The library's failure to write `value`, or "" when it writes it.
std::string library_refusal(const json& value) {
    // The written text is thrown away; only whether dump() throws, and the message it throws with,
    // are compared.
    try {
        static_cast<void>(value.dump());
    } catch (const json::exception& error) {
        return error.what();
    }
    return "";
}

// Runs the same probe as library_refusal on dump_compact, so the two refusals can be compared by
// their what() text; an empty result means the value was written.
std::string own_refusal(const json& value) {
    try {
        static_cast<void>(dump_compact(value));
    } catch (const json::exception& error) {
        return error.what();
    }
    return "";
}

// Each value's compact text must equal dump() with its default arguments. The list covers both
// integer extremes, negative zero, the smallest and largest doubles, both infinities and NaN, so
// the writer must match dump() for those too.
TEST(DumpCompact, WritesScalarsAndContainersAsTheLibraryDoes) {
    const double infinity = std::numeric_limits<double>::infinity();
    // Neighbouring powers of ten such as 1e-4 and 1e-5, or 1e15 and 1e16, put values on both sides
    // of wherever dump() changes notation.
    const std::vector<json> values = {
        nullptr, true, false, 0, -1, 7u, std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::uint64_t>::max(), 0.0, -0.0, 1.0, -1.5, 0.1, 1e-4, 1e-5, 1e15, 1e16, 1e21, 123.456e-10,
        5e-324, std::numeric_limits<double>::max(), infinity, -infinity, std::numeric_limits<double>::quiet_NaN(),
        "", "plain", json::array(), json::object(), json::array({1, "a", nullptr, json::array({json::object()})}),
        json{{"b", 1}, {"a", {{"c", json::array({2.5, false})}}}, {"\n\"key\"", "v"}},
    };
    // The dump() text is streamed as failure context, so a mismatch names the value that failed.
    for (const json& value : values) EXPECT_EQ(dump_compact(value), value.dump()) << value.dump();
}

// Each text is checked as a string value and as the key of a one-member object, so escaping is
// compared in both places.
TEST(DumpCompact, EscapesTextsAsTheLibraryDoes) {
    std::string every_ascii;
    // every_ascii holds each byte from 0 to 0x7F once, all control bytes included.
    for (int byte = 0; byte < 0x80; ++byte) every_ascii.push_back(static_cast<char>(byte));
    const std::vector<std::string> texts = {
        every_ascii, "caf\xC3\xA9", "\xE2\x82\xAC and \xF0\x9F\x98\x80", "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
        "\xF4\x8F\xBF\xBF", "tail\\", "\"quoted\"", "G1 X0\nM104 S{temp}\r\n\t;"};
    for (const std::string& text : texts) {
        EXPECT_EQ(dump_compact(json(text)), json(text).dump());
        const json keyed = {{text, text}};
        EXPECT_EQ(dump_compact(keyed), keyed.dump());
    }
    // Plain text is copied eight bytes at a time: each byte that is not plain, at each offset.
    for (const std::string_view special : {"\"", "\\", "\n", "\x01", "\x1F", " ", "\x7F", "\xC3\xA9", "\xE2\x82\xAC"}) {
        // Offsets 0 to 9 move the special byte through every position of the first eight-byte
        // block and past it; offset 8, for example, puts it first in the second block.
        for (std::size_t offset = 0; offset < 10; ++offset) {
            // The nine trailing 'y' bytes make sure a further block is read after the special
            // byte.
            const json text = std::string(offset, 'x') + std::string(special) + std::string(9, 'y');
            EXPECT_EQ(dump_compact(text), text.dump());
        }
    }
}

TEST(DumpCompact, LeavesIllFormedUtf8ToTheLibrary) {
    const std::vector<std::string> texts = {"\x80", "a\xC3", "\xC3(", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80",
                                            "\xE2\x82", "\xF0\x80\x80\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
                                            "ok \xFF"};
    for (const std::string& text : texts) {
        // Each ill-formed text is tried as a bare value, nested in an array inside an object, and
        // as an object key.
        for (const json& value : {json(text), json{{"k", json::array({1, text})}}, json{{text, 1}}}) {
            const std::string refusal = library_refusal(value);
            // If the library accepted a text, both refusals would be empty and the comparison
            // would pass without testing anything, so the test stops here instead.
            ASSERT_FALSE(refusal.empty());
            EXPECT_EQ(own_refusal(value), refusal);
        }
    }
}

// Seeded: doubles from every part of the range, written in the library's shortest form.
TEST(DumpCompact, WritesEveryKindOfDoubleAsTheLibraryDoes) {
    // The fixed seed keeps the 20000 doubles the same on every run. Bit-casting random 64-bit
    // words reaches every exponent, including subnormals, infinities and NaNs.
    std::mt19937_64 random(20261214);
    for (int round = 0; round < 20000; ++round) {
        const json value = std::bit_cast<double>(random());
        // ASSERT stops at the first mismatch, so one formatting fault does not produce thousands
        // of failures.
        ASSERT_EQ(dump_compact(value), value.dump());
    }
}

TEST(DumpCompact, WritesEveryPackagedDocumentAsTheLibraryDoes) {
    std::size_t written = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZORVIK_DATA_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        // The file is read in binary so its bytes reach parse() unchanged; parse() throws on a
        // malformed file, which fails the test.
        std::ifstream in(entry.path(), std::ios::binary);
        const json document = json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
        EXPECT_EQ(dump_compact(document), document.dump()) << entry.path();
        ++written;
    }
    // The count fails the test when few documents are found, instead of letting it pass having
    // compared almost nothing.
    EXPECT_GT(written, 100u);
}

}  // namespace
}  // namespace zorvik
