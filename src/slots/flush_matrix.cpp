#include "slots/flush_matrix.hpp"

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
#include "slots/slot_limits.hpp"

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

// Calls `cell` with each off-diagonal cell's checked sum, row by row; the diagonal with nothing.
template <typename Cell, typename Diagonal>
void visit_flush_cells(const std::vector<double>& volumes, std::uint64_t slot_count, Cell cell, Diagonal diagonal) {
    for (std::uint64_t from = 0; from < slot_count; ++from) {
        for (std::uint64_t to = 0; to < slot_count; ++to) {
            if (from == to) {
                diagonal();
                continue;
            }
            const double volume = volumes[2 * from] + volumes[2 * to + 1];
            check_finite_sum(volume);
            cell(volume);
        }
    }
}

}  // namespace

bool flush_matrix_buildable(const json& project, std::uint64_t slot_count, std::uint64_t nozzle_count) {
    const auto volumes = slot_volumes(project, slot_count, nozzle_count);
    if (!volumes) return false;
    visit_flush_cells(*volumes, slot_count, [](double) {}, [] {});
    return true;
}

namespace {

// Each cell's index among the distinct cell values, the diagonal's "0" first.
struct FlushCells {
    std::vector<json> values;
    std::vector<std::uint32_t> cells;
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

FlushCells flush_cells(const std::vector<double>& volumes, std::uint64_t slot_count, std::uint64_t nozzle_count) {
    FlushCells matrix;
    matrix.values.emplace_back("0");
    const std::size_t block = slot_count * slot_count;
    matrix.cells.resize(nozzle_count * block);
    // A palette holds few distinct load and unload volumes: the sum of each distinct pair is checked
    // and placed among the distinct sums once (keyed by its bits, so -0 stays apart), and every
    // cell of the pair takes its place.
    std::vector<std::uint32_t> loads(slot_count);
    std::vector<std::uint32_t> unloads(slot_count);
    const std::uint32_t load_count = volume_classes(volumes, 0, loads);
    const std::uint32_t unload_count = volume_classes(volumes, 1, unloads);
    constexpr std::uint32_t unplaced = UINT32_MAX;
    std::vector<std::uint32_t> pair_values(static_cast<std::size_t>(load_count) * unload_count, unplaced);
    std::unordered_map<std::uint64_t, std::uint32_t> written;
    // The place of off-diagonal cell (from, to).
    const auto place = [&](std::uint64_t from, std::uint64_t to) {
        std::uint32_t& value = pair_values[static_cast<std::size_t>(loads[from]) * unload_count + unloads[to]];
        if (value == unplaced) {
            const double volume = volumes[2 * from] + volumes[2 * to + 1];
            check_finite_sum(volume);
            const auto [index, added] = written.try_emplace(std::bit_cast<std::uint64_t>(volume),
                                                            static_cast<std::uint32_t>(matrix.values.size()));
            if (added) matrix.values.emplace_back(json(volume).dump());
            value = index->second;
        }
        return value;
    };
    // Rows of one load volume differ only where their diagonals lie: the first such row is placed
    // cell by cell, each later one copies it and mends those two cells.
    constexpr std::uint64_t no_row = UINT64_MAX;
    std::vector<std::uint64_t> first_rows(load_count, no_row);
    for (std::uint64_t from = 0; from < slot_count; ++from) {
        std::uint32_t* cells = matrix.cells.data() + from * slot_count;
        std::uint64_t& first = first_rows[loads[from]];
        if (first == no_row) {
            first = from;
            for (std::uint64_t to = 0; to < slot_count; ++to) cells[to] = from == to ? 0 : place(from, to);
            continue;
        }
        std::copy_n(matrix.cells.data() + first * slot_count, slot_count, cells);
        cells[first] = place(from, first);
        cells[from] = 0;  // the diagonal's "0"
    }
    // Every further nozzle repeats the first block.
    for (std::uint64_t nozzle = 1; nozzle < nozzle_count; ++nozzle) {
        std::copy_n(matrix.cells.begin(), block, matrix.cells.begin() + static_cast<std::ptrdiff_t>(nozzle * block));
    }
    return matrix;
}

}  // namespace

void build_flush_matrix(json& project, std::uint64_t slot_count, std::uint64_t nozzle_count, MatrixForm form) {
    const auto read = slot_volumes(project, slot_count, nozzle_count);
    if (!read) return;
    FlushCells matrix = flush_cells(*read, slot_count, nozzle_count);
    if (form == MatrixForm::compact) {
        MatrixCells compact;
        for (const json& value : matrix.values) compact.texts.push_back(dump_compact(value));
        compact.cells = std::move(matrix.cells);
        project["flush_volumes_matrix"] = compact_matrix(compact);
        return;
    }
    json::array_t entries;
    entries.reserve(matrix.cells.size());
    for (const std::uint32_t cell : matrix.cells) entries.push_back(matrix.values[cell]);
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
