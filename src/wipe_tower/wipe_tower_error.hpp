#pragma once

#include <stdexcept>
#include <string>

namespace zorvik {

// Raised when wrong wipe-tower input; carries only its message.
class WipeTowerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void throw_wipe_tower_error(const std::string& message) { throw WipeTowerError(message); }

}  // namespace zorvik
