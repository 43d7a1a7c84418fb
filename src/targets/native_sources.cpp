#include "targets/native_sources.hpp"

#include <utility>

#include "common/input_readers.hpp"
#include "targets/data_files.hpp"

namespace fs = std::filesystem;

namespace zorvik {
namespace {

// source-index.json below the root, refused unless schema_version is 1, sources an array and
// references an object.
json load_source_index(const fs::path& native_sources_root, JsonParseScratch& scratch) {
    json index = read_json_object_file(native_sources_root / "source-index.json", "native source index", &scratch);
    const auto version = index.find("schema_version");
    const auto sources = index.find("sources");
    const auto references = index.find("references");
    if (version == index.end() || *version != json(1) || sources == index.end() || !sources->is_array() ||
        references == index.end() || !references->is_object()) {
        throw_project_settings_error("native source index has an unsupported schema");
    }
    return index;
}

}  // namespace

NativeSourceCatalog make_native_source_catalog(const fs::path& native_sources_root) {
    NativeSourceCatalog catalog;
    catalog.root = native_sources_root;
    catalog.index = load_source_index(native_sources_root, catalog.scratch);
    return catalog;
}

std::vector<std::reference_wrapper<const json>> find_native_sources(const json& index, std::string_view slicer_id,
                                                                    std::string_view application_version,
                                                                    std::string_view machine_uid,
                                                                    std::string_view nozzle_uid) {
    const std::string version(application_version);
    std::vector<std::reference_wrapper<const json>> found;
    for (const json& source : index.at("sources")) {
        if (!source.is_object()) continue;
        if (source.value("slicer_id", std::string()) != slicer_id) continue;
        if (source.value("application_version", version) != application_version) continue;
        if (source.value("machine_uid", std::string()) != machine_uid) continue;
        if (source.value("nozzle_uid", std::string()) != nozzle_uid) continue;
        found.emplace_back(source);
    }
    return found;
}

const json& load_native_profile_cached(NativeSourceCatalog& catalog, std::string_view profile_path) {
    if (const auto cached = catalog.profile_cache.find(profile_path); cached != catalog.profile_cache.end()) {
        return cached->second;
    }
    json profile =
        parse_json_object_text(read_native_source_text(catalog.root, profile_path), "native profile", &catalog.scratch);
    return catalog.profile_cache.emplace(profile_path, std::move(profile)).first->second;
}

}  // namespace zorvik
