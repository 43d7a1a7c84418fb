#include "slots/compact_matrix.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

namespace zorvik {
namespace {

// Marks the binary values this room makes; the bytes are [cell count][cells][text count][texts],
// each count and index a 32-bit word, each text its length then its bytes.
constexpr std::uint64_t compact_matrix_subtype = 0x7a6d;

std::uint32_t word_at(const json::binary_t& bytes, std::size_t at) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

std::size_t texts_start(const json::binary_t& bytes) { return sizeof(std::uint32_t) * (1 + word_at(bytes, 0)); }

}  // namespace

json compact_matrix(const MatrixCells& cells) {
    std::size_t size = sizeof(std::uint32_t) * (2 + cells.cells.size());
    for (const std::string& text : cells.texts) size += sizeof(std::uint32_t) + text.size();
    // Appended piece by piece into the room reserved, so no byte is written twice.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    const auto append = [&](const void* data, std::size_t length) {
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + length);
    };
    const auto word = [&](std::size_t value) {
        const auto narrow = static_cast<std::uint32_t>(value);
        append(&narrow, sizeof narrow);
    };
    word(cells.cells.size());
    append(cells.cells.data(), cells.cells.size() * sizeof(std::uint32_t));
    word(cells.texts.size());
    for (const std::string& text : cells.texts) {
        word(text.size());
        append(text.data(), text.size());
    }
    return json::binary(std::move(bytes), compact_matrix_subtype);
}

bool is_compact_matrix(const json& value) {
    return value.is_binary() && value.get_binary().has_subtype() &&
           value.get_binary().subtype() == compact_matrix_subtype;
}

std::size_t compact_matrix_size(const json& matrix) { return word_at(matrix.get_binary(), 0); }

std::uint32_t compact_matrix_cell(const json& matrix, std::size_t cell) {
    return word_at(matrix.get_binary(), sizeof(std::uint32_t) * (1 + cell));
}

std::vector<std::string_view> compact_matrix_texts(const json& matrix) {
    const json::binary_t& bytes = matrix.get_binary();
    std::size_t at = texts_start(bytes);
    const std::uint32_t count = word_at(bytes, at);
    at += sizeof(std::uint32_t);
    std::vector<std::string_view> texts;
    texts.reserve(count);
    for (std::uint32_t text = 0; text < count; ++text) {
        const std::uint32_t length = word_at(bytes, at);
        at += sizeof(std::uint32_t);
        texts.emplace_back(reinterpret_cast<const char*>(bytes.data() + at), length);
        at += length;
    }
    return texts;
}

std::vector<json> compact_matrix_values(const json& matrix) {
    std::vector<json> values;
    for (const std::string_view text : compact_matrix_texts(matrix)) values.push_back(parse_json(text));
    return values;
}

json expand_compact_matrix(const json& matrix) {
    const std::vector<json> values = compact_matrix_values(matrix);
    const std::size_t size = compact_matrix_size(matrix);
    json::array_t cells;
    cells.reserve(size);
    for (std::size_t cell = 0; cell < size; ++cell) cells.push_back(values[compact_matrix_cell(matrix, cell)]);
    return cells;
}

namespace {

// The compact form of cells that are all texts, or nothing.
std::optional<json> compact_cells(const std::vector<const json*>& cells) {
    MatrixCells matrix;
    matrix.cells.reserve(cells.size());
    std::unordered_map<std::string_view, std::uint32_t> indexes;
    for (const json* cell : cells) {
        if (cell == nullptr || !cell->is_string()) return std::nullopt;
        const auto [index, added] =
            indexes.try_emplace(cell->get_ref<const std::string&>(), static_cast<std::uint32_t>(matrix.texts.size()));
        if (added) {
            try {
                matrix.texts.push_back(dump_compact(*cell));
            } catch (const json::type_error&) {
                // A text the library cannot write stays in the array, to be refused where it is written.
                return std::nullopt;
            }
        }
        matrix.cells.push_back(index->second);
    }
    return compact_matrix(matrix);
}

}  // namespace

