/*
 * Defines the helper that raises a WipeTowerError carrying the given message.
 */
#include "wipe_tower/wipe_tower.hpp"
#include "wipe_tower/wipe_tower_error.hpp"

namespace zorvik {

void throw_wipe_tower_error(std::string message) { throw WipeTowerError(message); }

}  // namespace zorvik
