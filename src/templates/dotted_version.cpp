#include "templates/dotted_version.hpp"

#include <algorithm>

#include "templates/python_text.hpp"

namespace zorvik {
namespace {

bool all_digits(std::string_view piece) {
    for (const char c : piece) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Negative, zero or positive as a's number is smaller, equal or larger; both are free of
// leading zeros, so the longer one is larger and equal lengths compare byte by byte.
int compare_components(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// The digit-only components of a dotted version without leading zeros ("0" for zeros only);
// empty when the value is falsy or any component is empty or holds a non-digit.
std::vector<std::string> split_dotted_version(const json& value) {
    const std::string text = truthy_python_text(value);
    std::vector<std::string> components;
    std::string_view rest(text);
    while (true) {
        const auto end = rest.find('.');
        std::string_view piece = rest.substr(0, end);
        if (piece.empty() || !all_digits(piece)) return {};
        const auto first_non_zero = piece.find_first_not_of('0');
        piece = first_non_zero == std::string_view::npos ? std::string_view("0") : piece.substr(first_non_zero);
        components.emplace_back(piece);
        if (end == std::string_view::npos) return components;
        rest.remove_prefix(end + 1);
    }
}

}  // namespace

bool compare_dotted_versions(const json& current, std::string_view source) {
    const auto source_parts = split_dotted_version(json(source));
    if (source_parts.empty()) return false;
    const auto current_parts = split_dotted_version(current);
    if (current_parts.empty()) return true;
    const std::size_t shared = std::min(source_parts.size(), current_parts.size());
    for (std::size_t i = 0; i < shared; ++i) {
        const int order = compare_components(source_parts[i], current_parts[i]);
        if (order != 0) return order > 0;
    }
    return source_parts.size() >= current_parts.size();
}

}  // namespace zorvik
