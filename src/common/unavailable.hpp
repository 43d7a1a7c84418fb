#pragma once

#include <stdexcept>
#include <string>

namespace zorvik {

// Operations whose subsystem is not part of this build yet fail with this.
[[noreturn]] inline void throw_unavailable(const char* function) {
    throw std::logic_error(std::string(function) + " is not available in this build");
}

}  // namespace zorvik
