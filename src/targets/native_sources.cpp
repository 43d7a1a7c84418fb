#include "targets/native_sources.hpp"

#include <optional>
#include <unordered_map>
#include <utility>

#include "common/input_readers.hpp"
#include "common/json_parse_dom.hpp"
#include "targets/data_files.hpp"

namespace fs = std::filesystem;

namespace zorvik {

// The index's references object in the catalog's reading of the index, and, once a profile's
// edges are first looked up, its members by profile path (a repeated path keeps its last value,
// as the library keeps it).
struct IndexReferences {
    simdjson::dom::object members;
    std::unordered_map<std::string_view, simdjson::dom::element> by_profile;
};

namespace {

// The last value of an object's member `name`, as the library keeps it.
std::optional<simdjson::dom::element> last_member(simdjson::dom::object object, std::string_view name) {
    std::optional<simdjson::dom::element> found;
    for (const simdjson::dom::key_value_pair member : object) {
        if (member.key == name) found = member.value;
    }
    return found;
}

// source-index.json below the root, refused unless schema_version is 1, sources an array and
// references an object. Where the fast reading holds the whole index, the references are left
// unbuilt and read in place.
void load_source_index(NativeSourceCatalog& catalog) {
    const std::string text = read_file_text(catalog.root / "source-index.json");
    if (const std::optional<simdjson::dom::element> root = parse_json_dom(text, catalog.index_scratch);
        root && root->is_object()) {
        static constexpr std::string_view unbuilt[] = {"references"};
        if (std::optional<json> index = build_json_document(*root, nullptr, unbuilt)) {
            const std::optional<simdjson::dom::element> references =
                last_member(root->get_object().value_unsafe(), "references");
            catalog.index = std::move(*index);
            if (references && references->is_object()) {
                catalog.references = std::make_shared<IndexReferences>();
                catalog.references->members = references->get_object().value_unsafe();
            }
        }
    }
    if (catalog.index.is_null()) catalog.index = parse_json_object_text(text, "native source index", &catalog.scratch);
    const auto version = catalog.index.find("schema_version");
    const auto sources = catalog.index.find("sources");
    const auto references = catalog.index.find("references");
    const bool has_references = catalog.references || (references != catalog.index.end() && references->is_object());
    if (version == catalog.index.end() || *version != json(1) || sources == catalog.index.end() ||
        !sources->is_array() || !has_references) {
        throw_project_settings_error("native source index has an unsupported schema");
    }
}

[[noreturn]] void throw_no_reference_map(std::string_view profile_path) {
    throw_project_settings_error("native profile source has no recorded inheritance/include map: " +
                                 std::string(profile_path));
}

[[noreturn]] void throw_no_edge(std::string_view profile_path, std::string_view kind, std::string_view name) {
    throw_project_settings_error("native profile source has no exact recorded " + std::string(kind) + " edge for '" +
                                 std::string(name) + "' in " + std::string(profile_path));
}

std::string_view lookup_in_place(IndexReferences& references, std::string_view profile_path, const std::string& key,
                                 std::string_view kind, std::string_view name) {
    if (references.by_profile.empty()) {
        for (const simdjson::dom::key_value_pair member : references.members) {
            references.by_profile.insert_or_assign(member.key, member.value);
        }
    }
    const auto edges = references.by_profile.find(profile_path);
    if (edges == references.by_profile.end() || !edges->second.is_object()) throw_no_reference_map(profile_path);
    const std::optional<simdjson::dom::element> edge = last_member(edges->second.get_object().value_unsafe(), key);
    if (!edge || !edge->is_string()) throw_no_edge(profile_path, kind, name);
    return edge->get_string().value_unsafe();
}

}  // namespace

NativeSourceCatalog make_native_source_catalog(const fs::path& native_sources_root) {
    NativeSourceCatalog catalog;
    catalog.root = native_sources_root;
    load_source_index(catalog);
    return catalog;
}

std::string_view lookup_profile_reference(NativeSourceCatalog& catalog, std::string_view profile_path,
                                          std::string_view kind, std::string_view name) {
    const std::string key = std::string(kind) + ":" + std::string(name);
    if (catalog.references) return lookup_in_place(*catalog.references, profile_path, key, kind, name);
    const json& references = catalog.index.at("references");
    const auto edges = references.find(profile_path);
    if (edges == references.end() || !edges->is_object()) throw_no_reference_map(profile_path);
    const auto edge = edges->find(key);
    if (edge == edges->end() || !edge->is_string()) throw_no_edge(profile_path, kind, name);
    return edge->get_ref<const std::string&>();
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
