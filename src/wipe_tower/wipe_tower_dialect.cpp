/*
 * Turns a target's wipe-tower dialect object into a WipeTowerDialect. Every member name is first
 * checked against the allowed set. Then the six required key names are read in a fixed order,
 * followed by the optional record flag, the distinctness of the six names and, last, the optional
 * wall_type mapping, so the first fault in that order is the one reported. require_dialect_text is
 * shared with the settings reader.
 */
#include <algorithm>
#include <array>
#include <set>
#include <string_view>

#include "common/message_excerpt.hpp"
#include "common/value_readers.hpp"
#include "wipe_tower/wipe_tower_error.hpp"
#include "wipe_tower/wipe_tower_inputs.hpp"

namespace zorvik {
namespace {

// The only member names a dialect may carry; the last two are optional.
constexpr std::array<std::string_view, 8> dialect_fields = {
    "enabled_key", "x_key", "y_key", "width_key", "rotation_key", "process_difference_key",
    "record_process_differences", "wall_type"};

// Also reported for an empty name, so an empty field and two equal fields give the same message.
const std::string six_distinct = "wipe tower dialect requires six distinct nonempty field names";
const std::string wall_type_shape = "wipe tower wall_type requires a key and nonempty values mapping";

// A missing member gets its own message naming the field, while a member that is present but not a
// string is reported as needing to be text.
std::string require_dialect_field(const json& dialect, const std::string& name) {
    const json* member = find_member_of_kind(dialect, name, MemberKind::any);
    if (member == nullptr) throw_wipe_tower_error("missing wipe tower dialect field: " + name);
    return require_dialect_text(*member, name);
}

// Accepts exactly key and values, or those two plus source_url. For example, three members without
// source_url fail, and values must be a non-empty object.
bool is_wall_type_shape(const json& wall_type) {
    if (!wall_type.is_object()) return false;
    const bool member_count_fits =
        wall_type.size() == 2 || (wall_type.size() == 3 && wall_type.contains("source_url"));
    if (!member_count_fits || !wall_type.contains("key")) return false;
    const auto values = wall_type.find("values");
    return values != wall_type.end() && values->is_object() && !values->empty();
}

// source_url is only checked to be non-empty text and is then dropped; value names other than rib
// and rectangle are refused.
void read_wall_type(const json& wall_type, WipeTowerDialect& dialect, const std::set<std::string>& keys) {
    if (!is_wall_type_shape(wall_type)) throw_wipe_tower_error(wall_type_shape);
    dialect.wall_type_key = require_dialect_text(wall_type.at("key"), "wall_type.key");
    if (const auto url = wall_type.find("source_url"); url != wall_type.end()) {
        require_dialect_text(*url, "wall_type.source_url");
    }
    if (keys.contains(dialect.wall_type_key)) {
        throw_wipe_tower_error("wipe tower wall_type key must differ from the other dialect fields");
    }
    for (const auto& [name, value] : wall_type.at("values").items()) {
        if (name != "rib" && name != "rectangle") throw_wipe_tower_error("unknown wipe tower wall type: " + quote_excerpt(name));
        dialect.wall_type_values.emplace(name, require_dialect_text(value, "wall_type.values"));
    }
}

}  // namespace

std::string require_dialect_text(const json& value, const std::string& name) {
    if (!value.is_string()) throw_wipe_tower_error("wipe tower dialect field " + name + " must be text");
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty()) throw_wipe_tower_error(six_distinct);
    return text;
}

WipeTowerDialect parse_wipe_tower_dialect(const json& dialect) {
    if (!dialect.is_object()) throw_wipe_tower_error("wipe tower dialect must be an object");
    for (const auto& [name, value] : dialect.items()) {
        if (std::find(dialect_fields.begin(), dialect_fields.end(), name) == dialect_fields.end()) {
            throw_wipe_tower_error("unknown wipe tower dialect field: " + quote_excerpt(name));
        }
    }
    WipeTowerDialect result;
    result.enabled_key = require_dialect_field(dialect, "enabled_key");
    result.x_key = require_dialect_field(dialect, "x_key");
    result.y_key = require_dialect_field(dialect, "y_key");
    result.width_key = require_dialect_field(dialect, "width_key");
    result.rotation_key = require_dialect_field(dialect, "rotation_key");
    result.process_difference_key = require_dialect_field(dialect, "process_difference_key");
    if (const auto record = dialect.find("record_process_differences"); record != dialect.end()) {
        if (!record->is_boolean()) {
            throw_wipe_tower_error("wipe tower dialect record_process_differences must be boolean");
        }
        // When the member is absent, the default true is kept.
        result.record_process_differences = record->get<bool>();
    }
    const std::set<std::string> keys = {result.enabled_key, result.x_key,        result.y_key,
                                        result.width_key,   result.rotation_key, result.process_difference_key};
    // The set collapses duplicates, so x_key and y_key set to the same text leave five entries and
    // fail.
    if (keys.size() != 6) throw_wipe_tower_error(six_distinct);
    if (const auto wall_type = dialect.find("wall_type"); wall_type != dialect.end()) {
        read_wall_type(*wall_type, result, keys);
    }
    return result;
}

}  // namespace zorvik
