#pragma once

#include <string>

#include "common/error.hpp"

namespace zorvik {

// Raised when a user template cannot be interpreted; carries only its message.
class TemplateImportError : public Error {
public:
    using Error::Error;
};

[[noreturn]] void throw_template_import_error(std::string message);

}  // namespace zorvik
