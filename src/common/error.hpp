#pragma once

#include <stdexcept>

namespace zorvik {

// The base of every refusal the core words itself; each room's error class derives from it and
// carries its message (and, for project settings, an optional detail).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zorvik
