/*
 * Shrinks or widens a project's per-slot arrays from the source's slot count b to n output slots,
 * with no slot selection. Square matrices keep their top-left n-by-n block. Grouped arrays keep
 * their first n groups, and other per-slot arrays repeat the source's picked slot value n times.
 * When slots are added, or the flush vector cannot be cut cleanly, the flush volumes are discarded
 * once at the end.
 */
#include "source_materials/slot_projection.hpp"

#include <algorithm>
#include <string>

#include "common/setting_keys.hpp"
#include "project_settings/slot_plan.hpp"
#include "source_materials/flush_volumes.hpp"
#include "source_materials/slot_arrays.hpp"

namespace zorvik {
namespace {


void cut_to_front(json& array, std::uint64_t count) {
    // Callers pass a count no larger than the array length: min(n*n, length) for matrices, and
    // (length/b)*n with n <= b for groups.
    array.erase(array.begin() + static_cast<std::ptrdiff_t>(count), array.end());
}

}  // namespace

void compact_project_arrays(json& project, const json& source_snapshot, std::uint64_t n,
                            const SlotKeyShapes& declared_keys) {
    const std::uint64_t b = project_slot_count(source_snapshot);
    // Output slots the source never had get no stale matrix block or copied purge volumes, and
    // a vector without whole slot groups is not cut at random: the flush defaults rebuild both
    // for the output slot count.
    const bool adds_slots = n > b;
    bool rebuild_flush = adds_slots;
    for (auto member = project.begin(); member != project.end(); ++member) {
        json& value = member.value();
        if (!value.is_array() || value.empty()) continue;
        const std::string& key = member.key();
        const std::uint64_t length = value.size();
        const auto declared = declared_keys.find(key);
        const bool is_declared = declared != declared_keys.end();
        if (key == "flush_volumes_matrix" || (is_declared && declared->second == SlotKeyShape::matrix)) {
            // Matrices are left as they are when the source has no slots or when slots are added;
            // in the second case rebuild_flush already discards the flush volumes.
            if (b == 0 || adds_slots) continue;
            // A length that is a multiple of b*b is taken as square blocks (b = 3, length 9, n = 2
            // gives the 2x2 block). Any other length keeps its first min(n*n, length) cells, so
            // length 10 keeps 4.
            if (length % (b * b) == 0) {
                value = truncate_square_matrix(value, b, n);
            } else {
                cut_to_front(value, std::min(n * n, length));
            }
            continue;
        }
        const bool per_slot = key == "flush_volumes_vector" || is_material_setting_key(key) || is_declared;
        // Arrays that are not per-slot, or that already have n entries, are left unchanged.
        if (!per_slot || length == n) continue;
        // A filament_ array longer than b is read as b equal groups of variants, one group per
        // slot.
        const bool grouped = key == "flush_volumes_vector" || (key.starts_with("filament_") && length > b);
        if (b > 0 && !adds_slots && length % b == 0 && grouped) {
            // Example: b = 4 and n = 2 with 8 entries (2 per slot) keeps the first 4.
            cut_to_front(value, (length / b) * n);
        } else if (key == "flush_volumes_vector") {
            rebuild_flush = true;
        } else {
            // Ungrouped arrays, or arrays whose length does not divide by b, become n copies of
            // one value: 3 entries with b = 4 and n = 2 give [v, v].
            value = repeat_value(pick_slot_value(value, source_snapshot), n);
        }
        // Declared slot-index keys are renumbered after any of the three reshapes above.
        if (is_declared && declared->second == SlotKeyShape::slot_index) number_slot_groups(value, n);
    }
    if (rebuild_flush) discard_flush_volumes(project);
}

}  // namespace zorvik
