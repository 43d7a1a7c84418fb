#pragma once

#include <functional>
#include <set>
#include <string>

namespace zorvik {

// Distinct setting keys in ascending byte order (std::string compares bytes as unsigned).
using KeySet = std::set<std::string, std::less<>>;

// The keys joined by ";"; an empty key leaves no trace and there is no leading separator.
std::string join_key_set(const KeySet& keys);

}  // namespace zorvik
