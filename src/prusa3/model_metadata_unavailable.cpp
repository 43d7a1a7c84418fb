/*
 * Ignores all its arguments and passes the function's name to throw_unavailable instead of
 * composing.
 */
#include "bindings/unavailable.hpp"
#include "prusa3/model_metadata.hpp"

namespace zorvik {

json compose_prusa3_model_metadata(json, const json&, const json&) {
    throw_unavailable("compose_prusa3_model_metadata");
}

}  // namespace zorvik
