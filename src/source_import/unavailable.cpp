/*
 * Each of the four template entry points here does nothing but call throw_unavailable with its own
 * name, so any call fails before its arguments are looked at; no parameter is named or used.
 */
#include "bindings/unavailable.hpp"
#include "source_import/source_import.hpp"

namespace zorvik {

void validate_template_hardware(std::string_view, std::string_view, std::string_view, std::string_view) {
    throw_unavailable("validate_template_hardware");
}
std::string template_import_parts(std::string_view) { throw_unavailable("template_import_parts"); }
std::string resolve_template_build_plate(std::string_view, std::string_view, OptionalText, OptionalText,
                                         OptionalText) {
    throw_unavailable("resolve_template_build_plate");
}
std::string import_template_metadata(std::string_view, OptionalText, OptionalText, OptionalText, OptionalText,
                                     std::string_view, std::string_view, std::string_view, std::string_view,
                                     std::string_view, std::string_view, std::string_view, bool) {
    throw_unavailable("import_template_metadata");
}

}  // namespace zorvik
