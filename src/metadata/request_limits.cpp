/*
 * Refuses requests that list too many entries for one object, before the heavier readers run. A
 * plain request (one without `objects`) has its top-level `parts` counted. A merged request has
 * each object's `parts` and `source_slot_output_indexes` counted. Every breach is reported through
 * raise_metadata_components_error, with a label naming the object, such as
 * "request.objects[2].parts".
 */
#include "metadata/request_limits.hpp"

#include <cstddef>
#include <string>
#include <string_view>

#include "metadata/strict_input.hpp"

namespace zorvik {
namespace {

// The limit is inclusive: a list of exactly this many entries passes.
constexpr std::size_t max_request_entries = 256;

// Only arrays are counted; other forms are left to the member checks that read them.
void check_count(const json& owner, std::string_view key, const std::string& label, std::string_view things) {
    // A merged entry that is not an object is not counted here.
    if (!owner.is_object()) return;
    const auto found = owner.find(key);
    // A missing member, a non-array, or an array of up to 256 entries passes. With 256 entries the
    // check passes; with 257 it is refused.
    if (found == owner.end() || !found->is_array() || found->size() <= max_request_entries) return;
    raise_metadata_components_error(label + "." + std::string(key) + " must not hold more than 256 " +
                                    std::string(things));
}

}  // namespace

// The presence of `objects`, not its type, decides which form is checked. A request carrying
// `objects` never has its top-level `parts` counted.
void check_request_counts(const json& request) {
    const auto objects = request.find("objects");
    if (objects == request.end()) {
        check_count(request, "parts", "request", "parts");
        return;
    }
    // A non-array `objects` is not counted here.
    if (!objects->is_array()) return;
    std::size_t i = 0;
    for (const json& object : *objects) {
        // The index counts from 0 in array order, so the first object is labelled
        // "request.objects[0]".
        const std::string label = "request.objects[" + std::to_string(i++) + "]";
        check_count(object, "parts", label, "parts");
        check_count(object, "source_slot_output_indexes", label, "slots");
    }
}

}  // namespace zorvik
