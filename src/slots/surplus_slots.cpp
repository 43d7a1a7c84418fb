#include "slots/slots.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/input_readers.hpp"
#include "common/number_text.hpp"
#include "slots/slot_keys.hpp"
#include "slots/variant_reduction.hpp"

namespace zorvik {
namespace {

// Checked by the identity checks of every road, each with its own message.
bool is_identity_key(std::string_view key) {
    return key == "filament_settings_id" || key == "filament_type" || key == "filament_ids" ||
           key == "filament_vendor" || key == "filament_compatible_printers" || key == "filament_colour" ||
           key == "filament_multi_colour";
}

// The entries of filament_self_index that name the project's own slots, when those name every slot
// from 1 to `slots` in order: the number of values a per-variant array holds for these slots.
std::uint64_t own_variant_count(const json& project, std::uint64_t slots) {
    const auto self_index = project.find("filament_self_index");
    if (self_index == project.end() || !self_index->is_array()) return 0;
    const json::array_t& entries = self_index->get_ref<const json::array_t&>();
    const json last = std::to_string(slots);
    std::size_t own = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The last slot's final variant ends the project's own entries.
        if (entries[i] == last && (i + 1 == entries.size() || entries[i + 1] != last)) {
            own = i + 1;
            break;
        }
    }
    const json prefix(json::array_t(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(own)));
    return first_variant_positions(prefix, slots).empty() ? 0 : own;
}

void keep_first(json& array, std::uint64_t count) {
    auto& entries = array.get_ref<json::array_t&>();
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(count), entries.end());
}

// Flush volumes are read as numbers: a surplus around anything else is refused rather than cut.
bool holds_numbers(const json& values) {
    double number = 0;
    for (const json& value : values) {
        const bool readable = value.is_number() ? std::isfinite(value.get<double>())
                                                : value.is_string() &&
                                                      parse_finite_decimal(value.get_ref<const std::string&>(), number);
        if (!readable) return false;
    }
    return true;
}

// B when `cells` is B x B.
std::uint64_t square_side(std::uint64_t cells) {
    std::uint64_t side = 0;
    while ((side + 1) <= cells / (side + 1)) ++side;
    return side * side == cells ? side : 0;
}

void fit_flush_vector(json& vector, std::uint64_t slots) {
    if (vector.size() <= 2 * slots || vector.size() % 2 != 0) return;
    if (!holds_numbers(vector)) throw_slot_array_shape_error("flush_volumes_vector");
    keep_first(vector, 2 * slots);
}

// One block of B x B cells, or one per nozzle, each becomes its top-left block of the slots.
void fit_flush_matrix(json& matrix, std::uint64_t slots, std::uint64_t nozzles) {
    const std::uint64_t size = matrix.size();
    if (size == slots * slots) return;
    std::uint64_t side = square_side(size);
    if (side <= slots && nozzles > 1 && size % nozzles == 0) side = square_side(size / nozzles);
    if (side <= slots) return;
    if (!holds_numbers(matrix)) throw_slot_matrix_shape_error("flush_volumes_matrix");
    matrix = truncate_square_matrix(matrix, side, slots);
}

}  // namespace

void throw_slot_array_shape_error(std::string_view key) {
    throw_project_settings_error("project." + std::string(key) + " does not match its declared filament array shape");
}

void throw_slot_matrix_shape_error(std::string_view key) {
    throw_project_settings_error("project." + std::string(key) + " does not match its declared filament matrix shape");
}

void drop_surplus_slot_entries(json& project) {
    if (!project.is_object()) return;
    const auto identities = project.find("filament_settings_id");
    if (identities == project.end() || !identities->is_array() || identities->empty()) return;
    const std::uint64_t slots = identities->size();
    const std::uint64_t variants = own_variant_count(project, slots);
    const auto nozzle_diameter = project.find("nozzle_diameter");
    const std::uint64_t nozzles =
        nozzle_diameter != project.end() && nozzle_diameter->is_array() ? nozzle_diameter->size() : 1;
    for (auto& [key, value] : project.items()) {
        if (key == "flush_volumes_vector") {
            if (value.is_array()) fit_flush_vector(value, slots);
        } else if (key == "flush_volumes_matrix") {
            if (value.is_array() && !value.empty()) fit_flush_matrix(value, slots, nozzles);
        } else if (classify_slot_key(key, {}) && !is_identity_key(key)) {
            if (value.is_null()) throw_slot_array_shape_error(key);
            // Several slots read whole groups, evenly or by variant; a one-slot project's array holds
            // one group: its variants, or the values of one extruder each for a per-extruder key.
            if (slots != 1 || !value.is_array() || value.size() <= 1 || value.size() == variants ||
                is_per_extruder_key(key)) {
                continue;
            }
            keep_first(value, variants > 1 && value.size() > variants ? variants : 1);
        }
    }
}

}  // namespace zorvik
