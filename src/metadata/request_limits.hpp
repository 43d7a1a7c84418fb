#pragma once

#include "bindings/json_parse.hpp"

namespace zorvik {

// Refuses a request listing more than 256 model objects, parts of one object or source slots of
// one object: the records read from them are far larger than their JSON text.
void check_request_counts(const json& request);

}  // namespace zorvik
