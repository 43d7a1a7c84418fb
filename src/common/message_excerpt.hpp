#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvik {

// Longest piece of outside input a message quotes, in bytes.
inline constexpr std::size_t max_quoted_bytes = 200;

// `text` whole when it is at most max_quoted_bytes long, else its first bytes up to that length
// (cut before a UTF-8 sequence, never inside one) followed by "...": a message names the input it
// refuses without echoing a huge value whole.
std::string quote_excerpt(std::string_view text);

// The same for a text whose end matters most (where a reader stopped): "..." followed by its last
// bytes, up to max_quoted_bytes, cut before a UTF-8 sequence.
std::string quote_excerpt_end(std::string_view text);

}  // namespace zorvik
