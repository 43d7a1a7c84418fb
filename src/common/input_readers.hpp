#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "common/project_settings_error.hpp"

namespace zorvik {

// Optional {key, value} test applied to binding entries; absent accepts every entry.
struct BindingFilter {
    bool present = false;
    std::string key;
    std::string value;
};

// Members present with a null value count as present.
const json& require_member(const json& object, std::string_view key, std::string_view context);
std::string require_text(const json& object, std::string_view key, std::string_view context);
std::vector<std::string> get_string_array_field(const json& object, std::string_view key, std::string_view context);
std::vector<std::string> read_string_array(const json& value, std::string_view label, bool allow_empty);

// One JSON object with every repeated key refused (named: the last repeat in document order).
json parse_strict_json_object(std::string_view text, std::string_view context);

bool json_array_contains_text(const json& value, std::string_view text);

// Keys of a ';'-separated list, trimmed, empty pieces dropped, in ascending byte order.
std::set<std::string> split_key_list(std::string_view text);

const json& find_target_binding(const json& target, std::string_view array_key, std::string_view key_field,
                                std::string_view uid, const BindingFilter& filter, const BindingFilter& second_filter,
                                bool unique);

// "<slicer_id> <application_version>" of a target document.
std::string target_label(const json& target);

// Runs `work` and words the JSON library's and the file system's failures below it for the
// operation: "invalid <json_label> JSON: ..." and "<file_label> file access failed: ...".
// Every other failure, a ProjectSettingsError included, passes unchanged.
template <typename Work>
auto translate_data_failures(std::string_view json_label, std::string_view file_label, Work&& work) {
    try {
        return work();
    } catch (const json::exception& error) {
        throw_project_settings_error("invalid " + std::string(json_label) + " JSON: " + error.what());
    } catch (const std::filesystem::filesystem_error& error) {
        throw_project_settings_error(std::string(file_label) + " file access failed: " + error.what());
    }
}

}  // namespace zorvik
