/*
 * Makes compose_model_metadata fail through throw_unavailable under its own name, ignoring every
 * argument.
 */
#include "bindings/unavailable.hpp"
#include "metadata/metadata.hpp"

namespace zorvik {

std::string compose_model_metadata(std::string_view, std::string_view, const std::filesystem::path&) {
    throw_unavailable("compose_model_metadata");
}

}  // namespace zorvik
