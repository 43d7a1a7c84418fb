#include "slots/compact_matrix.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

#include "slots/slots.hpp"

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

// Marks a factored matrix; its bytes are [slots][blocks][diagonal][row class count][column class
// count][each slot's row class][each slot's column class][each class pair's cell][text count][texts].
constexpr std::uint64_t factored_matrix_subtype = 0x7a6e;
constexpr std::size_t word = sizeof(std::uint32_t);

bool is_factored(const json::binary_t& bytes) { return bytes.subtype() == factored_matrix_subtype; }

// Where the parts of a factored matrix lie.
struct FactoredView {
    std::size_t slots = 0;
    std::size_t blocks = 0;
    std::uint32_t diagonal = 0;
    std::size_t row_classes = 0;
    std::size_t column_classes = 0;
    std::size_t row_class_at = 0;
    std::size_t column_class_at = 0;
    std::size_t pair_cell_at = 0;
    std::size_t texts_at = 0;
};

FactoredView factored_view(const json::binary_t& bytes) {
    FactoredView view;
    view.slots = word_at(bytes, 0);
    view.blocks = word_at(bytes, word);
    view.diagonal = word_at(bytes, 2 * word);
    view.row_classes = word_at(bytes, 3 * word);
    view.column_classes = word_at(bytes, 4 * word);
    view.row_class_at = 5 * word;
    view.column_class_at = view.row_class_at + view.slots * word;
    view.pair_cell_at = view.column_class_at + view.slots * word;
    view.texts_at = view.pair_cell_at + view.row_classes * view.column_classes * word;
    return view;
}

// The class pair cells of a row of class `row_class`, column by column through `put(column, index)`,
// the diagonal's place included.
template <typename Put>
void class_row_cells(const json::binary_t& bytes, const FactoredView& view, std::size_t row_class, Put put) {
    const std::size_t pairs = view.pair_cell_at + word * view.column_classes * row_class;
    for (std::size_t column = 0; column < view.slots; ++column) {
        put(column, word_at(bytes, pairs + word * word_at(bytes, view.column_class_at + word * column)));
    }
}

// The cells of one row of a factored matrix, each through `put(index)`.
template <typename Put>
void factored_row(const json::binary_t& bytes, const FactoredView& view, std::size_t row, Put put) {
    class_row_cells(bytes, view, word_at(bytes, view.row_class_at + word * row),
                    [&](std::size_t column, std::uint32_t cell) { put(column == row ? view.diagonal : cell); });
}

std::size_t texts_start(const json::binary_t& bytes) {
    return is_factored(bytes) ? factored_view(bytes).texts_at : word * (1 + word_at(bytes, 0));
}

// Appends words and bytes to a value's bytes.
struct ByteAppender {
    std::vector<std::uint8_t>& bytes;
    void append(const void* data, std::size_t length) {
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + length);
    }
    void words(const std::vector<std::uint32_t>& values) { append(values.data(), values.size() * word); }
    void one(std::size_t value) {
        const auto narrow = static_cast<std::uint32_t>(value);
        append(&narrow, sizeof narrow);
    }
    void texts(const std::vector<std::string>& texts) {
        one(texts.size());
        for (const std::string& text : texts) {
            one(text.size());
            append(text.data(), text.size());
        }
    }
};

std::size_t texts_size(const std::vector<std::string>& texts) {
    std::size_t size = word;
    for (const std::string& text : texts) size += word + text.size();
    return size;
}

}  // namespace

json compact_matrix(const MatrixCells& cells) {
    // Appended piece by piece into the room reserved, so no byte is written twice.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(word * (1 + cells.cells.size()) + texts_size(cells.texts));
    ByteAppender out{bytes};
    out.one(cells.cells.size());
    out.words(cells.cells);
    out.texts(cells.texts);
    return json::binary(std::move(bytes), compact_matrix_subtype);
}

