#include "bindings/unavailable.hpp"
#include "source_import/source_import.hpp"

namespace zorvik {

std::string source_material_settings_parts(std::string_view) { throw_unavailable("source_material_settings_parts"); }
std::string extract_source_material_slots(std::string_view, std::string_view, std::string_view) {
    throw_unavailable("extract_source_material_slots");
}
std::string read_project_layout(std::string_view, std::string_view) { throw_unavailable("read_project_layout"); }
std::string read_placement_warnings(OptionalText) { throw_unavailable("read_placement_warnings"); }
std::string read_source_metadata(std::string_view, std::string_view, std::string_view, OptionalText, OptionalText,
                                 OptionalText) {
    throw_unavailable("read_source_metadata");
}
std::string read_model_object_metadata(std::string_view) { throw_unavailable("read_model_object_metadata"); }
void validate_template_hardware(std::string_view, std::string_view, std::string_view, std::string_view) {
    throw_unavailable("validate_template_hardware");
}
std::string template_import_parts(std::string_view) { throw_unavailable("template_import_parts"); }
std::string resolve_template_build_plate(std::string_view, std::string_view, OptionalText, OptionalText,
                                         OptionalText) {
    throw_unavailable("resolve_template_build_plate");
}
std::string detect_template_source(OptionalText, OptionalText, std::string_view, std::string_view, std::string_view,
                                   std::string_view, std::string_view, std::string_view) {
    throw_unavailable("detect_template_source");
}
std::string import_template_metadata(std::string_view, OptionalText, OptionalText, OptionalText, OptionalText,
                                     std::string_view, std::string_view, std::string_view, std::string_view,
                                     std::string_view, std::string_view, std::string_view, bool) {
    throw_unavailable("import_template_metadata");
}

}  // namespace zorvik
