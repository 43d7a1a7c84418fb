#include "targets/native_sources.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "common/input_readers.hpp"
#include "common/json_parse_dom.hpp"
#include "targets/data_files.hpp"
#include "targets/targets.hpp"

namespace fs = std::filesystem;

namespace zorvik {

// One profile's edges in the table of references by profile path.
struct ReferenceSlot {
    std::string_view path;
    simdjson::dom::element edges;
    bool used = false;
};

// The index's sources and references in the catalog's reading of the index; the sources a call
// looks up, built by their position; once a profile's edges are first looked up, the references
// by profile path (a repeated path keeps its last value, as the library keeps it), in a table of
// open slots: a call looks a few dozen up among hundreds, and a table of nodes would allocate one
// for each.
struct IndexReading {
    simdjson::dom::element sources;  // an array
    simdjson::dom::object references;
    std::map<std::size_t, json> built_sources;
    std::vector<ReferenceSlot> by_profile;  // a power of two slots, at most half used
};

// A profile's reading: its top-level members in the order written (a repeated key keeps its last
// value, as the library keeps it, so they are searched from the end) and the values built from
// them for lookups.
using ReadMember = std::pair<std::string_view, simdjson::dom::element>;
struct ProfileReading {
    simdjson::dom::document document;
    std::vector<ReadMember> members;
    std::map<std::string_view, json, std::less<>> built_members;
};

namespace {

// source-index.json below the root, refused unless schema_version is 1, sources an array and
// references an object. Where the fast reading holds the whole index, its sources and references
// are left unbuilt and read in place.
void load_source_index(NativeSourceCatalog& catalog) {
    // Read with simdjson's padding after it, so that the index is parsed where it lies, not copied.
    const std::string text = read_file_text(catalog.root / "source-index.json", json_dom_padding);
    bool in_place = false;
    if (const std::optional<simdjson::dom::element> root =
            numbers_read_apart(text) ? std::nullopt : parse_json_dom_in_place(text, catalog.index_scratch);
        root && root->is_object()) {
        static constexpr std::string_view unbuilt[] = {"references", "sources"};
        if (std::optional<json> index = build_json_document(*root, nullptr, unbuilt)) {
            in_place = true;
            catalog.index = std::move(*index);
            const simdjson::dom::object members = root->get_object().value_unsafe();
            const std::optional<simdjson::dom::element> sources = last_member(members, "sources");
            const std::optional<simdjson::dom::element> references = last_member(members, "references");
            if (sources && sources->is_array() && references && references->is_object()) {
                catalog.reading = std::make_shared<IndexReading>();
                catalog.reading->sources = *sources;
                catalog.reading->references = references->get_object().value_unsafe();
            }
        }
    }
    if (!in_place) catalog.index = parse_json_object_text(text, "native source index", &catalog.index_scratch);
    const auto version = catalog.index.find("schema_version");
    const auto sources = catalog.index.find("sources");
    const auto references = catalog.index.find("references");
    const bool listed = in_place ? catalog.reading != nullptr
                                 : sources != catalog.index.end() && sources->is_array() &&
                                       references != catalog.index.end() && references->is_object();
    if (version == catalog.index.end() || *version != json(1) || !listed) {
        throw_project_settings_error("native source index has an unsupported schema");
    }
}

// Whether a source names the slicer, version, machine and nozzle: `text_is(key, fallback, wanted)`
// reads one member as the library's value(key, fallback) reads it.
template <typename TextIs>
bool source_matches(TextIs text_is, std::string_view slicer_id, std::string_view application_version,
                    std::string_view machine_uid, std::string_view nozzle_uid) {
    return text_is("slicer_id", "", slicer_id) &&
           text_is("application_version", application_version, application_version) &&
           text_is("machine_uid", "", machine_uid) && text_is("nozzle_uid", "", nozzle_uid);
}

[[noreturn]] void throw_no_reference_map(std::string_view profile_path) {
    throw_project_settings_error("native profile source has no recorded inheritance/include map: " +
                                 std::string(profile_path));
}

[[noreturn]] void throw_no_edge(std::string_view profile_path, std::string_view kind, std::string_view name) {
    throw_project_settings_error("native profile source has no exact recorded " + std::string(kind) + " edge for '" +
                                 std::string(name) + "' in " + std::string(profile_path));
}

// The slot of the path: the one holding it, or the free one where it would go.
ReferenceSlot& reference_slot(std::vector<ReferenceSlot>& slots, std::string_view path) {
    const std::size_t mask = slots.size() - 1;
    std::size_t at = std::hash<std::string_view>{}(path) & mask;
    while (slots[at].used && slots[at].path != path) at = (at + 1) & mask;
    return slots[at];
}

std::string_view lookup_in_place(IndexReading& reading, std::string_view profile_path, const std::string& key,
                                 std::string_view kind, std::string_view name) {
    if (reading.by_profile.empty()) {
        std::size_t count = 0;
        for ([[maybe_unused]] const simdjson::dom::key_value_pair member : reading.references) ++count;
        std::size_t slots = 4;
        while (slots < 2 * count) slots *= 2;
        reading.by_profile.resize(slots);
        for (const simdjson::dom::key_value_pair member : reading.references) {
            reference_slot(reading.by_profile, member.key) = {member.key, member.value, true};
        }
    }
    const ReferenceSlot& edges = reference_slot(reading.by_profile, profile_path);
    if (!edges.used || !edges.edges.is_object()) throw_no_reference_map(profile_path);
    const std::optional<simdjson::dom::element> edge = last_member(edges.edges.get_object().value_unsafe(), key);
    if (!edge || !edge->is_string()) throw_no_edge(profile_path, kind, name);
    return edge->get_string().value_unsafe();
}

}  // namespace

NativeSourceCatalog make_native_source_catalog(const fs::path& native_sources_root) {
    NativeSourceCatalog catalog;
    catalog.root = native_sources_root;
    catalog.opened_root = OpenedDataRoot(native_sources_root);
    load_source_index(catalog);
    return catalog;
}

std::string_view lookup_profile_reference(NativeSourceCatalog& catalog, std::string_view profile_path,
                                          std::string_view kind, std::string_view name) {
    const std::string key = std::string(kind) + ":" + std::string(name);
    if (catalog.reading) return lookup_in_place(*catalog.reading, profile_path, key, kind, name);
    const json& references = catalog.index.at("references");
    const auto edges = references.find(profile_path);
    if (edges == references.end() || !edges->is_object()) throw_no_reference_map(profile_path);
    const auto edge = edges->find(key);
    if (edge == edges->end() || !edge->is_string()) throw_no_edge(profile_path, kind, name);
    return edge->get_ref<const std::string&>();
}

std::vector<std::reference_wrapper<const json>> find_native_sources(NativeSourceCatalog& catalog,
                                                                    std::string_view slicer_id,
                                                                    std::string_view application_version,
                                                                    std::string_view machine_uid,
                                                                    std::string_view nozzle_uid) {
    std::vector<std::reference_wrapper<const json>> found;
    if (!catalog.reading) {
        for (const json& source : catalog.index.at("sources")) {
            const auto text_is = [&](const char* key, std::string_view fallback, std::string_view wanted) {
                return source.value(key, std::string(fallback)) == wanted;
            };
            if (!source.is_object()) continue;
            if (source_matches(text_is, slicer_id, application_version, machine_uid, nozzle_uid)) {
                found.emplace_back(source);
            }
        }
        return found;
    }
    IndexReading& reading = *catalog.reading;
    const simdjson::dom::array sources = reading.sources.get_array().value_unsafe();
    std::size_t position = 0;
    for (const simdjson::dom::element source : sources) {
        ++position;
        if (!source.is_object()) continue;
        const simdjson::dom::object members = source.get_object().value_unsafe();
        const auto text_is = [&](const char* key, std::string_view fallback, std::string_view wanted) {
            const std::optional<simdjson::dom::element> member = last_member(members, key);
            if (!member) return fallback == wanted;
            if (member->is_string()) return member->get_string().value_unsafe() == wanted;
            // Not text: the library's own type error, as value() raises it.
            const json value = build_json_part(*member, "native source index");
            return json::object({{key, value}}).value(key, std::string()) == wanted;
        };
        if (!source_matches(text_is, slicer_id, application_version, machine_uid, nozzle_uid)) continue;
        auto built = reading.built_sources.find(position);
        if (built == reading.built_sources.end()) {
            built = reading.built_sources.emplace(position, build_json_part(source, "native source index")).first;
        }
        found.emplace_back(built->second);
    }
    return found;
}

const json& native_index_sources(NativeSourceCatalog& catalog) {
    if (catalog.reading && !catalog.index.contains("sources")) {
        catalog.index["sources"] = build_json_part(catalog.reading->sources, "native source index");
    }
    return catalog.index.at("sources");
}

NativeProfile& read_native_profile(NativeSourceCatalog& catalog, std::string_view profile_path) {
    if (const auto cached = catalog.profile_cache.find(profile_path); cached != catalog.profile_cache.end()) {
        return cached->second;
    }
    const std::string text = read_native_source_text(catalog.root, catalog.opened_root, profile_path);
    NativeProfile profile;
    auto reading = std::make_shared<ProfileReading>();
    const std::optional<simdjson::dom::element> root = parse_json_dom_kept(text, catalog.scratch, reading->document);
    if (root && root->is_object()) {
        const simdjson::dom::object object = root->get_object().value_unsafe();
        reading->members.reserve(object.size());
        for (const simdjson::dom::key_value_pair member : object) {
            reading->members.emplace_back(member.key, member.value);
        }
        profile.reading = std::move(reading);
    } else {
        profile.built = parse_json_object_text(text, "native profile", &catalog.scratch);
    }
    return catalog.profile_cache.emplace(profile_path, std::move(profile)).first->second;
}

const json& load_native_profile_cached(NativeSourceCatalog& catalog, std::string_view profile_path) {
    NativeProfile& profile = read_native_profile(catalog, profile_path);
    if (profile.built.is_null()) profile.built = build_json_part(profile.reading->document.root(), "native profile");
    return profile.built;
}

const json* find_profile_member(NativeProfile& profile, std::string_view key) {
    if (!profile.built.is_null()) {
        const auto found = profile.built.find(key);
        return found == profile.built.end() ? nullptr : &*found;
    }
    ProfileReading& reading = *profile.reading;
    if (const auto built = reading.built_members.find(key); built != reading.built_members.end()) {
        return &built->second;
    }
    const auto member = std::find_if(reading.members.rbegin(), reading.members.rend(),
                                     [&](const ReadMember& read) { return read.first == key; });
    if (member == reading.members.rend()) return nullptr;
    json built = build_json_part(member->second, "native profile");
    return &reading.built_members.emplace(member->first, std::move(built)).first->second;
}

std::size_t count_profile_members(const NativeProfile& profile) {
    return profile.built.is_null() ? profile.reading->members.size() : profile.built.size();
}

void add_missing_profile_members(const NativeProfile& profile, json::object_t& settings,
                                 const std::function<bool(std::string_view)>& keep) {
    if (!profile.built.is_null()) {
        for (const auto& [key, value] : profile.built.get_ref<const json::object_t&>()) {
            if (keep(key)) settings.try_emplace(key, value);
        }
        return;
    }
    // From the end, so that of a repeated key the last value is the one placed. A profile lists its
    // keys mostly in order, so a key's place is most often just before the last key's place: that
    // is tried first, and searched for only where it fails.
    auto last = settings.end();
    for (auto member = profile.reading->members.rbegin(); member != profile.reading->members.rend(); ++member) {
        const auto& [key, value] = *member;
        auto place = settings.end();
        if (last != settings.end() && last != settings.begin() && key < last->first) {
            const auto before = std::prev(last);
            if (before->first < key) {
                place = last;
            } else if (before->first == key) {
                place = before;
            }
        }
        if (place == settings.end()) place = settings.lower_bound(key);
        if ((place == settings.end() || place->first != key) && keep(key)) {
            place = settings.emplace_hint(place, key, build_json_part(value, "native profile"));
        }
        last = place;
    }
}

void for_each_profile_key(const NativeProfile& profile, const std::function<void(std::string_view)>& visit) {
    if (!profile.built.is_null()) {
        for (const auto& member : profile.built.get_ref<const json::object_t&>()) visit(member.first);
        return;
    }
    for (const auto& member : profile.reading->members) visit(member.first);
}

}  // namespace zorvik
