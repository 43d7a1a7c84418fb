#include "bindings/unavailable.hpp"
#include "metadata/metadata.hpp"

namespace zorvik {

std::string compose_model_metadata(std::string_view, std::string_view, const std::filesystem::path&) {
    throw_unavailable("compose_model_metadata");
}
std::string serialize_layer_config_ranges(std::string_view, double) {
    throw_unavailable("serialize_layer_config_ranges");
}

}  // namespace zorvik
