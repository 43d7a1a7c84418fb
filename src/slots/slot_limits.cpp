/*
 * Enforces the slot-count cap by throwing a project settings error that names the member at fault.
 */
#include "slots/slot_limits.hpp"

#include <string>

#include "common/project_settings_error.hpp"
#include "common/value_readers.hpp"
#include "slots/slots.hpp"

namespace zorvik {

void check_slot_count(std::uint64_t count, std::string_view member, std::string_view items) {
    // A count equal to max_slot_count passes; only a larger one throws.
    if (count <= max_slot_count) return;
    throw_project_settings_error(std::string(member) + " must not hold more than 256 " + std::string(items));
}

std::uint64_t read_slot_number(const json& value, std::string_view member) {
    const std::optional<std::uint64_t> number = read_nonnegative_integer(value);
    // A value that is not a non-negative integer and one above the cap both get the same message.
    if (number && *number <= max_slot_count) return *number;
    throw_project_settings_error(std::string(member) + " must be a non-negative integer of at most 256");
}

}  // namespace zorvik
