#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "common/json_text_writer.hpp"

namespace zorvik {

// A slot-pair matrix whose cells are all texts, held as one value instead of a node per cell (a
// 256-slot palette has 65,536 cells): a binary value of a private subtype holding each distinct
// cell's written text and every cell's index among them. A per-slot array of texts that only
// passes through the composition is held the same way (one cell per slot). No parsed input holds
// a binary value, so only the composition makes one. A document holding one is written by
// write_project_text and read only through the functions below; every other reader gets the
// ordinary array first.

// How a matrix that the system builds is held: an ordinary array, or one compact value where
// nothing but these readers sees the project's matrix again before the project is written.
enum class MatrixForm { array, compact };

// The cells of a compact matrix to make.
struct MatrixCells {
    std::vector<std::string> texts;    // each distinct cell as compact JSON text
    std::vector<std::uint32_t> cells;  // each cell's index into `texts`, row by row
};

json compact_matrix(const MatrixCells& cells);

// The cells of square blocks in which a cell off the diagonal depends only on its row's class and
// its column's class (a flush matrix of slots with few distinct volumes): held without a word per
// cell, and written a row class at a time.
struct FactoredCells {
    std::vector<std::string> texts;             // each distinct cell as compact JSON text
    std::uint32_t diagonal = 0;                 // the diagonal cells' index into `texts`
    std::vector<std::uint32_t> row_classes;     // each slot's row class
    std::vector<std::uint32_t> column_classes;  // each slot's column class
    std::uint32_t column_class_count = 0;
    std::vector<std::uint32_t> pair_cells;  // index into `texts` of row class r, column class c at r * count + c
    std::size_t blocks = 1;                 // blocks of slots x slots cells, each alike
};

json factored_matrix(const FactoredCells& cells);

// Either form above.
bool is_compact_matrix(const json& value);

// Cells of a compact matrix.
std::size_t compact_matrix_size(const json& matrix);

// Every cell's index into compact_matrix_texts, in order.
std::vector<std::uint32_t> compact_matrix_cells(const json& matrix);

// The distinct cells' written texts, indexed as compact_matrix_cells answers.
std::vector<std::string_view> compact_matrix_texts(const json& matrix);

// The distinct cells' values, indexed as compact_matrix_cells answers.
std::vector<json> compact_matrix_values(const json& matrix);

// The matrix of the given cells (null where a cell has none): compact when asked and every cell
// is a text, else the ordinary array of copies.
json matrix_of_cells(const std::vector<const json*>& cells, MatrixForm form);

// The ordinary array of texts the matrix stands for.
json expand_compact_matrix(const json& matrix);

// Replaces every compact matrix among an object's members by its ordinary array.
void expand_compact_matrices(json& project);

// At least the room the compact matrices among an object's members take written, even escaped
// inside a string, so that a text holding them can be given its room at once.
std::size_t compact_matrices_room(const json& project);

// Writes the compact JSON text of a value whose members may be compact matrices: what the
// library writes for the value with each matrix expanded.
void write_project_text(const json& project, CompactTextWriter& writer);

}  // namespace zorvik
