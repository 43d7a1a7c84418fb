#pragma once

#include <string>

#include "common/error.hpp"

namespace zorvik {

// Raised when a metadata request or its parts are unusable; carries only its message.
class MetadataComponentsError : public Error {
public:
    using Error::Error;
};

[[noreturn]] void throw_metadata_components_error(std::string message);

}  // namespace zorvik
