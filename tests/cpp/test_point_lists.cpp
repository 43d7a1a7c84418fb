// The point-list reader agrees with the ECMAScript expressions it stands for, and stays linear
// and recursion-free on long values.

// GCC 12 misreads libstdc++'s regex compiler under the sanitizers (maybe-uninitialized).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <cstddef>
#include <optional>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "common/value_readers.hpp"
#include "source_import/point_lists.hpp"

namespace zorvik {
namespace {

// What the reader does, written with std::regex the way the format is defined.
std::optional<PointList> regex_points(const std::string& raw) {
    // The pair pattern accepts a number written as digits with an optional fraction, or as a
    // leading-dot fraction, with an optional exponent. Two such numbers joined by x or X, with
    // optional whitespace, make a pair. Group 1 is x and group 2 is y. The pattern is static so it
    // is compiled once across all the random rounds.
    static const std::regex pair(
        R"(([-+]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][-+]?\d+)?)\s*[xX]\s*([-+]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][-+]?\d+)?))",
        std::regex::ECMAScript);
    // The separator pattern matches runs of x, X, comma, semicolon or whitespace. It is used only
    // by the fallback below, when no pair matched at all.
    static const std::regex separator(R"([xX,;\s]+)", std::regex::ECMAScript);
    const std::string text = trim_spaces(raw);
    PointList points;
    try {
        // Each non-overlapping match becomes one point, and the search resumes after the previous
        // match. For example, "1x2x3" yields only (1,2), because the remaining "x3" holds no full
        // pair.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), pair); it != std::sregex_iterator(); ++it) {
            const double y = std::stod((*it)[2].str());
            const double x = std::stod((*it)[1].str());
            points.push_back({x, y});
        }
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
    // The separator fallback runs only when not a single x-pair was found.
    if (!points.empty()) return points;
    std::vector<std::string> pieces;
    // Submatch -1 makes the iterator yield the text between separators. For example, "10;20 30"
    // gives "10", "20" and "30", and only the first two are used.
    for (auto it = std::sregex_token_iterator(text.begin(), text.end(), separator, -1);
         it != std::sregex_token_iterator(); ++it) {
        pieces.push_back(it->str());
    }
    // A single piece, such as "10", gives an empty list rather than nullopt.
    if (pieces.size() < 2) return points;
    // Both pieces go through the shared optional-number reader, so texts like "inf" or "nan" are
    // judged exactly as that reader judges them.
    const auto x = json_optional_number(json(pieces[0]));
    const auto y = json_optional_number(json(pieces[1]));
    // A point is added only when both pieces read as numbers, so the fallback yields at most one
    // point.
    if (x && y) points.push_back({*x, *y});
    return points;
}

// The reader's out_of_range is turned into nullopt so it can be compared with regex_points. The
// message check confirms the exception came from std::stod and not from another range failure.
std::optional<PointList> reader_points(const std::string& text) {
    try {
        return parse_point_list_text(json(text));
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "stod argument out of range");
        return std::nullopt;
    }
}

void expect_same(const std::optional<PointList>& expected, const std::optional<PointList>& actual,
                 const std::string& text) {
    // The ASSERTs return from this helper on mismatch, so the dereferences below never touch an
    // empty optional or a shorter list.
    ASSERT_EQ(expected.has_value(), actual.has_value()) << text;
    if (!expected) return;
    ASSERT_EQ(expected->size(), actual->size()) << text;
    for (std::size_t i = 0; i < expected->size(); ++i) {
        // NaN is the only value unequal to itself, so a != a detects it. Two NaNs then count as
        // the same, as needed for texts like "nan;1".
        const auto same = [](double a, double b) { return a == b || (a != a && b != b); };
        EXPECT_TRUE(same((*expected)[i].x, (*actual)[i].x) && same((*expected)[i].y, (*actual)[i].y))
            << text << " point " << i;
    }
}

TEST(PointLists, AgreeWithTheRegularExpressionsOnRandomTexts) {
    // Several characters appear twice so that they are drawn more often. The tab exercises
    // whitespace other than the plain space.
    const std::string alphabet = "0123456789..++--eeExxX  ,;\t9";
    // A fixed seed makes every failing text reproducible.
    std::mt19937 random(20261214);
    // Lengths start at zero, so the empty text is covered.
    std::uniform_int_distribution<std::size_t> length(0, 14);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        for (std::size_t n = length(random); n > 0; --n) text += alphabet[pick(random)];
        expect_same(regex_points(text), reader_points(text), text);
        // The test stops at the first mismatch so that a broken reader reports one text instead of
        // thousands.
        if (HasFailure()) return;
    }
}

TEST(PointLists, AgreeWithTheRegularExpressionsOnChosenTexts) {
    // The chosen texts cover overflow and underflow exponents, hex-looking "0x10", leading
    // separators, dangling x, a vertical tab, and a three-number chain.
    for (const char* text : {"0x0,256x0,256x256,0x256", "12.5 X -3", "1e2x5", "1x2x3", "10,20", "10;20 30", ",10,20",
                             "10", "1.5.5x3", "1e5ex2", "1.e3x.5e-1", "+.5x-.5", "-x1", "5 x", "x5", "1 2x3",
                             "inf,5", "nan;1", "0x10", "1e999x5", "5x1e999", "1e-400x1", "\v1,2", "1e-310x1"}) {
        expect_same(regex_points(text), reader_points(text), text);
    }
}

TEST(PointLists, ReadLongValuesInLinearTime) {
    // Each of these would recurse per character, or restart at every digit, in std::regex.
    const std::string digits(2'000'000, '7');
    // Two million digits hold no x and no separator, so this is one piece and gives an empty list.
    EXPECT_TRUE(parse_point_list_text(json(digits)).empty());
    EXPECT_TRUE(parse_point_list_text(json(std::string(1'000'000, '.') + "5")).empty());
    EXPECT_TRUE(parse_point_list_text(json(digits + "x")).empty());
    std::string many;
    // Each "1x2," segment is one pair, so the result must hold exactly one point per repetition.
    for (int i = 0; i < 300'000; ++i) many += "1x2,";
    EXPECT_EQ(parse_point_list_text(json(many)).size(), 300'000u);
}

}  // namespace
}  // namespace zorvik
