#include "source_import/point_lists.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/number_text.hpp"
#include "common/value_readers.hpp"
#include "common/value_text.hpp"

namespace zorvik {
namespace {

// The pair search below is a hand-written matcher for the ECMAScript expression
//   ([-+]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][-+]?\d+)?)\s*[xX]\s*(<the same number>)
// found again and again from the end of the previous match. std::regex recurses once per
// character and backtracks from every start, so a long project value could overflow the
// stack or take quadratic time; this matcher gives the same matches in linear time.
//
// Why it is exact: at a given start, a shorter number than the greedy one always leaves a
// digit, '.', 'e', 'E' or sign next, none of which can begin "\s*[xX]"; and fewer blanks leave a
// blank where [xX] or a number must come. So the greedy choice is the only one that can match.

constexpr double area_tolerance = 1e-9;

bool is_x(char c) { return c == 'x' || c == 'X'; }
bool is_separator(char c) { return is_x(c) || c == ',' || c == ';' || is_c_space(c); }

std::size_t skip_digits(std::string_view text, std::size_t at) {
    while (at < text.size() && is_ascii_digit(text[at])) ++at;
    return at;
}

// The end of the greedy number starting at `at`, or none when no number starts there.
std::optional<std::size_t> number_end(std::string_view text, std::size_t at) {
    std::size_t pos = at;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (pos < text.size() && is_ascii_digit(text[pos])) {
        pos = skip_digits(text, pos);
        if (pos < text.size() && text[pos] == '.') pos = skip_digits(text, pos + 1);
    } else if (pos + 1 < text.size() && text[pos] == '.' && is_ascii_digit(text[pos + 1])) {
        pos = skip_digits(text, pos + 1);
    } else {
        return std::nullopt;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < text.size() && is_ascii_digit(text[exponent])) pos = skip_digits(text, exponent);
    }
    return pos;
}

std::size_t skip_spaces(std::string_view text, std::size_t at) {
    while (at < text.size() && is_c_space(text[at])) ++at;
    return at;
}

struct PairMatch {
    std::string_view x;
    std::string_view y;
    std::size_t end = 0;
};

std::optional<PairMatch> match_pair_at(std::string_view text, std::size_t start) {
    const auto x_end = number_end(text, start);
    if (!x_end) return std::nullopt;
    const std::size_t mark = skip_spaces(text, *x_end);
    if (mark >= text.size() || !is_x(text[mark])) return std::nullopt;
    const std::size_t y_start = skip_spaces(text, mark + 1);
    const auto y_end = number_end(text, y_start);
    if (!y_end) return std::nullopt;
    return PairMatch{text.substr(start, *x_end - start), text.substr(y_start, *y_end - y_start), *y_end};
}

// The leftmost match at or after `from`.
std::optional<PairMatch> search_pair(std::string_view text, std::size_t from) {
    std::size_t start = from;
    while (start < text.size()) {
        if (auto match = match_pair_at(text, start)) return match;
        // Every later start inside the same leading run of digits ends its number where this
        // one did and fails the same way.
        start = is_ascii_digit(text[start]) ? skip_digits(text, start) : start + 1;
    }
    return std::nullopt;
}

double coordinate(std::string_view text) {
    double value = 0;
    if (read_number_text(text, value) == NumberTextStatus::out_of_range) {
        throw std::out_of_range("stod argument out of range");
    }
    return value;
}

// The pieces between runs of separators; a leading run gives an empty first piece.
std::vector<std::string_view> separator_pieces(std::string_view text, std::size_t wanted) {
    std::vector<std::string_view> pieces;
    std::size_t begin = 0;
    while (pieces.size() < wanted && begin < text.size()) {
        std::size_t end = begin;
        while (end < text.size() && !is_separator(text[end])) ++end;
        pieces.push_back(text.substr(begin, end - begin));
        begin = end;
        while (begin < text.size() && is_separator(text[begin])) ++begin;
    }
    return pieces;
}

bool same_point(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

std::size_t distinct_point_count(const Point* points, std::size_t count) {
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < count; ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j) seen = same_point(points[i], points[j]);
        if (!seen) ++distinct;
    }
    return distinct;
}

PointList slice(const PointList& points, std::size_t begin, std::size_t count) {
    return PointList(points.begin() + static_cast<std::ptrdiff_t>(begin),
                     points.begin() + static_cast<std::ptrdiff_t>(begin + count));
}

