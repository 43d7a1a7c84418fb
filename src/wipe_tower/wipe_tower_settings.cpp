/*
 * Reads a caller's wipe-tower settings object and its positions into WipeTowerSettings, refusing
 * bad input with WipeTowerError. Unknown member names are checked before any value, then
 * wall_type, enabled, width_mm, rotation_deg and positions in that order. A null member counts as
 * absent, except for positions. Negative-zero flags are not taken from the parsed numbers but
 * copied from the caller's NegativeZeroScan, matched by position index.
 */
#include <cmath>

#include "common/message_excerpt.hpp"
#include "common/value_readers.hpp"
#include "wipe_tower/wipe_tower_error.hpp"
#include "wipe_tower/wipe_tower_inputs.hpp"

namespace zorvik {
namespace {

// The type is checked before finiteness, so a string reports that it must be numeric rather than
// finite.
double wipe_tower_number(const json& value, const std::string& name) {
    if (!value.is_number()) throw_wipe_tower_error("wipe tower " + name + " must be numeric");
    const double number = value.get<double>();
    // A parsed text cannot hold an infinity (overflowing numbers are refused); a guard only.
    if (!std::isfinite(number)) throw_wipe_tower_error("wipe tower " + name + " must be finite");
    return number;
}

// The member `name` unless it is absent or null.
const json* present(const json& object, const char* name) {
    const auto member = object.find(name);
    return member == object.end() || member->is_null() ? nullptr : &*member;
}

// Any value for which read_nonnegative_integer returns nothing becomes the plate_index error.
std::uint64_t plate_index_of(const json& value) {
    if (const std::optional<std::uint64_t> index = read_nonnegative_integer(value)) return *index;
    throw_wipe_tower_error("wipe tower plate_index must be a nonnegative integer");
}

}  // namespace

// Names are checked before the count, so plate_index, x_mm and z_mm report the unknown z_mm, while
// plate_index and x_mm alone report the three required fields. Negative-zero flags stay false here
// and are filled in by the settings reader.
WipeTowerPosition parse_wipe_tower_position(const json& position) {
    if (!position.is_object()) throw_wipe_tower_error("wipe tower position must be an object");
    for (const auto& [name, value] : position.items()) {
        if (name != "plate_index" && name != "x_mm" && name != "y_mm") {
            throw_wipe_tower_error("unknown wipe tower position field: " + quote_excerpt(name));
        }
    }
    if (position.size() != 3) throw_wipe_tower_error("wipe tower position requires plate_index, x_mm and y_mm");
    WipeTowerPosition result;
    result.plate_index = plate_index_of(position.at("plate_index"));
    result.x_mm = wipe_tower_number(position.at("x_mm"), "x_mm");
    result.y_mm = wipe_tower_number(position.at("y_mm"), "y_mm");
    return result;
}

WipeTowerSettings parse_wipe_tower_settings(const json& settings, const NegativeZeroScan& scan) {
    if (!settings.is_object()) throw_wipe_tower_error("wipe tower settings must be an object");
    for (const auto& [name, value] : settings.items()) {
        if (name != "enabled" && name != "width_mm" && name != "rotation_deg" && name != "positions" &&
            name != "wall_type") {
            throw_wipe_tower_error("unknown wipe tower settings field: " + quote_excerpt(name));
        }
    }
    WipeTowerSettings result;
    // Only non-empty text is required here; whether it is rib or rectangle is not checked by this
    // reader.
    if (const json* wall_type = present(settings, "wall_type")) {
        result.wall_type = require_dialect_text(*wall_type, "wall_type");
    }
    if (const json* enabled = present(settings, "enabled")) {
        if (!enabled->is_boolean()) throw_wipe_tower_error("wipe tower enabled must be boolean");
        result.enabled = enabled->get<bool>();
    }
    if (const json* width = present(settings, "width_mm")) {
        const double width_mm = wipe_tower_number(*width, "width_mm");
        // Zero also fails, so a width_mm of 0 or -0 is refused while any positive finite number
        // passes.
        if (width_mm <= 0.0) throw_wipe_tower_error("wipe tower width_mm must be finite and positive");
        result.width_mm = width_mm;
    }
    if (const json* rotation = present(settings, "rotation_deg")) {
        result.rotation_deg = wipe_tower_number(*rotation, "rotation_deg");
        // The scan's flag is copied only when a rotation is present, so a set flag without
        // rotation_deg is ignored.
        result.rotation_deg_negative_zero = scan.rotation_deg_negative_zero;
    }
    // Looked up without present, so a null positions member fails as not an array.
    if (const auto positions = settings.find("positions"); positions != settings.end()) {
        if (!positions->is_array()) throw_wipe_tower_error("wipe tower positions must be an array");
        result.positions.reserve(positions->size());
        for (std::size_t i = 0; i < positions->size(); ++i) {
            WipeTowerPosition position = parse_wipe_tower_position(positions->at(i));
            // A scan shorter than the array leaves the remaining positions with both flags false.
            if (i < scan.position_flags.size()) {
                position.x_mm_negative_zero = scan.position_flags[i].first;
                position.y_mm_negative_zero = scan.position_flags[i].second;
            }
            result.positions.push_back(position);
        }
    }
    return result;
}

}  // namespace zorvik
