/*
 * Exact byte searches over material names, with no case folding here.
 */
#include "source_materials/text_search.hpp"

#include "common/value_text.hpp"

namespace zorvik {

bool contains_whole_word(std::string_view text, std::string_view word) {
    const std::size_t at = text.find(word);
    if (at == std::string_view::npos) return false;
    const std::size_t end = at + word.size();
    // Only the first hit counts: searching "PETGX PETG" for "PETG" finds offset 0, followed by
    // 'X', so the result is false.
    return (at == 0 || !is_ascii_alnum(text[at - 1])) && (end == text.size() || !is_ascii_alnum(text[end]));
}

bool names_translucent(std::string_view upper, std::string_view original) {
    return contains_text(upper, "TRANSLUCENT") || contains_text(upper, "TRANSPARENT") ||
           contains_text(original, "\xE9\x80\x8F\xE6\x98\x8E");
}

}  // namespace zorvik
