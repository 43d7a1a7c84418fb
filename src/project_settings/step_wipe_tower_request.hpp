#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "common/json_parse.hpp"
#include "common/wipe_tower_defaults.hpp"

namespace zorvik {

// Fills the target's wipe-tower defaults, then patches the request's prime tower switch, width,
// rotation and per-plate positions into the project through patch_wipe_tower.
void apply_wipe_tower_request(json& project, const json& request, const json& target);

// The wipe-tower dialect handed to patch_wipe_tower: the six keys and an optional wall_type.
json build_wipe_tower_dialect(const json& target);

// Runs one settings document through patch_wipe_tower; the project is replaced only on success.
void apply_wipe_tower_patch(json& project, std::string_view settings_json, const json& dialect);

// (x count, y count) of the project's coordinate arrays named by the dialect; (0, 0) without them.
std::pair<std::size_t, std::size_t> existing_wipe_tower_plate_counts(const json& project, const json& dialect);

// The settings text of the request's enable_prime_tower, prime_tower_width and rotation.
std::string prime_tower_patch(const json& request);

double require_finite_numeric_text(std::string_view text, std::string_view name);

// A real; a zero text that begins with "-" gives the real negative zero.
json wipe_tower_coordinate_value(std::string_view text, std::string_view name);

std::string wipe_tower_position_patch(std::uint64_t plate, std::string_view x_text, std::string_view y_text);

// Refuses a plate_index written as "-0" and turns x_mm/y_mm written as "-0" into real negative zeros.
void check_wipe_tower_positions(json& positions);

// True only for a signed integer zero, which the parser gives for the literal "-0" alone.
bool is_signed_integer_zero(const json& value);

}  // namespace zorvik
