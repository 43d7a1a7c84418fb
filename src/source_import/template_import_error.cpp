/*
 * Wraps the message in a TemplateImportError and throws it.
 */
#include "source_import/template_import_error.hpp"

namespace zorvik {

void throw_template_import_error(std::string message) { throw TemplateImportError(message); }

}  // namespace zorvik