json factored_matrix(const FactoredCells& cells) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(word * (5 + cells.row_classes.size() + cells.column_classes.size() + cells.pair_cells.size()) +
                  texts_size(cells.texts));
    ByteAppender out{bytes};
    out.one(cells.row_classes.size());
    out.one(cells.blocks);
    out.one(cells.diagonal);
    out.one(cells.pair_cells.size() / std::max<std::size_t>(cells.column_class_count, 1));
    out.one(cells.column_class_count);
    out.words(cells.row_classes);
    out.words(cells.column_classes);
    out.words(cells.pair_cells);
    out.texts(cells.texts);
    return json::binary(std::move(bytes), factored_matrix_subtype);
}

bool is_compact_matrix(const json& value) {
    return value.is_binary() && value.get_binary().has_subtype() &&
           (value.get_binary().subtype() == compact_matrix_subtype ||
            value.get_binary().subtype() == factored_matrix_subtype);
}

std::size_t compact_matrix_size(const json& matrix) {
    const json::binary_t& bytes = matrix.get_binary();
    if (!is_factored(bytes)) return word_at(bytes, 0);
    const FactoredView view = factored_view(bytes);
    return view.blocks * view.slots * view.slots;
}

std::vector<std::uint32_t> compact_matrix_cells(const json& matrix) {
    const json::binary_t& bytes = matrix.get_binary();
    std::vector<std::uint32_t> cells(compact_matrix_size(matrix));
    if (!is_factored(bytes)) {
        if (!cells.empty()) std::memcpy(cells.data(), bytes.data() + word, cells.size() * word);
        return cells;
    }
    const FactoredView view = factored_view(bytes);
    std::uint32_t* next = cells.data();
    for (std::size_t block = 0; block < view.blocks; ++block) {
        for (std::size_t row = 0; row < view.slots; ++row) {
            factored_row(bytes, view, row, [&](std::uint32_t index) { *next++ = index; });
        }
    }
    return cells;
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
    json::array_t cells;
    const std::vector<std::uint32_t> indexes = compact_matrix_cells(matrix);
    cells.reserve(indexes.size());
    for (const std::uint32_t index : indexes) cells.push_back(values[index]);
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

// A factored matrix row by row: each row class's row is put in the writer's form once, with every
// cell its class pair's, and each row is that text with its own diagonal cell in place.
void write_factored_rows(const json::binary_t& bytes, const CellTable& table, CompactTextWriter& writer) {
    const FactoredView view = factored_view(bytes);
    const auto form = [&](std::uint32_t index) {
        return std::string_view(table.slots.data() + index * table.width, table.lengths[index]);
    };
    struct ClassRow {
        std::string text;
        std::vector<std::size_t> starts;  // where each cell starts, then where the row ends
    };
    std::vector<std::optional<ClassRow>> rows(view.row_classes);
    const std::string_view diagonal = form(view.diagonal);
    bool first = true;
    // The matrix's first cell goes in without its comma.
    const auto put = [&](std::string_view piece) {
        if (piece.empty()) return;
        if (first) {
            piece.remove_prefix(1);
            first = false;
        }
        writer.verbatim(piece);
    };
    for (std::size_t block = 0; block < view.blocks; ++block) {
        for (std::size_t row = 0; row < view.slots; ++row) {
            const std::uint32_t row_class = word_at(bytes, view.row_class_at + word * row);
            std::optional<ClassRow>& made = rows.at(row_class);
            if (!made) {
                made.emplace();
                made->starts.reserve(view.slots + 1);
                class_row_cells(bytes, view, row_class, [&](std::size_t, std::uint32_t cell) {
                    made->starts.push_back(made->text.size());
                    made->text.append(form(cell));
                });
                made->starts.push_back(made->text.size());
            }
            const std::string_view text = made->text;
            put(text.substr(0, made->starts[row]));
            put(diagonal);
            put(text.substr(made->starts[row + 1]));
        }
    }
}

void write_compact_matrix(const json& matrix, CompactTextWriter& writer) {
    const CellTable table = cell_table(matrix, writer);
    writer.verbatim("[");
    if (is_factored(matrix.get_binary())) {
        write_factored_rows(matrix.get_binary(), table, writer);
    } else if (compact_matrix_size(matrix) != 0) {
        // The first cell without its comma.
        const std::size_t first = word_at(matrix.get_binary(), word);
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
