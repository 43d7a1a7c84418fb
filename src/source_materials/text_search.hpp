#pragma once

#include <string>
#include <string_view>

namespace zorvik {

// Byte searches of the material rules.

// Whether the first occurrence of `word` in `text` is neither preceded nor followed by an
// ASCII letter or digit; later occurrences are not considered.
bool contains_whole_word(std::string_view text, std::string_view word);

// A translucent PETG: the upper-cased text names "TRANSLUCENT" or "TRANSPARENT", or the
// original names it in Chinese.
bool names_translucent(std::string_view upper, std::string_view original);

}  // namespace zorvik
