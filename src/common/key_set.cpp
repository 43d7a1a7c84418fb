/*
 * Joins the keys with semicolons; the empty key, which sorts first, adds no separator.
 */
#include "common/key_set.hpp"

namespace zorvik {

std::string join_key_set(const KeySet& keys) {
    std::string joined;
    for (const std::string& key : keys) {
        if (!joined.empty()) joined += ';';
        joined += key;
    }
    return joined;
}

}  // namespace zorvik
