/*
 * Renders one JSON value as text: the string "PLA" gives PLA, while [1,2] stays "[1,2]".
 */
#include "source_import/value_readers.hpp"

namespace zorvik {

std::string json_value_text(const json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    if (value.is_null()) return {};
    return dump_compact(value);
}

}  // namespace zorvik
