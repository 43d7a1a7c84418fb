#include <optional>
#include <system_error>
#include <utility>

#include "project_settings/input_readers.hpp"
#include "targets/data_files.hpp"
#include "targets/packaged_targets.hpp"
#include "targets/targets.hpp"

namespace fs = std::filesystem;

namespace zorvik {

namespace {

// The selected document's text and contract: selection reads only `target_contract`, so no
// document is built in full before it is known to be the one.
struct SelectedTarget {
    std::string text;
    json contract;
};

SelectedTarget select_packaged_target(std::string_view slicer_id, std::string_view application_version,
                                      const fs::path& data_root) {
    const fs::path directory = data_root / "translations" / "targets";
    std::error_code error;
    const fs::file_status status = fs::status(directory, error);
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
        throw fs::filesystem_error("status", directory, error);
    }
    if (!fs::is_directory(status)) {
        throw_project_settings_error("packaged target directory is missing: " + directory.string());
    }
    const json wanted_slicer(slicer_id);
    const json wanted_version(application_version);
    std::optional<SelectedTarget> kept;
    // Every .json entry is checked and parsed, so a broken document fails every lookup.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        if (entry.path().extension() != ".json") continue;
        const std::string relative = "translations/targets/" + entry.path().filename().string();
        std::string text = read_file_text(resolve_native_source_path(data_root, relative));
        json document = parse_json_object_member(text, "packaged target", "target_contract");
        json& contract = document.at("target_contract");
        if (contract.at("slicer_id") != wanted_slicer) continue;
        if (!application_version.empty() && contract.at("application_version") != wanted_version) continue;
        if (kept) throw_project_settings_error("packaged slicer/version selection is not unique");
        kept = SelectedTarget{std::move(text), std::move(contract)};
    }
    if (!kept) {
        throw_project_settings_error("unsupported metadata target version: " + std::string(slicer_id) + " " +
                                     std::string(application_version));
    }
    return std::move(*kept);
}

}  // namespace

json load_packaged_target_document(std::string_view slicer_id, std::string_view application_version,
                                   const fs::path& data_root) {
    return parse_json_object_text(select_packaged_target(slicer_id, application_version, data_root).text,
                                  "packaged target");
}

json load_packaged_target_contract(std::string_view slicer_id, std::string_view application_version,
                                   const fs::path& data_root) {
    return select_packaged_target(slicer_id, application_version, data_root).contract;
}

std::string load_packaged_target(std::string_view slicer_id, std::string_view application_version,
                                 const fs::path& data_root) {
    return load_packaged_target_document(slicer_id, application_version, data_root).dump();
}

std::string list_targets(const fs::path& data_root) {
    const json list = read_json_object_file(
        resolve_native_source_path(data_root, "translations/supported-targets.json"), "supported targets");
    json targets = json::array();
    for (const json& entry : require_array_field(list, "targets", "supported targets")) {
        std::string slicer_id = require_text_field(entry, "slicer_id", "target");
        std::string version = require_text_field(entry, "application_version", "target");
        targets.push_back({{"application_version", std::move(version)}, {"slicer_id", std::move(slicer_id)}});
    }
    return json{{"schema_version", 1}, {"targets", std::move(targets)}}.dump();
}

}  // namespace zorvik
