#include "source_materials/flush_volumes.hpp"

#include <bit>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/input_readers.hpp"
#include "common/value_text.hpp"
#include "slots/slot_limits.hpp"
#include "source_import/value_readers.hpp"
#include "source_materials/number_text.hpp"
#include "slots/slot_arrays.hpp"

namespace zorvik {
namespace {

// The matrix is slots x slots per nozzle, so both counts are capped before anything is built.
void check_flush_counts(std::uint64_t slot_count, std::uint64_t nozzle_count) {
    check_slot_count(slot_count, "flush volumes", "filament slots");
    check_slot_count(nozzle_count, "project.nozzle_diameter", "nozzles");
}

bool is_text_or_text_array(const json& value) {
    if (value.is_string()) return true;
    if (!value.is_array()) return false;
    for (const json& element : value) {
        if (!element.is_string()) return false;
    }
    return true;
}

// Saved projects hold every value as text; a number from the defaults written into one would
// be the only number there, which slicers read as a broken setting.
bool holds_only_text(const json& project) {
    for (const auto& [key, value] : project.items()) {
        if (!is_text_or_text_array(value)) return false;
    }
    return true;
}

const json& defaults_member(const json& defaults, const char* key, bool (json::*is_kind)() const noexcept,
                            const char* kind) {
    const json& member = defaults.at(key);
    if (!(member.*is_kind)()) {
        throw_project_settings_error(std::string("package_dialect.flush_volume_defaults.") + key + " must be " + kind);
    }
    return member;
}

std::vector<double> read_flush_vector(const json& vector) {
    std::vector<double> volumes;
    volumes.reserve(vector.size());
    for (const json& element : vector) volumes.push_back(read_leading_number(json_value_text(element)));
    return volumes;
}

}  // namespace

void apply_flush_volume_defaults(json& project, const json& package_dialect, std::uint64_t slot_count) {
    if (!package_dialect.contains("flush_volume_defaults") || slot_count == 0) return;
    const json& defaults = package_dialect.at("flush_volume_defaults");
    const bool per_nozzle = defaults.value("matrix_per_nozzle", false);
    const std::uint64_t nozzle_count = per_nozzle ? project.at("nozzle_diameter").size() : 1;
    check_flush_counts(slot_count, nozzle_count);
    std::optional<bool> only_text;  // looked at once, and only when the defaults hold a number
    const auto project_form = [&](const json& value) {
        if (!value.is_number()) return value;
        if (!only_text) only_text = holds_only_text(project);
        return *only_text ? json(value.dump()) : value;
    };

    if (!project.contains("flush_volumes_vector")) {
        const json& volumes = defaults_member(defaults, "load_unload_volumes", &json::is_array, "an array");
        check_slot_count(volumes.size(), "package_dialect.flush_volume_defaults.load_unload_volumes", "volumes");
        json vector = json::array();
        vector.get_ref<json::array_t&>().reserve(volumes.size() * slot_count);
        for (std::uint64_t slot = 0; slot < slot_count; ++slot) {
            for (const json& volume : volumes) vector.push_back(project_form(volume));
        }
        project["flush_volumes_vector"] = std::move(vector);
    }

    const json& multipliers = defaults_member(defaults, "nozzle_multipliers", &json::is_object, "an object");
    for (const auto& [key, value] : multipliers.items()) {
        const json per_nozzle_value = project_form(value);
        const auto existing = project.find(key);
        if (existing == project.end()) {
            project[key] = repeat_value(per_nozzle_value, nozzle_count);
            continue;
        }
        // Older saves hold a one-nozzle machine's multiplier as a plain text: that text is the first nozzle's value.
        if (existing->is_string()) *existing = json::array({std::move(*existing)});
        if (!existing->is_array()) throw_project_settings_error("project." + key + " must be an array");
        while (existing->size() < nozzle_count) existing->push_back(per_nozzle_value);
    }

    if (project.contains("flush_volumes_matrix")) return;
    build_flush_matrix(project, slot_count, nozzle_count);
    if (!project.contains("flush_volumes_matrix")) {
        throw_project_settings_error("project.flush_volumes_vector must contain load/unload volumes for each material");
    }
}

void build_flush_matrix(json& project, std::uint64_t slot_count, std::uint64_t nozzle_count) {
    const auto vector = project.find("flush_volumes_vector");
    if (slot_count == 0 || vector == project.end() || !vector->is_array() || vector->size() != 2 * slot_count) return;
    check_flush_counts(slot_count, nozzle_count);
    const std::vector<double> volumes = read_flush_vector(*vector);

    json::array_t block;
    block.reserve(slot_count * slot_count);
    // A palette holds few distinct sums: each is written once (keyed by its bits, so -0 stays apart).
    std::unordered_map<std::uint64_t, std::string> written;
    for (std::uint64_t from = 0; from < slot_count; ++from) {
        for (std::uint64_t to = 0; to < slot_count; ++to) {
            if (from == to) {
                block.emplace_back("0");
                continue;
            }
            const double volume = volumes[2 * from] + volumes[2 * to + 1];
            // A sum beyond the double range would be written as null, which no slicer reads.
            if (!std::isfinite(volume)) {
                throw_project_settings_error("project.flush_volumes_vector must hold finite load/unload volumes");
            }
            auto [text, added] = written.try_emplace(std::bit_cast<std::uint64_t>(volume));
            if (added) text->second = json(volume).dump();
            block.emplace_back(text->second);
        }
    }
    json::array_t entries;
    entries.reserve(nozzle_count * block.size());
    for (std::uint64_t nozzle = 0; nozzle + 1 < nozzle_count; ++nozzle) {
        entries.insert(entries.end(), block.begin(), block.end());
    }
    if (nozzle_count > 0) {
        entries.insert(entries.end(), std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    }
    project["flush_volumes_matrix"] = std::move(entries);
}

void apply_project_flush_volumes(json& project, const json& request, const json& target) {
    apply_flush_volume_defaults(project, target.at("package_dialect"), project_slot_count(project));
    const bool palette = request.is_object() && request.contains("source_materials") &&
                         !request.contains("merge_sources") &&
                         !request.value("preserve_source_material_settings", false);
    if (!palette) return;
    const auto contract = target.find("target_contract");
    const std::string slicer_id =
        contract == target.end() ? std::string() : contract->value("slicer_id", std::string());
    if (slicer_id == "FlashStudio") build_flush_matrix(project, project_slot_count(project), 1);
}

json default_flush_cell(const json& package_dialect) {
    const auto defaults = package_dialect.find("flush_volume_defaults");
    if (defaults == package_dialect.end() || !defaults->is_object()) return json();
    const auto volumes = defaults->find("load_unload_volumes");
    if (volumes == defaults->end() || !volumes->is_array() || volumes->size() < 2) return json();
    const std::vector<double> read = read_flush_vector(*volumes);
    const double volume = read[0] + read[1];
    if (!std::isfinite(volume)) {
        throw_project_settings_error("project.flush_volumes_vector must hold finite load/unload volumes");
    }
    return json(volume).dump();
}

}  // namespace zorvik
