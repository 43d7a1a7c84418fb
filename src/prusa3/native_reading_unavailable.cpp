/*
 * Each of the three readers ignores its argument and passes its own name to throw_unavailable.
 */
#include "bindings/unavailable.hpp"
#include "prusa3/native_reading.hpp"

namespace zorvik {

json normalize_prusa3_project(json) { throw_unavailable("normalize_prusa3_project"); }
json flatten_prusa3_project(const json&) { throw_unavailable("flatten_prusa3_project"); }
json read_prusa3_material_slots(const json&) { throw_unavailable("read_prusa3_material_slots"); }

}  // namespace zorvik
