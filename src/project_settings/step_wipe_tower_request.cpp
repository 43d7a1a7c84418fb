/*
 * Applies a request's prime-tower and wipe-tower settings to a project through
 * patch_wipe_tower_document. apply_wipe_tower_request fills native defaults, builds the wipe-tower
 * dialect from the target's package dialect, and ensures the snapshot difference list exists
 * unless hardware_mode is preserve_source. It then patches in a fixed order: prime-tower settings,
 * then per-plate x/y coordinates or an explicit positions array. Each patch is a compact JSON
 * settings document, and any WipeTowerError is rethrown as a project settings error.
 */
#include "project_settings/step_wipe_tower_request.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/input_readers.hpp"
#include "common/number_text.hpp"
#include "common/project_settings_error.hpp"
#include "project_settings/snapshot_differences.hpp"
#include "source_materials/source_materials.hpp"
#include "wipe_tower/wipe_tower.hpp"

namespace zorvik {
namespace {

// build_wipe_tower_dialect requires each of these six keys as text in the wipe_tower object.
constexpr const char* dialect_keys[] = {"enabled_key", "x_key",        "y_key",
                                        "width_key",   "rotation_key", "process_difference_key"};

bool is_real_negative_zero(const json& value) {
    // True for a real such as -0.0, which compares equal to 0.0 but carries the sign bit.
    return value.is_number_float() && value.get<double>() == 0.0 && std::signbit(value.get<double>());
}

// The project's coordinate text of one plate; a non-text element is the library's type error.
const std::string& current_coordinate(const json& project, const std::string& key, std::size_t plate) {
    return project.at(key).at(plate).get_ref<const std::string&>();
}

// The request field name is used only in the error message; the parsed number is returned.
double require_finite_numeric_text(std::string_view text, std::string_view name) {
    double number = 0.0;
    if (!parse_finite_decimal(text, number)) {
        throw_project_settings_error("request." + std::string(name) + " must be a finite numeric string");
    }
    return number;
}

// A real; a zero text that begins with "-" gives the real negative zero.
json wipe_tower_coordinate_value(std::string_view text, std::string_view name) {
    // For example, "-0.00" becomes -0.0 while "0" becomes 0.0, so the sign of a written zero
    // survives into the patch.
    const double number = require_finite_numeric_text(text, name);
    if (number == 0.0 && text.starts_with('-')) return -0.0;
    return number;
}

// Produces {"positions":[{"plate_index":p,"x_mm":x,"y_mm":y}]} for one plate.
std::string wipe_tower_position_patch(std::uint64_t plate, std::string_view x_text, std::string_view y_text) {
    json position = json::object();
    position["plate_index"] = plate;
    position["x_mm"] = wipe_tower_coordinate_value(x_text, "wipe_tower_x");
    position["y_mm"] = wipe_tower_coordinate_value(y_text, "wipe_tower_y");
    return dump_compact(json{{"positions", json::array({std::move(position)})}});
}

// Runs one settings document through patch_wipe_tower; the project is replaced only on success.
void apply_wipe_tower_patch(json& project, std::string_view settings_json, const json& dialect) {
    try {
        project = patch_wipe_tower_document(std::move(project), settings_json, dump_compact(dialect));
    } catch (const WipeTowerError& error) {
        // The WipeTowerError text is kept after a "wipe tower request: " prefix.
        throw_project_settings_error(std::string("wipe tower request: ") + error.what());
    }
}

void patch_plate_coordinates(json& project, const json& request, const json& dialect, std::size_t existing) {
    if (!request.contains("wipe_tower_x") || !request.contains("wipe_tower_y")) {
        throw_project_settings_error("request wipe_tower_x and wipe_tower_y must be provided together");
    }
    const std::vector<std::string> xs = read_string_array(request.at("wipe_tower_x"), "request.wipe_tower_x", true);
    const std::vector<std::string> ys = read_string_array(request.at("wipe_tower_y"), "request.wipe_tower_y", true);
    if (xs.size() != ys.size()) throw_project_settings_error("request wipe tower x/y coordinate counts differ");
    // With existing plates the counts must match exactly. With none, at most one coordinate pair
    // is accepted; for example, two pairs against zero plates are refused.
    if ((existing != 0 && xs.size() != existing) || (existing == 0 && xs.size() > 1)) {
        throw_project_settings_error("request wipe tower coordinate count must match existing plates");
    }
    const std::string x_key = require_text(dialect, "x_key", "wipe tower dialect");
    const std::string y_key = require_text(dialect, "y_key", "wipe tower dialect");
    for (std::size_t plate = 0; plate < xs.size(); ++plate) {
        // Both texts are validated before the equality check, so an unparsable text is refused
        // even when it equals the project's value.
        require_finite_numeric_text(xs[plate], "wipe_tower_x");
        require_finite_numeric_text(ys[plate], "wipe_tower_y");
        // Texts equal to the project's leave the plate alone, so its difference list stays as it was.
        if (existing != 0 && xs[plate] == current_coordinate(project, x_key, plate) &&
            ys[plate] == current_coordinate(project, y_key, plate)) {
            continue;
        }
        // Each changed plate gets its own single-position patch document.
        apply_wipe_tower_patch(project, wipe_tower_position_patch(plate, xs[plate], ys[plate]), dialect);
    }
}

// True only for a signed integer zero, which the parser gives for the literal "-0" alone.
bool is_signed_integer_zero(const json& value) {
    return value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() == 0;
}

// The wipe-tower dialect handed to patch_wipe_tower: the six keys and an optional wall_type.
json build_wipe_tower_dialect(const json& target) {
    // Each of the six keys is copied as text. wall_type is passed through as whatever JSON value
    // the target holds, and only when present.
    const json& package_dialect = require_member(target, "package_dialect", "target data");
    const json& wipe_tower = require_member(package_dialect, "wipe_tower", "package dialect");
    json dialect = json::object();
    for (const char* key : dialect_keys) dialect[key] = require_text(wipe_tower, key, "wipe tower dialect");
    if (const auto wall_type = wipe_tower.find("wall_type"); wall_type != wipe_tower.end()) {
        dialect["wall_type"] = *wall_type;
    }
    return dialect;
}

// (x count, y count) of the project's coordinate arrays named by the dialect; (0, 0) without them.
std::pair<std::size_t, std::size_t> existing_wipe_tower_plate_counts(const json& project, const json& dialect) {
    const std::string x_key = require_text(dialect, "x_key", "wipe tower dialect");
    const std::string y_key = require_text(dialect, "y_key", "wipe tower dialect");
    const auto xs = project.find(x_key);
    const auto ys = project.find(y_key);
    const bool has_x = xs != project.end();
    const bool has_y = ys != project.end();
    // One coordinate array without the other is refused rather than counted as zero plates.
    if (has_x != has_y) throw_project_settings_error("wipe tower x/y coordinate arrays must be provided together");
    if (!has_x) return {0, 0};
    if (!xs->is_array() || !ys->is_array()) {
        throw_project_settings_error("wipe tower x/y coordinate fields must be arrays");
    }
    // The two counts are always equal on return, so callers can read either member.
    if (xs->size() != ys->size()) throw_project_settings_error("wipe tower x/y coordinate plate counts differ");
    return {xs->size(), ys->size()};
}

// The settings text of the request's enable_prime_tower, prime_tower_width and rotation.
std::string prime_tower_patch(const json& request) {
    // Only the fields present in the request go into the patch; with none of them the result is an
    // empty object.
    json patch = json::object();
    if (const auto enabled = request.find("enable_prime_tower"); enabled != request.end()) {
        if (!enabled->is_string()) throw_project_settings_error("request.enable_prime_tower must be text");
        const auto& text = enabled->get_ref<const std::string&>();
        if (text != "0" && text != "1") {
            throw_project_settings_error("request.enable_prime_tower must be exactly 0 or 1");
        }
        // The text "1" gives true and "0" gives false; any other text was refused above.
        patch["enabled"] = text == "1";
    }
    if (const auto width = request.find("prime_tower_width"); width != request.end()) {
        if (!width->is_string()) throw_project_settings_error("request.prime_tower_width must be text");
        const auto& text = width->get_ref<const std::string&>();
        // The test is written as !(value > 0), so "0" and "-5" are both refused.
        if (!(require_finite_numeric_text(text, "prime_tower_width") > 0.0)) {
            throw_project_settings_error("request.prime_tower_width must be finite and positive");
        }
        patch["width_mm"] = wipe_tower_coordinate_value(text, "prime_tower_width");
    }
    // The rotation may be any finite number, including a negative one, and a written "-0" keeps
    // its sign.
    if (const auto rotation = request.find("wipe_tower_rotation_angle"); rotation != request.end()) {
        if (!rotation->is_string()) throw_project_settings_error("request.wipe_tower_rotation_angle must be text");
        patch["rotation_deg"] =
            wipe_tower_coordinate_value(rotation->get_ref<const std::string&>(), "wipe_tower_rotation_angle");
    }
    return dump_compact(patch);
}

// Refuses a plate_index written as "-0" and turns x_mm/y_mm written as "-0" into real negative zeros.
void check_wipe_tower_positions(json& positions) {
    if (!positions.is_array()) throw_project_settings_error("request.wipe_tower_positions must be an array");
    for (json& position : positions) {
        // Non-object entries are left for patch_wipe_tower_document to judge.
        if (!position.is_object()) continue;
        if (const auto plate = position.find("plate_index");
            plate != position.end() && (is_signed_integer_zero(*plate) || is_real_negative_zero(*plate))) {
            throw_project_settings_error(
                "wipe tower request: wipe tower plate_index must be a nonnegative integer");
        }
        for (const char* axis : {"x_mm", "y_mm"}) {
            // An integer zero parsed from "-0" is replaced by a real negative zero, so the sign
            // reaches the patch.
            if (const auto value = position.find(axis); value != position.end() && is_signed_integer_zero(*value)) {
                *value = -0.0;
            }
        }
    }
}

}  // namespace

// The order matters. Defaults are filled before the dialect is read. The difference list is
// ensured before any patch changes the project. Plate counts are read after the prime-tower patch
// has been applied. Mixing x/y coordinates with wipe_tower_positions is refused before anything is
// written.
void apply_wipe_tower_request(json& project, const json& request, const json& target) {
    fill_wipe_tower_native_defaults(project, target);
    const json dialect = build_wipe_tower_dialect(target);
    const bool prime = request.contains("enable_prime_tower") || request.contains("prime_tower_width") ||
                       request.contains("wipe_tower_rotation_angle");
    const bool xy = request.contains("wipe_tower_x") || request.contains("wipe_tower_y");
    const bool positions = request.contains("wipe_tower_positions");
    if (xy && positions) {
        throw_project_settings_error("request cannot combine wipe_tower_positions with wipe_tower_x/y");
    }
    // hardware_mode defaults to target_binding. The merged flag depends only on whether
    // merge_sources is present, not on its value.
    if ((prime || xy || positions) && request.value("hardware_mode", std::string("target_binding")) != "preserve_source") {
        ensure_snapshot_difference_list(project, target, check_project_filament_slots(project),
                                        request.contains("merge_sources"));
    }
    if (prime) apply_wipe_tower_patch(project, prime_tower_patch(request), dialect);
    const std::size_t existing = existing_wipe_tower_plate_counts(project, dialect).first;
    if (xy) patch_plate_coordinates(project, request, dialect, existing);
    if (positions) {
        // The positions are copied because the request is const and their negative zeros are
        // rewritten before patching.
        json copy = request.at("wipe_tower_positions");
        check_wipe_tower_positions(copy);
        apply_wipe_tower_patch(project, dump_compact(json{{"positions", std::move(copy)}}), dialect);
    }
}

}  // namespace zorvik
