/*
 * Both template builders here ignore their inputs and call throw_unavailable with their own name,
 * so neither one ever reaches a return.
 */
#include "bindings/unavailable.hpp"
#include "templates/templates.hpp"

namespace zorvik {

std::string assemble_project_template(std::string_view, std::optional<std::string_view>, std::string_view) {
    throw_unavailable("assemble_project_template");
}
std::string assemble_machine_registry_template(std::string_view, std::string_view) {
    throw_unavailable("assemble_machine_registry_template");
}

}  // namespace zorvik
