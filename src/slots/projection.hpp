#pragma once

#include <cstdint>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// For every whole n x n block, the rows and then the columns named by `indexes`, in list order.
// Refuses n of 0 and an index not below n.
json project_square_matrix(const json& matrix, std::uint64_t n, const std::vector<std::uint64_t>& indexes);

}  // namespace zorvik
