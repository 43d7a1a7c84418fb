#include "bindings/unavailable.hpp"
#include "targets/targets.hpp"

namespace zorvik {

std::string list_project_options(std::string_view, const std::filesystem::path&) {
    throw_unavailable("list_project_options");
}
std::string resolve_project_materials(std::string_view, const std::filesystem::path&) {
    throw_unavailable("resolve_project_materials");
}

}  // namespace zorvik
