#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Members of a description already written as JSON text, by key.
using WrittenMembers = std::map<std::string, std::string, std::less<>>;

// The package description as its compact dump, the same text byte for byte; a member named in
// `written` is written as that text in its place. The parts' contents, nearly all of the text,
// are escaped in one pass into one reserved text, instead of the library's writer, which decodes
// every byte.
std::string package_description_text(const json& description, const WrittenMembers& written);

// `text` as a JSON string, as the compact dump writes it.
void append_json_string(std::string& out, std::string_view text);

}  // namespace zorvik
