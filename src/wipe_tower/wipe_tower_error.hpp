/*
 * Declares the never-returning reporter of wipe-tower faults, taking only a message string.
 */
#pragma once

#include <string>

namespace zorvik {

[[noreturn]] void throw_wipe_tower_error(std::string message);

}  // namespace zorvik
