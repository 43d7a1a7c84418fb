#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// Refuses a request listing more than 256 parts of one object, whose count multiplies what the
// output holds (every part carries a copy of a text shared by the object: the request's source
// file, or the source part it names), or more than 256 source slots of one object, the most
// slots a project may have.
void check_request_counts(const json& request);

}  // namespace zorvik
