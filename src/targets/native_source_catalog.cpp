/*
 * Builds the catalog of native project sources for one slicer and application version, as a JSON
 * document or as its text. PrusaSlicer is passed to its own catalog lister after an exact version
 * check. Any other slicer's sources come from the native source index: they are filtered by slicer
 * and version, and each becomes an entry whose hardware settings come from resolving its machine
 * profile. Both public entry points route failures through translate_data_failures under the same
 * label.
 */
#include <utility>

#include "common/builtin_targets.hpp"
#include "common/input_readers.hpp"
#include "prusa3/prusa3.hpp"
#include "targets/native_sources.hpp"
#include "targets/profile_chain.hpp"
#include "targets/targets.hpp"

namespace fs = std::filesystem;

namespace zorvik {
namespace {

// Copies only nozzle_diameter and printer_model, each only if the profile has it, so a profile
// with neither gives an empty object.
json hardware_settings(const json& machine_profile) {
    json hardware = json::object();
    for (const char* key : {"nozzle_diameter", "printer_model"}) {
        if (const auto found = machine_profile.find(key); found != machine_profile.end()) hardware[key] = *found;
    }
    return hardware;
}

// The machine profile is resolved before the other required fields are checked, so a broken
// profile fails first. Missing optional fields default as follows: availability to an empty
// object, the default print profile name to empty text, and compatibility_project to null.
json catalog_entry(NativeSourceCatalog& catalog, const json& source) {
    const std::string machine_profile_path = require_text_field(source, "machine_profile_path", "native source");
    json hardware = hardware_settings(resolve_native_profile(catalog, machine_profile_path));
    std::string machine_uid = require_text_field(source, "machine_uid", "native source");
    std::string nozzle_uid = require_text_field(source, "nozzle_uid", "native source");
    std::string profile_name = require_text_field(source, "source_machine_profile_name", "native source");
    json availability = source.contains("availability") ? source.at("availability") : json::object();
    std::string default_print = source.value("default_print_profile_name", std::string());
    json compatibility = source.contains("compatibility_project") ? source.at("compatibility_project") : json();
    return {{"availability", std::move(availability)},
            {"compatibility_project", std::move(compatibility)},
            {"default_print_profile_name", std::move(default_print)},
            {"hardware_settings", std::move(hardware)},
            {"machine_uid", std::move(machine_uid)},
            {"nozzle_uid", std::move(nozzle_uid)},
            {"source_machine_profile_name", std::move(profile_name)}};
}

json list_catalog(std::string_view slicer_id, std::string_view application_version,
                         const fs::path& native_sources_root) {
    // A PrusaSlicer version other than the supported one throws; for any other slicer, an unknown
    // version gives an empty source list.
    if (slicer_id == "PrusaSlicer") {
        if (application_version != prusa3_application_version) {
            throw_project_settings_error("unsupported PrusaSlicer version");
        }
        return list_prusa3_source_catalog(native_sources_root);
    }
    NativeSourceCatalog catalog = make_native_source_catalog(native_sources_root);
    json sources = json::array();
    // Unlike the source lookup, a source without a version is listed only for the empty version.
    for (const json& source : native_index_sources(catalog)) {
        // Entries that are not objects are skipped without error.
        if (!source.is_object()) continue;
        if (source.value("slicer_id", std::string()) != slicer_id) continue;
        if (source.value("application_version", std::string()) != application_version) continue;
        sources.push_back(catalog_entry(catalog, source));
    }
    // The requested slicer and version are echoed back even when no source matched.
    return json{{"application_version", application_version},
                {"schema_version", 1},
                {"slicer_id", slicer_id},
                {"sources", std::move(sources)}};
}

}  // namespace

std::string native_project_source_catalog(std::string_view slicer_id, std::string_view application_version,
                                          const fs::path& native_sources_root) {
    // Returns the compact dump of the same document that native_project_source_catalog_document
    // returns.
    return translate_data_failures("native source catalog", "native source catalog", [&] {
        return list_catalog(slicer_id, application_version, native_sources_root).dump();
    });
}

json native_project_source_catalog_document(std::string_view slicer_id, std::string_view application_version,
                                            const fs::path& native_sources_root) {
    return translate_data_failures("native source catalog", "native source catalog",
                                   [&] { return list_catalog(slicer_id, application_version, native_sources_root); });
}

}  // namespace zorvik
