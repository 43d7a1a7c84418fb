#include "slots/slots.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/input_readers.hpp"
#include "common/number_text.hpp"
#include "common/value_text.hpp"
#include "slots/compact_matrix.hpp"

namespace zorvik {
namespace {

std::vector<double> read_flush_vector(const json& vector) {
    std::vector<double> volumes;
    volumes.reserve(vector.size());
    for (const json& element : vector) volumes.push_back(read_leading_number(json_value_text(element)));
    return volumes;
}

}  // namespace

void check_flush_counts(std::uint64_t slot_count, std::uint64_t nozzle_count) {
    check_slot_count(slot_count, "flush volumes", "filament slots");
    check_slot_count(nozzle_count, "project.nozzle_diameter", "nozzles");
}

namespace {

void check_finite_sum(double volume) {
    // A sum beyond the double range would be written as null, which no slicer reads.
    if (!std::isfinite(volume)) {
        throw_project_settings_error("project.flush_volumes_vector must hold finite load/unload volumes");
    }
}

// The vector's volumes when it holds exactly one load and one unload volume per slot.
std::optional<std::vector<double>> slot_volumes(const json& project, std::uint64_t slot_count,
                                                std::uint64_t nozzle_count) {
    const auto vector = project.find("flush_volumes_vector");
    if (slot_count == 0 || vector == project.end() || !vector->is_array() || vector->size() != 2 * slot_count) {
        return std::nullopt;
    }
    check_flush_counts(slot_count, nozzle_count);
    return read_flush_vector(*vector);
}

// The distinct cell values, the diagonal's "0" first, and the value of each pair of a slot's load
// volume class and another slot's unload volume class.
struct FlushPairs {
    std::vector<json> values;
    std::vector<std::uint32_t> loads;    // each slot's load volume class
    std::vector<std::uint32_t> unloads;  // each slot's unload volume class
    std::uint32_t unload_count = 0;
    std::vector<std::uint32_t> pair_values;  // at load class * unload_count + unload class

    std::uint32_t cell(std::uint64_t from, std::uint64_t to) const {
        return from == to ? 0 : pair_values[static_cast<std::size_t>(loads[from]) * unload_count + unloads[to]];
    }
};

// The class of each slot's volume among the distinct ones (keyed by their bits); the class count.
std::uint32_t volume_classes(const std::vector<double>& volumes, std::size_t first, std::vector<std::uint32_t>& classes) {
    std::unordered_map<std::uint64_t, std::uint32_t> seen;
    for (std::size_t slot = 0; slot < classes.size(); ++slot) {
        const auto bits = std::bit_cast<std::uint64_t>(volumes[2 * slot + first]);
        classes[slot] = seen.try_emplace(bits, static_cast<std::uint32_t>(seen.size())).first->second;
    }
    return static_cast<std::uint32_t>(seen.size());
}

FlushPairs flush_pairs(const std::vector<double>& volumes, std::uint64_t slot_count) {
    FlushPairs pairs;
    pairs.values.emplace_back("0");
    // A palette holds few distinct load and unload volumes: the sum of each distinct pair that
    // some cell off the diagonal holds is checked and placed among the distinct sums once (keyed
    // by its bits, so -0 stays apart), and every cell of the pair takes its place.
    pairs.loads.resize(slot_count);
    pairs.unloads.resize(slot_count);
    const std::uint32_t load_count = volume_classes(volumes, 0, pairs.loads);
    pairs.unload_count = volume_classes(volumes, 1, pairs.unloads);
    const std::size_t pair_count = static_cast<std::size_t>(load_count) * pairs.unload_count;
    // A pair is held off the diagonal when its rows and columns meet in more cells than on it.
    std::vector<std::uint64_t> rows(load_count);
    std::vector<std::uint64_t> columns(pairs.unload_count);
    std::vector<std::uint64_t> diagonal(pair_count);
    std::vector<std::uint64_t> first_load_slots(load_count);
    std::vector<std::uint64_t> first_unload_slots(pairs.unload_count);
    for (std::uint64_t slot = slot_count; slot-- > 0;) {
        ++rows[pairs.loads[slot]];
        ++columns[pairs.unloads[slot]];
        ++diagonal[static_cast<std::size_t>(pairs.loads[slot]) * pairs.unload_count + pairs.unloads[slot]];
        first_load_slots[pairs.loads[slot]] = slot;
        first_unload_slots[pairs.unloads[slot]] = slot;
    }
    pairs.pair_values.assign(pair_count, 0);
    std::unordered_map<std::uint64_t, std::uint32_t> written;
    for (std::uint32_t load = 0; load < load_count; ++load) {
        for (std::uint32_t unload = 0; unload < pairs.unload_count; ++unload) {
            const std::size_t pair = static_cast<std::size_t>(load) * pairs.unload_count + unload;
            if (rows[load] * columns[unload] == diagonal[pair]) continue;
            const double volume = volumes[2 * first_load_slots[load]] + volumes[2 * first_unload_slots[unload] + 1];
            check_finite_sum(volume);
            const auto [index, added] = written.try_emplace(std::bit_cast<std::uint64_t>(volume),
                                                            static_cast<std::uint32_t>(pairs.values.size()));
            if (added) pairs.values.emplace_back(json(volume).dump());
            pairs.pair_values[pair] = index->second;
        }
    }
    return pairs;
}

}  // namespace

bool flush_matrix_buildable(const json& project, std::uint64_t slot_count, std::uint64_t nozzle_count) {
    const auto volumes = slot_volumes(project, slot_count, nozzle_count);
    if (!volumes) return false;
    // The build's own reading of the cells, so that the check refuses exactly what it refuses.
    flush_pairs(*volumes, slot_count);
    return true;
}

void build_flush_matrix(json& project, std::uint64_t slot_count, std::uint64_t nozzle_count, MatrixForm form) {
    const auto read = slot_volumes(project, slot_count, nozzle_count);
    if (!read) return;
    FlushPairs pairs = flush_pairs(*read, slot_count);
    if (form == MatrixForm::compact) {
        FactoredCells compact;
        for (const json& value : pairs.values) compact.texts.push_back(dump_compact(value));
        compact.row_classes = std::move(pairs.loads);
        compact.column_classes = std::move(pairs.unloads);
        compact.column_class_count = pairs.unload_count;
        compact.pair_cells = std::move(pairs.pair_values);
        // Every further nozzle repeats the first block.
        compact.blocks = nozzle_count;
        project["flush_volumes_matrix"] = factored_matrix(compact);
        return;
    }
    json::array_t entries;
    entries.reserve(nozzle_count * slot_count * slot_count);
    for (std::uint64_t nozzle = 0; nozzle < nozzle_count; ++nozzle) {
        for (std::uint64_t from = 0; from < slot_count; ++from) {
            for (std::uint64_t to = 0; to < slot_count; ++to) entries.push_back(pairs.values[pairs.cell(from, to)]);
        }
    }
    project["flush_volumes_matrix"] = std::move(entries);
}

json default_flush_cell(const json& package_dialect) {
    const auto defaults = package_dialect.find("flush_volume_defaults");
    if (defaults == package_dialect.end() || !defaults->is_object()) return json();
    const auto volumes = defaults->find("load_unload_volumes");
    if (volumes == defaults->end() || !volumes->is_array() || volumes->size() < 2) return json();
    const std::vector<double> read = read_flush_vector(*volumes);
    const double volume = read[0] + read[1];
    check_finite_sum(volume);
    return json(volume).dump();
}

}  // namespace zorvik
