#include "common/message_excerpt.hpp"

namespace zorvik {

std::string quote_excerpt(std::string_view text) {
    if (text.size() <= max_quoted_bytes) return std::string(text);
    std::size_t cut = max_quoted_bytes;
    // Step back over at most three continuation bytes so a multi-byte character is not split.
    for (int step = 0; step < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++step) --cut;
    std::string excerpt(text.substr(0, cut));
    excerpt += "...";
    return excerpt;
}

std::string quote_excerpt_end(std::string_view text) {
    if (text.size() <= max_quoted_bytes) return std::string(text);
    std::size_t cut = text.size() - max_quoted_bytes;
    // Step on over at most three continuation bytes so a multi-byte character is not split.
    for (int step = 0; step < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++step) ++cut;
    return "..." + std::string(text.substr(cut));
}

}  // namespace zorvik
