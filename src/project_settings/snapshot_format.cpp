/*
 * Reads the package dialect's filament snapshot object and the project's difference lists, and
 * splits one difference-list entry into the keys between its ";" separators without copying them.
 */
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
    // The bound includes entry.size() so the piece after the last ";" is read. For "a;;b" the loop
    // yields "a", skips the empty piece between the two separators, then yields "b" and stops once
    // start reaches 5. An empty entry yields nothing.
    for (std::size_t start = 0; start <= entry.size();) {
        std::size_t end = entry.find(';', start);
        if (end == std::string_view::npos) end = entry.size();
        if (end > start) keys.push_back(entry.substr(start, end - start));
        start = end + 1;
    }
    return keys;
}

}  // namespace zorvik
