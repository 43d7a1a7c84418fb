/*
 * Hands every call of the path-taking list_prusa3_project_options to throw_unavailable with its
 * name.
 */
#include "bindings/unavailable.hpp"
#include "prusa3/project_options.hpp"

namespace zorvik {

json list_prusa3_project_options(const json&, const json&, const std::filesystem::path&) {
    throw_unavailable("list_prusa3_project_options");
}

}  // namespace zorvik
