/*
 * Every call throws through throw_unavailable, naming the wipe tower operation.
 */
#include "bindings/unavailable.hpp"
#include "prusa3/prusa3.hpp"

namespace zorvik {

json apply_prusa3_wipe_tower(json, const json&) { throw_unavailable("patch_wipe_tower for PrusaSlicer 3"); }

}  // namespace zorvik
