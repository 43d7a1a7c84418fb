#pragma once

#include <stdexcept>

namespace zorvik {

// Raised when a user template cannot be interpreted; carries only its message.
class TemplateImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zorvik
