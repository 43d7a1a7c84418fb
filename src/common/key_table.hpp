#pragma once

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik {

// Values looked up by key (views into the document that names them), sorted by key once filled.
template <typename T>
using KeyTable = std::vector<std::pair<std::string_view, T>>;

// Sorts the table by key, keeping of a key listed more than once its last listed entry (a later
// rule wins).
template <typename T>
void keep_last_per_key(KeyTable<T>& table) {
    const auto key_before = [](const auto& left, const auto& right) { return left.first < right.first; };
    std::stable_sort(table.begin(), table.end(), key_before);
    const auto later = std::unique(table.rbegin(), table.rend(),
                                   [](const auto& left, const auto& right) { return left.first == right.first; });
    table.erase(table.begin(), later.base());
}

// The key's value in a table keep_last_per_key sorted, or null.
template <typename T>
const T* find_in_key_table(const KeyTable<T>& table, std::string_view key) {
    const auto found = std::lower_bound(table.begin(), table.end(), key,
                                        [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
    return found == table.end() || found->first != key ? nullptr : &found->second;
}

}  // namespace zorvik
