#pragma once

#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// Bed shapes and excluded areas as slicers write them: "0x0,256x0" texts, one point per
// array element, or bare numbers separated by commas, semicolons or blanks.

struct Point {
    double x = 0;
    double y = 0;
};
using PointList = std::vector<Point>;

// The points of one value (any type, read through its text). A coordinate whose magnitude
// is out of range fails with std::out_of_range "stod argument out of range".
PointList parse_point_list_text(const json& value);

// The points of every element of an array, concatenated; a non-array gives none.
PointList parse_point_list_array(const json& value);

// The polygons of an area value; a non-array gives none.
std::vector<PointList> parse_area_polygons(const json& value);

// [x, y] per point.
json point_list_to_json(const PointList& points);

}  // namespace zorvik
