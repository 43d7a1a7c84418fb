#include "prusa3/slot_index.hpp"

#include "prusa3/native_project.hpp"

namespace zorvik {

std::uint64_t read_slot_index(const json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0) {
        throw_prusa3_error("slot index must be a nonnegative integer");
    }
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
}

}  // namespace zorvik
