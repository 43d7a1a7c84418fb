#include "prusa3/native_number.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "prusa3/native_project.hpp"
#include "prusa3/prusa3.hpp"

namespace zorvik {
namespace {

[[noreturn]] void refuse_number() { throw_prusa3_error("expected finite numeric value"); }

double finite_or_refuse(double x) {
    if (!std::isfinite(x)) refuse_number();
    return x;
}

double read_number_text(const std::string& text) {
    json parsed;
    try {
        parsed = parse_json(text);
    } catch (const json::exception&) {
        refuse_number();
    }
    if (!parsed.is_number()) refuse_number();
    return finite_or_refuse(parsed.get<double>());
}

}  // namespace

double read_finite_number(const json& value) {
    const json* current = &value;
    // Wrapped values may nest objects and arrays in any order; each step goes one level down
    // a document whose depth the parser bounds.
    while (current->is_object() || current->is_array()) {
        if (current->is_object()) {
            current = &current->at("value");
        } else {
            if (current->empty()) throw_prusa3_error("empty numeric array");
            current = &current->front();
        }
    }
    if (current->is_number()) return finite_or_refuse(current->get<double>());
    if (current->is_string()) return read_number_text(current->get_ref<const std::string&>());
    refuse_number();
}

std::string format_number_text(double x) {
    // %g's six significant digits, as a stream writes a double by default, without a locale.
    std::array<char, 32> text;
    const auto written = std::to_chars(text.data(), text.data() + text.size(), x, std::chars_format::general, 6);
    return std::string(text.data(), written.ptr);
}

std::uint64_t read_unsigned_count(const json& value) {
    if (!value.is_number_float()) return value.get<std::uint64_t>();
    const double x = value.get<double>();
    constexpr double limit = 18446744073709551616.0;  // 2^64
    if (std::isnan(x)) return 0;
    if (x >= limit) return std::numeric_limits<std::uint64_t>::max();
    if (x >= 0) return static_cast<std::uint64_t>(x);
    // A negative count wraps as the negative integer would.
    if (x <= -limit / 2) return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min());
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(x));
}

}  // namespace zorvik
