/*
 * Makes patch_wipe_tower always fail through throw_unavailable, so no project is ever patched.
 */
#include "bindings/unavailable.hpp"
#include "wipe_tower/wipe_tower.hpp"

namespace zorvik {

std::string patch_wipe_tower(std::string_view, std::string_view, std::string_view) {
    throw_unavailable("patch_wipe_tower");
}

}  // namespace zorvik
