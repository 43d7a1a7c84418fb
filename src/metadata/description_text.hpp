#pragma once

#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// The package description as its compact dump, the same text byte for byte. The parts' contents,
// nearly all of the text, are escaped in one pass over runs of plain bytes into one reserved text,
// instead of the library's writer, which decodes every byte.
std::string package_description_text(const json& description);

}  // namespace zorvik
