#pragma once

#include <string>

#include "common/error.hpp"

namespace zorvik {

// Raised when a source project's metadata cannot be read; carries only its message.
class SourceMaterialSlotsError : public Error {
public:
    using Error::Error;
};

[[noreturn]] void throw_source_material_slots_error(std::string message);

}  // namespace zorvik
