#pragma once

#include <stdexcept>

namespace zorvik {

// Raised when wrong wipe-tower input; carries only its message.
class WipeTowerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zorvik