json matrix_of_cells(const std::vector<const json*>& cells, MatrixForm form) {
    if (form == MatrixForm::compact && !cells.empty()) {
        if (std::optional<json> compact = compact_cells(cells)) return std::move(*compact);
    }
    json::array_t matrix;
    matrix.reserve(cells.size());
    for (const json* cell : cells) matrix.push_back(cell != nullptr ? *cell : json());
    return matrix;
}

void expand_compact_matrices(json& project) {
    if (!project.is_object()) return;
    for (auto& member : project.items()) {
        if (is_compact_matrix(member.value())) member.value() = expand_compact_matrix(member.value());
    }
}

std::size_t compact_matrices_room(const json& project) {
    std::size_t room = 0;
    if (!project.is_object()) return room;
    for (const auto& [key, member] : project.get_ref<const json::object_t&>()) {
        if (!is_compact_matrix(member)) continue;
        std::size_t widest = 0;
        for (const std::string_view text : compact_matrix_texts(member)) widest = std::max(widest, text.size());
        // Each cell escaped at most to twice its length, behind its comma, between the brackets.
        room += compact_matrix_size(member) * (2 * widest + 1) + 2;
    }
    return room;
}

namespace {

// Cells as short as the usual ones are copied as one fixed block each.
constexpr std::size_t short_cell = 16;
// Cells written per room made, so that the room made ahead of the writing stays small.
constexpr std::size_t cells_per_room = 256;

// Each distinct cell put in the writer's form once, behind its comma, in a table of equal slots;
// each cell then costs one copy of its slot.
struct CellTable {
    std::vector<char> slots;
    std::vector<std::size_t> lengths;
    std::size_t width = short_cell;
};

CellTable cell_table(const json& matrix, const CompactTextWriter& writer) {
    CellTable table;
    std::vector<std::string> forms;
    for (const std::string_view text : compact_matrix_texts(matrix)) {
        forms.push_back(',' + writer.form(text));
        table.lengths.push_back(forms.back().size());
        table.width = std::max(table.width, forms.back().size());
    }
    table.slots.resize(forms.size() * table.width);
    for (std::size_t index = 0; index < forms.size(); ++index) {
        std::memcpy(table.slots.data() + index * table.width, forms[index].data(), forms[index].size());
    }
    return table;
}

template <std::size_t copied>
void copy_cells(const json::binary_t& bytes, const CellTable& table, std::size_t first, CompactTextWriter& writer) {
    const std::size_t size = word_at(bytes, 0);
    for (std::size_t part = first; part < size; part += cells_per_room) {
        const std::size_t end = std::min(size, part + cells_per_room);
        char* next = writer.extend((end - part) * table.width);
        for (std::size_t cell = part; cell < end; ++cell) {
            const std::uint32_t index = word_at(bytes, sizeof(std::uint32_t) * (1 + cell));
            std::memcpy(next, table.slots.data() + index * table.width, copied == 0 ? table.width : copied);
            next += table.lengths[index];
        }
        writer.end_at(next);
    }
}

void write_compact_matrix(const json& matrix, CompactTextWriter& writer) {
    const CellTable table = cell_table(matrix, writer);
    writer.verbatim("[");
    if (compact_matrix_size(matrix) != 0) {
        // The first cell without its comma.
        const std::size_t first = compact_matrix_cell(matrix, 0);
        writer.verbatim(std::string_view(table.slots.data() + first * table.width + 1, table.lengths[first] - 1));
        const json::binary_t& bytes = matrix.get_binary();
        if (table.width == short_cell) {
            copy_cells<short_cell>(bytes, table, 1, writer);
        } else {
            copy_cells<0>(bytes, table, 1, writer);
        }
    }
    writer.verbatim("]");
}

}  // namespace

void write_project_text(const json& project, CompactTextWriter& writer) {
    if (!project.is_object()) {
        writer.value(project);
        return;
    }
    writer.verbatim("{");
    bool first = true;
    for (const auto& [name, member] : project.get_ref<const json::object_t&>()) {
        if (!first) writer.verbatim(",");
        first = false;
        writer.key(name);
        if (is_compact_matrix(member)) {
            write_compact_matrix(member, writer);
        } else {
            writer.value(member);
        }
    }
    writer.verbatim("}");
}

}  // namespace zorvik
