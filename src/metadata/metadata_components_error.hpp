#pragma once

#include <stdexcept>

namespace zorvik {

// Raised when a metadata request or its parts are unusable; carries only its message.
class MetadataComponentsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zorvik
