#include "prusa3/prime_volume.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "common/number_text.hpp"
#include "common/value_text.hpp"
#include "prusa3/native_number.hpp"
#include "prusa3/native_project.hpp"

namespace zorvik {
namespace {

// Null has no elements, an object's elements are its member values, a scalar is its own one.
double largest_element(const json& values, double floor) {
    double largest = floor;
    for (const json& value : values) largest = std::max(largest, read_finite_number(value));
    return largest;
}

double purge_volume(const json& printer, const json& filament, const json& project, bool multi_material) {
    double volume = 0;
    if (multi_material) {
        if (project.at("wiping_volumes_use_custom_matrix").get<bool>()) {
            volume = largest_element(project.at("wiping_volumes_matrix"), 0);
        } else {
            for (const json& multiplier : filament.at("filament_purge_multiplier")) {
                const double purging = read_finite_number(printer.at("multimaterial_purging"));
                volume = std::max(volume, purging * read_finite_number(multiplier) / 100);
            }
        }
    }
    return largest_element(filament.at("filament_minimal_purge_on_wipe_tower"), volume);
}

// The next number of a text as a classic-locale input stream reads a double at `at`: white space
// skipped, then the longest run a number may start with (a sign, digits with one point, after a
// digit an exponent mark with its sign and digits), which must be a whole finite number. Nothing
// where the stream would fail.
std::optional<double> next_stream_number(std::string_view text, std::size_t& at) {
    while (at < text.size() && is_c_space(text[at])) ++at;
    const std::size_t start = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    bool digits = false;
    bool point = false;
    bool exponent = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (is_ascii_digit(c)) {
            digits = true;
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
            if (at + 1 < text.size() && (text[at + 1] == '+' || text[at + 1] == '-')) ++at;
        } else {
            break;
        }
    }
    double value = 0;
    if (!parse_finite_decimal(text.substr(start, at - start), value)) return std::nullopt;
    return value;
}

// "<unused> <step factor> <flow> <flow> ...": the flows run up to the first text that is not a
// number, such as the "|" before the time-based part.
double ramming_volume(std::string_view parameters) {
    std::size_t at = 0;
    const std::optional<double> unused = next_stream_number(parameters, at);
    const std::optional<double> step_factor = unused ? next_stream_number(parameters, at) : std::nullopt;
    if (!step_factor) throw_prusa3_error("invalid native ramming parameters");
    double flow_sum = 0;
    for (std::optional<double> flow = next_stream_number(parameters, at); flow; flow = next_stream_number(parameters, at)) {
        if (*flow < 0) throw_prusa3_error("invalid native ramming flow");
        flow_sum += *flow * 0.25;
    }
    return *step_factor * flow_sum / 100;
}

double ramming_part(const json& filament, bool multi_material) {
    double volume = 0;
    if (multi_material) {
        for (const json& parameters : filament.at("filament_ramming_parameters")) {
            if (!parameters.is_string()) static_cast<void>(parameters.get<std::string>());  // the library's refusal
            volume = std::max(volume, ramming_volume(parameters.get_ref<const std::string&>()));
        }
        return volume;
    }
    const json& ramming = filament.at("filament_multitool_ramming");
    if (ramming.is_null()) return volume;
    for (std::size_t i = 0; i < ramming.size(); ++i) {
        if (ramming.at(i).get<bool>()) {
            volume = std::max(volume, read_finite_number(filament.at("filament_multitool_ramming_volume").at(i)));
        }
    }
    return volume;
}

}  // namespace

double compute_prusa3_prime_volume(const json& configuration) {
    const json& printer = configuration.at("printer_settings");
    const json& filament = configuration.at("filament_settings");
    const json& project = configuration.at("project_settings");
    const bool multi_material = printer.at("single_extruder_multi_material").get<bool>();
    const double volume = purge_volume(printer, filament, project, multi_material) + ramming_part(filament, multi_material);
    // Finite inputs can still overflow, and the JSON writer would turn the result into null.
    if (!std::isfinite(volume)) throw_prusa3_error("computed prime volume is not a finite number");
    return volume;
}

}  // namespace zorvik
