#pragma once

#include <string>
#include <vector>

namespace zorvik {

// Project keys a composition step changed, in the order it changed them; keys may repeat.
using AppliedKeyList = std::vector<std::string>;

}  // namespace zorvik