// Twice the signed area of the closed outline, summed in index order.
double polygon_cross_sum(const PointList& points) {
    double sum = 0;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % n];
        sum += a.x * b.y - a.y * b.x;
    }
    return sum;
}

bool is_axis_aligned_rectangle(const PointList& points) {
    if (points.size() != 4 || distinct_point_count(points.data(), 4) != 4) return false;
    const auto distinct_values = [&](double Point::*axis) {
        std::size_t distinct = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            bool seen = false;
            for (std::size_t j = 0; j < i && !seen; ++j) seen = points[i].*axis == points[j].*axis;
            if (!seen) ++distinct;
        }
        return distinct;
    };
    return distinct_values(&Point::x) == 2 && distinct_values(&Point::y) == 2 &&
           std::fabs(polygon_cross_sum(points)) > area_tolerance;
}

// How a flat run of points splits into polygons (rectangles of four, or one outline).
std::vector<PointList> group_points_into_polygons(const PointList& points, bool per_element) {
    const std::size_t n = points.size();
    std::vector<PointList> polygons;
    if (n < 3) return polygons;
    if (n <= 7) {
        polygons.push_back(points);
        return polygons;
    }
    if (n % 4 == 0 && !per_element) {
        for (std::size_t begin = 0; begin < n; begin += 4) polygons.push_back(slice(points, begin, 4));
        return polygons;
    }
    const std::size_t tail = n % 4 != 0 ? 4 + n % 4 : 4;
    const std::size_t head = n - tail;
    std::size_t degenerate = 0;
    bool all_acceptable = true;
    for (std::size_t begin = 0; begin < head; begin += 4) {
        const PointList quad = slice(points, begin, 4);
        const bool is_degenerate =
            distinct_point_count(quad.data(), 4) < 4 && std::fabs(polygon_cross_sum(quad)) <= area_tolerance;
        if (is_degenerate) ++degenerate;
        if (!is_degenerate && !is_axis_aligned_rectangle(quad)) all_acceptable = false;
    }
    const PointList tail_points = slice(points, head, tail);
    if (degenerate >= 2 && all_acceptable && std::fabs(polygon_cross_sum(tail_points)) > area_tolerance) {
        for (std::size_t begin = 0; begin < head; begin += 4) polygons.push_back(slice(points, begin, 4));
        polygons.push_back(tail_points);
        return polygons;
    }
    polygons.push_back(points);
    return polygons;
}

// Whether the text of some element of the array holds a comma.
bool any_value_contains_comma(const json& array) {
    for (const json& element : array) {
        if (json_value_text(element).find(',') != std::string::npos) return true;
    }
    return false;
}

}  // namespace

PointList parse_point_list_text(const json& value) {
    const std::string text = trim_spaces(json_value_text(value));
    PointList points;
    std::size_t from = 0;
    while (const auto match = search_pair(text, from)) {
        const double y = coordinate(match->y);
        const double x = coordinate(match->x);
        points.push_back({x, y});
        from = match->end;
    }
    if (!points.empty()) return points;

    const std::vector<std::string_view> pieces = separator_pieces(text, 2);
    if (pieces.size() < 2) return points;
    const auto x = json_optional_number(json(pieces[0]));
    const auto y = json_optional_number(json(pieces[1]));
    if (x && y) points.push_back({*x, *y});
    return points;
}

PointList parse_point_list_array(const json& value) {
    PointList points;
    if (!value.is_array()) return points;
    for (const json& element : value) {
        PointList more = parse_point_list_text(element);
        points.insert(points.end(), more.begin(), more.end());
    }
    return points;
}

std::vector<PointList> parse_area_polygons(const json& value) {
    std::vector<PointList> polygons;
    if (!value.is_array()) return polygons;
    if (!any_value_contains_comma(value)) return group_points_into_polygons(parse_point_list_array(value), false);
    for (const json& element : value) {
        std::vector<PointList> more = group_points_into_polygons(parse_point_list_text(element), true);
        for (PointList& polygon : more) polygons.push_back(std::move(polygon));
    }
    return polygons;
}

json point_list_to_json(const PointList& points) {
    json list = json::array();
    for (const Point& point : points) list.push_back(json::array({point.x, point.y}));
    return list;
}

}  // namespace zorvik
