/*
 * Defines the noreturn helper that throws SourceMaterialSlotsError with the given message.
 */
#include "source_import/source_material_slots_error.hpp"

namespace zorvik {

void throw_source_material_slots_error(std::string message) { throw SourceMaterialSlotsError(message); }

}  // namespace zorvik
