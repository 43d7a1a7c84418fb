#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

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

// The distinct cells' values, indexed as compact_matrix_cells answers.
std::vector<json> compact_matrix_values(const json& matrix);

}  // namespace zorvik
