#pragma once

#include <string>
#include <vector>

namespace zorvik {

// Project keys one composition changed, in the order the steps changed them; keys may repeat.
// The difference-list update writes them into the process entry.
using AppliedKeyList = std::vector<std::string>;

}  // namespace zorvik
