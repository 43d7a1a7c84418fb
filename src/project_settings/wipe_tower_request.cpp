/*
 * Every wipe-tower function here except the last throws a project-settings error naming itself,
 * whatever its arguments. is_signed_integer_zero alone inspects its input, telling whether a JSON
 * value is an integer held in the library's signed form with the value zero.
 */
#include "project_settings/wipe_tower_request.hpp"

#include "project_settings/input_readers.hpp"

namespace zorvik {

void apply_wipe_tower_request(json&, const json&, const json&) {
    throw_project_settings_error("apply_wipe_tower_request is not built yet");
}
json build_wipe_tower_dialect(const json&) {
    throw_project_settings_error("build_wipe_tower_dialect is not built yet");
}
void apply_wipe_tower_patch(json&, std::string_view, const json&) {
    throw_project_settings_error("apply_wipe_tower_patch is not built yet");
}
std::pair<std::size_t, std::size_t> existing_wipe_tower_plate_counts(const json&, const json&) {
    throw_project_settings_error("existing_wipe_tower_plate_counts is not built yet");
}
std::string prime_tower_patch(const json&) {
    throw_project_settings_error("prime_tower_patch is not built yet");
}
double require_finite_numeric_text(std::string_view, std::string_view) {
    throw_project_settings_error("require_finite_numeric_text is not built yet");
}
json wipe_tower_coordinate_value(std::string_view, std::string_view) {
    throw_project_settings_error("wipe_tower_coordinate_value is not built yet");
}
std::string wipe_tower_position_patch(std::uint64_t, std::string_view, std::string_view) {
    throw_project_settings_error("wipe_tower_position_patch is not built yet");
}
void check_wipe_tower_positions(json&) {
    throw_project_settings_error("check_wipe_tower_positions is not built yet");
}
// The library counts unsigned numbers as integers too, so the unsigned check is needed: a signed 0
// gives true, while an unsigned 0, a float 0.0 or a text "0" gives false.
bool is_signed_integer_zero(const json& value) {
    return value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() == 0;
}

}  // namespace zorvik
