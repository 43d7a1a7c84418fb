/*
 * Resolve_project_materials ignores both arguments and only calls throw_unavailable with its name.
 */
#include "common/unavailable.hpp"
#include "targets/targets.hpp"

namespace zorvik {

std::string resolve_project_materials(std::string_view, const std::filesystem::path&) {
    throw_unavailable("resolve_project_materials");
}

}  // namespace zorvik
