/*
 * Lists no catalog: every call throws through throw_unavailable with the function's name.
 */
#include "bindings/unavailable.hpp"
#include "prusa3/source_catalog.hpp"

namespace zorvik {

json list_prusa3_source_catalog(const std::filesystem::path&) { throw_unavailable("list_prusa3_source_catalog"); }

}  // namespace zorvik
