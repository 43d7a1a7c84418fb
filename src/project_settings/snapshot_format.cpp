#include "project_settings/snapshot_format.hpp"

#include "common/input_readers.hpp"

namespace zorvik {
const json& require_filament_snapshot(const json& package_dialect) {
    return require_member(package_dialect, "filament_snapshot", "package dialect");
}

std::vector<std::string> read_project_difference_list(const json& project, const std::string& key) {
    const auto found = project.find(key);
    if (found == project.end()) return {};
    return read_string_array(*found, "project." + key, true);
}

std::vector<std::string_view> untrimmed_keys(std::string_view entry) {
    std::vector<std::string_view> keys;
    for (std::size_t start = 0; start <= entry.size();) {
        std::size_t end = entry.find(';', start);
        if (end == std::string_view::npos) end = entry.size();
        if (end > start) keys.push_back(entry.substr(start, end - start));
        start = end + 1;
    }
    return keys;
}

void copy_difference_list_frame(const json& from, json& to, std::uint64_t head, std::uint64_t tail) {
    for (std::uint64_t i = 0; i < head; ++i) to.at(i) = from.at(i);
    // "size - tail + j" would wrap round to a valid index on a list shorter than its tail.
    if (from.size() < tail || to.size() < tail) throw_difference_list_mismatch();
    const std::uint64_t from_start = from.size() - tail;
    const std::uint64_t to_start = to.size() - tail;
    for (std::uint64_t j = 0; j < tail; ++j) to.at(to_start + j) = from.at(from_start + j);
}

}  // namespace zorvik
