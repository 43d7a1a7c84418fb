#pragma once

#include <stdexcept>

namespace zorvik {

// Raised when a source project's metadata cannot be read; carries only its message.
class SourceMaterialSlotsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zorvik
