#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/json_parse.hpp"
#include "wipe_tower/decimal_text.hpp"

namespace zorvik {

// The project keys a target slicer uses for the wipe tower.
struct WipeTowerDialect {
    std::string enabled_key;
    std::string x_key;
    std::string y_key;
    std::string width_key;
    std::string rotation_key;
    std::string process_difference_key;
    bool record_process_differences = true;
    std::string wall_type_key;                             // empty without a wall_type mapping
    std::map<std::string, std::string> wall_type_values;  // "rib"/"rectangle" -> project text
};

struct WipeTowerPosition {
    std::uint64_t plate_index = 0;
    double x_mm = 0.0;
    double y_mm = 0.0;
    bool x_mm_negative_zero = false;
    bool y_mm_negative_zero = false;
};

struct WipeTowerSettings {
    std::optional<bool> enabled;
    std::optional<double> width_mm;
    std::optional<double> rotation_deg;
    bool rotation_deg_negative_zero = false;
    std::vector<WipeTowerPosition> positions;
    std::optional<std::string> wall_type;
};

// Every reader fails with WipeTowerError; checks run in a fixed order, which is the order
// in which faults are reported.
WipeTowerDialect parse_wipe_tower_dialect(const json& dialect);
WipeTowerSettings parse_wipe_tower_settings(const json& settings, const NegativeZeroScan& scan);
WipeTowerPosition parse_wipe_tower_position(const json& position);

// A non-empty JSON string as text; shared by the dialect and the settings' wall_type.
std::string require_dialect_text(const json& value, const std::string& name);

}  // namespace zorvik
