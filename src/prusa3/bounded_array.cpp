/*
 * Hands back a request array by reference after checking that it holds no more than
 * max_prusa3_request_entries entries, failing through throw_prusa3_error otherwise.
 */
#include "prusa3/bounded_array.hpp"

#include "prusa3/native_project.hpp"

namespace zorvik {

const json::array_t& read_bounded_array(const json& value, const std::string& member) {
    const auto& entries = value.get_ref<const json::array_t&>();
    if (entries.size() > max_prusa3_request_entries) {
        throw_prusa3_error(member + " must not hold more than 256 entries");
    }
    return entries;
}

}  // namespace zorvik
