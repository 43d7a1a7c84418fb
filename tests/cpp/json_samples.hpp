#pragma once

#include <cstddef>
#include <string>

#include "common/json_parse.hpp"

namespace zorvik::test {

// {"a":{"a":...1...}} with `levels` objects.
inline std::string nested_objects(std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += "{\"a\":";
    text += "1";
    text.append(levels, '}');
    return text;
}

inline std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The JSON library's own message for a text it refuses (strict, comments refused), or "".
inline std::string library_failure(const std::string& text) {
    try {
        const json parsed = json::parse(text, nullptr, true, false);
    } catch (const json::parse_error& error) {
        return error.what();
    }
    return "";
}

}  // namespace zorvik::test
