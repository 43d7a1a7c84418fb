/*
 * Reads a slot index through read_nonnegative_integer and turns an empty result into a PrusaSlicer
 * 3 error.
 */
#include "prusa3/slot_index.hpp"

#include "common/value_readers.hpp"
#include "prusa3/native_project.hpp"

namespace zorvik {

std::uint64_t read_slot_index(const json& value) {
    const std::optional<std::uint64_t> index = read_nonnegative_integer(value);
    if (!index) {
        throw_prusa3_error("slot index must be a nonnegative integer");
    }
    return *index;
}

}  // namespace zorvik
