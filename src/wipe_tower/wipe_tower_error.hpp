#pragma once

#include <string>

#include "common/error.hpp"

namespace zorvik {

// Raised when wipe-tower input is wrong; carries only its message.
class WipeTowerError : public Error {
public:
    using Error::Error;
};

[[noreturn]] void throw_wipe_tower_error(std::string message);

}  // namespace zorvik
