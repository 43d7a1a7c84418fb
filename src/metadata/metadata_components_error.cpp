/*
 * Raises MetadataComponentsError with the given message; the call never returns.
 */
#include "metadata/metadata_components_error.hpp"

namespace zorvik {

void throw_metadata_components_error(std::string message) { throw MetadataComponentsError(message); }

}  // namespace zorvik
