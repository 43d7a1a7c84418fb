/*
 * Turns loosely typed JSON values into numbers, lists and members. json_optional_number is the
 * base reader; optional_number_or and json_number_list build on it with a fallback or 0 for a
 * miss, and max_numeric_value and extreme_positive_value reduce those lists. The member helpers
 * return references into the object without copying, and numeric texts go through
 * read_number_text, so no locale is involved.
 */
#include "common/value_readers.hpp"

#include <algorithm>
#include <cmath>

#include "common/number_text.hpp"

namespace zorvik {

std::optional<double> json_optional_number(const json& value) {
    // Only the first element of a non-empty array is read; an empty array, or a nested array as
    // the first element, falls through to none.
    const json& item = value.is_array() && !value.empty() ? value.front() : value;
    // A non-finite number ("inf", "nan", or a JSON number beyond the double range) is no number, so the
    // reader's fallback applies rather than a value that is written as null.
    if (item.is_number()) {
        const double number = item.get<double>();
        if (std::isfinite(number)) return number;
    }
    if (item.is_boolean()) return item.get<bool>() ? 1.0 : 0.0;
    if (item.is_string()) {
        double number = 0;
        // trim_spaces strips only four blank kinds; an out-of-range or non-finite text such as
        // "1e999" or "inf" gives none.
        if (read_number_text(trim_spaces(item.get_ref<const std::string&>()), number) == NumberTextStatus::number &&
            std::isfinite(number)) {
            return number;
        }
    }
    return std::nullopt;
}

double optional_number_or(const json& value, double fallback) { return json_optional_number(value).value_or(fallback); }

std::vector<double> json_number_list(const json& value) {
    std::vector<double> numbers;
    if (!value.is_array()) {
        // Any non-array, null included, gives one entry; a value with no number becomes 0.
        numbers.push_back(optional_number_or(value, 0));
        return numbers;
    }
    numbers.reserve(value.size());
    for (const json& element : value) numbers.push_back(optional_number_or(element, 0));
    return numbers;
}

double max_numeric_value(const json& value, double fallback) {
    const std::vector<double> numbers = json_number_list(value);
    // Only an empty array gives an empty list, since every other value yields one entry.
    if (numbers.empty()) return fallback;
    double largest = numbers.front();
    for (const double number : numbers) {
        if (number > largest) largest = number;
    }
    return largest;
}

json extreme_positive_value(const json& value, bool largest) {
    std::optional<double> chosen;
    for (const double number : json_number_list(value)) {
        // Elements without a number came in as 0 and are skipped along with the other non-positive
        // ones.
        if (!std::isfinite(number) || number <= 0) continue;
        if (!chosen || (largest ? number > *chosen : number < *chosen)) chosen = number;
    }
    if (!chosen) return nullptr;
    return *chosen;
}

const json& member_or(const json& object, std::string_view key, const json& fallback) {
    // The library's own type error for reading a member of a non-object.
    if (!object.is_object()) static_cast<void>(object.value(key, fallback));
    const auto found = object.find(key);
    // The reference points into `object` or is `fallback` itself, so it is valid only as long as
    // they are.
    return found == object.end() ? fallback : *found;
}

const json& value_or_null(const json& object, const std::string& key) {
    static const json null_value;
    return member_or(object, key, null_value);
}

const json* find_member_of_kind(const json& object, std::string_view key, MemberKind kind) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    if (found == object.end()) return nullptr;
    const json& member = *found;
    switch (kind) {
        case MemberKind::any: return &member;
        case MemberKind::object: return member.is_object() ? &member : nullptr;
        case MemberKind::array: return member.is_array() ? &member : nullptr;
        case MemberKind::text: return member.is_string() ? &member : nullptr;
        case MemberKind::nonempty_text:
            // An empty string fails nonempty_text even though it is a string.
            return member.is_string() && !member.get_ref<const std::string&>().empty() ? &member : nullptr;
    }
    return nullptr;
}

std::optional<std::uint64_t> read_nonnegative_integer(const json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    // A negative signed integer gives none.
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    }
    return std::nullopt;
}

std::string trim_spaces(std::string_view text) {
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_space(text[begin])) ++begin;
    while (end > begin && is_space(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace zorvik
