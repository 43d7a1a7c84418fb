#include "source_import/placement_warnings.hpp"

#include <cmath>

#include "common/value_readers.hpp"
#include "source_import/source_import.hpp"

namespace zorvik {
namespace {

// Truthiness here: null is false, and a number is true when it is non-zero and not NaN. Every
// string counts as true, even "" or "false". Arrays and objects are true only when non-empty.
bool is_truthy(const json& value) {
    if (value.is_null()) return false;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) {
        const double number = value.get<double>();
        return number != 0 && !std::isnan(number);
    }
    if (value.is_string()) return true;
    return !value.empty();
}

}  // namespace

json read_placement_warning_codes(std::optional<std::string_view> placement_json) {
    json codes = json::array();
    if (!placement_json) return codes;
    json placement;
    try {
        // Parse failures are caught here and give an empty list, so a bad placement text never
        // stops the import.
        placement = parse_json(*placement_json);
    } catch (const json::exception&) {
        return codes;  // an unreadable placement member only loses its warning
    }
    if (!placement.is_object()) return codes;
    const auto flag = placement.find("requires_manual_adjustment");
    const auto code = placement.find("warning_code");
    // The flag must be truthy and warning_code must be a string. If either condition fails, no
    // code is returned.
    if (flag == placement.end() || !is_truthy(*flag) || code == placement.end() || !code->is_string()) return codes;
    std::string trimmed = trim_spaces(code->get_ref<const std::string&>());
    // A code made only of blanks trims to empty and is dropped, which still gives [].
    if (!trimmed.empty()) codes.push_back(std::move(trimmed));
    return codes;
}

std::string read_placement_warnings(OptionalText placement_json) {
    return dump_compact(read_placement_warning_codes(placement_json));
}

}  // namespace zorvik
