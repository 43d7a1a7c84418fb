#pragma once

#include "common/json_parse.hpp"
#include "targets/native_sources.hpp"

namespace zorvik {

}  // namespace zorvik
