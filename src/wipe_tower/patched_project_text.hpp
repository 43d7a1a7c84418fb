#pragma once

#include <cstddef>
#include <string>

#include <simdjson.h>

#include "common/json_parse.hpp"

namespace zorvik {

// The compact text of `project` (simdjson's reading of a project object) with each member of
// `patched` in place of the member of that key: the text dump_compact writes for the library's
// document of the project so patched. Members are written in the library's key order, a repeated
// key with its last value; each unpatched member is built alone, written and let go. `size_hint`
// is the room the text starts with.
std::string write_patched_project(simdjson::dom::object project, const json& patched, std::size_t size_hint);

}  // namespace zorvik
