/*
 * Applies wipe tower settings to a normalised PrusaSlicer 3 project. The settings object may hold
 * only enabled, width_mm, positions and rotation_deg, and every key is checked before any setting
 * is written. enabled and width_mm go into the first container's print_settings. Positions place a
 * tower on each named bed with one shared rotation, and a rotation without positions turns only
 * the towers the beds already hold.
 */
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>

#include "common/message_excerpt.hpp"
#include "common/value_readers.hpp"
#include "prusa3/native_number.hpp"
#include "prusa3/native_project.hpp"
#include "prusa3/prusa3.hpp"

namespace zorvik {
namespace {

bool is_wipe_tower_field(const std::string& key) {
    return key == "enabled" || key == "width_mm" || key == "positions" || key == "rotation_deg";
}

double read_rotation(const json& settings) {
    const auto rotation = settings.find("rotation_deg");
    // Without rotation_deg, a placed tower gets angle 0.
    return rotation == settings.end() ? 0.0 : read_finite_number(*rotation);
}

// The beds are looked up only for a position: positions [] change nothing and need none.
void place_towers(json& container, const json& positions, const json& settings) {
    if (!positions.is_array()) throw_prusa3_error("wipe tower positions must be an array");
    std::unordered_set<std::uint64_t> placed;
    for (const json& position : positions) {
        const json& index = position.at("plate_index");
        // Serves only as a check; get<std::uint64_t> then reads the index it has accepted.
        if (!read_nonnegative_integer(index)) {
            throw_prusa3_error("wipe tower plate index must be a nonnegative integer");
        }
        const auto plate = index.get<std::uint64_t>();
        json& beds = container.at("beds");
        // insert().second is false for a plate already placed, so listing plate 0 twice is refused
        // like an index past the last bed.
        if (plate >= beds.size() || !placed.insert(plate).second) {
            throw_prusa3_error("wipe tower plate index is absent or duplicated");
        }
        const double x = read_finite_number(position.at("x_mm"));
        const double y = read_finite_number(position.at("y_mm"));
        // Read from the shared settings for each position, so every placed tower gets the same
        // angle.
        const double rotation = read_rotation(settings);
        // Replaces whatever tower the bed had with one holding only this rotation and position.
        beds.at(static_cast<std::size_t>(plate))["wipe_tower"] = {{"rotation_angle", rotation}, {"x", x}, {"y", y}};
    }
}

// Without positions a rotation turns every tower the beds already have; beds without one keep none.
void rotate_towers(json& beds, const json& rotation_deg) {
    for (json& bed : beds) {
        // Each bed must carry a wipe_tower member, else at() throws; only object values are
        // turned.
        json& tower = bed.at("wipe_tower");
        if (tower.is_object()) tower["rotation_angle"] = read_finite_number(rotation_deg);
    }
}

}  // namespace

json apply_prusa3_wipe_tower(json project, const json& settings) {
    project = normalize_prusa3_project(std::move(project));
    if (!settings.is_object()) throw_prusa3_error("wipe tower settings require an object");
    // All keys are checked before the writes below, so an unknown field leaves print_settings
    // untouched.
    for (const auto& member : settings.items()) {
        if (!is_wipe_tower_field(member.key())) throw_prusa3_error("unknown wipe tower field '" + quote_excerpt(member.key()) + "'");
    }
    json& container = first_config_container(project);
    json& print_settings = container.at("configuration").at("print_settings");
    if (const auto enabled = settings.find("enabled"); enabled != settings.end()) {
        if (!enabled->is_boolean()) throw_prusa3_error("wipe tower enabled must be a boolean");
        print_settings["wipe_tower"] = *enabled;
    }
    if (const auto width = settings.find("width_mm"); width != settings.end()) {
        const double width_mm = read_finite_number(*width);
        // Zero is refused as well as negative widths.
        if (width_mm <= 0) throw_prusa3_error("wipe tower width must be positive");
        print_settings["wipe_tower_width"] = width_mm;
    }
    // positions takes precedence. With it, rotation_deg only sets the angle of the towers placed,
    // and towers on other beds keep theirs.
    if (const auto positions = settings.find("positions"); positions != settings.end()) {
        place_towers(container, *positions, settings);
    } else if (const auto rotation = settings.find("rotation_deg"); rotation != settings.end()) {
        rotate_towers(container.at("beds"), *rotation);
    }
    return project;
}

}  // namespace zorvik
