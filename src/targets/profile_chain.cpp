#include "targets/profile_chain.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "common/input_readers.hpp"

namespace zorvik {
namespace {

// Pops the profile from the chain stack on every way out, a failure included.
class VisitedEntry {
public:
    VisitedEntry(std::vector<std::string>& visited, const std::string& path) : visited_(visited) {
        visited_.push_back(path);
    }
    ~VisitedEntry() { visited_.pop_back(); }
    VisitedEntry(const VisitedEntry&) = delete;
    VisitedEntry& operator=(const VisitedEntry&) = delete;

private:
    std::vector<std::string>& visited_;
};

// The parent's preset name; null, empty or absent means no parent.
const std::string* inherited_preset_name(const json& profile, const std::string& path) {
    const auto inherits = profile.find("inherits");
    if (inherits == profile.end() || inherits->is_null()) return nullptr;
    if (!inherits->is_string()) throw_project_settings_error("native profile inherits field must be text: " + path);
    const std::string& name = inherits->get_ref<const std::string&>();
    return name.empty() ? nullptr : &name;
}

std::vector<std::string> included_preset_names(const json& profile, const std::string& path) {
    std::vector<std::string> names;
    const auto include = profile.find("include");
    if (include == profile.end() || include->is_null()) return names;
    if (include->is_string()) {
        names.push_back(include->get<std::string>());
        return names;
    }
    if (!include->is_array()) throw_project_settings_error("native profile include must be text or an array: " + path);
    names.reserve(include->size());
    for (const json& name : *include) {
        if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
            throw_project_settings_error("native profile include must contain preset names: " + path);
        }
        names.push_back(name.get<std::string>());
    }
    return names;
}

// Charges the members of a flattened profile against the catalog's budget: every profile
// flattened keeps its own copy, so many profiles over one large base would multiply it.
void charge_members(NativeSourceCatalog& catalog, std::size_t members) {
    catalog.resolved_members += members;
    if (catalog.resolved_members > max_resolved_profile_members) {
        throw_project_settings_error("native profile chains resolve more than 1048576 settings");
    }
}

// The profile path recorded in the index for the edge kind ("inherits" or "include") + ":" + name.
std::string lookup_profile_reference(const json& index, std::string_view profile_path, std::string_view kind,
                                     std::string_view name) {
    const auto references = index.find("references");
    if (references != index.end() && references->is_object()) {
        const auto edges = references->find(profile_path);
        if (edges != references->end() && edges->is_object()) {
            const std::string key = std::string(kind) + ":" + std::string(name);
            const auto edge = edges->find(key);
            if (edge != edges->end() && edge->is_string()) return edge->get<std::string>();
            throw_project_settings_error("native profile source has no exact recorded " + std::string(kind) +
                                         " edge for '" + std::string(name) + "' in " + std::string(profile_path));
        }
    }
    throw_project_settings_error("native profile source has no recorded inheritance/include map: " +
                                 std::string(profile_path));
}

// Checks a profile's chain and records its height; the settings are flattened afterwards.
// A chain walked once is reused wherever it is reached again (a diamond), as long as it
// still fits below the depth limit there; otherwise it is walked again so that the failure
// names the same profile as a fresh walk would.
std::size_t walk_chain(NativeSourceCatalog& catalog, const std::string& path, std::vector<std::string>& visited) {
    if (const auto done = catalog.resolved_chains.find(path);
        done != catalog.resolved_chains.end() && visited.size() + done->second.height <= max_profile_chain_depth) {
        return done->second.height;
    }
    if (visited.size() >= max_profile_chain_depth || std::find(visited.begin(), visited.end(), path) != visited.end()) {
        throw_project_settings_error("cyclic or excessively deep native profile chain at " + path);
    }
    const VisitedEntry entry(visited, path);
    const json& profile = load_native_profile_cached(catalog, path);
    std::size_t height = 1;
    const auto reach = [&](const std::string& kind, const std::string& name) {
        const std::string next = lookup_profile_reference(catalog.index, path, kind, name);
        height = std::max(height, walk_chain(catalog, next, visited) + 1);
        ++catalog.resolved_chains.find(next)->second.referrers;
    };
    if (const std::string* parent_name = inherited_preset_name(profile, path)) reach("inherits", *parent_name);
    for (const std::string& name : included_preset_names(profile, path)) reach("include", name);
    // A walk repeated for depth ends in a failure: an earlier entry is kept as it is.
    catalog.resolved_chains.emplace(path, ResolvedChain{json(), height, 0});
    return height;
}

using SeenProfiles = std::set<std::string, std::less<>>;

void collect_backwards(NativeSourceCatalog& catalog, const std::string& path, SeenProfiles& seen,
                       json::object_t& settings);

// The layers below a profile's own members, last first: its includes from the last to the
// first, then its parent chain. The walk has checked every edge, so none fails here.
void collect_below(NativeSourceCatalog& catalog, const std::string& path, const json& profile, SeenProfiles& seen,
                   json::object_t& settings) {
    const std::vector<std::string> names = included_preset_names(profile, path);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        collect_backwards(catalog, lookup_profile_reference(catalog.index, path, "include", *name), seen, settings);
    }
    if (const std::string* parent_name = inherited_preset_name(profile, path)) {
        collect_backwards(catalog, lookup_profile_reference(catalog.index, path, "inherits", *parent_name), seen,
                          settings);
    }
}

// The flat settings of a walked profile, built on first use and kept in the catalog.
const json& flat_settings(NativeSourceCatalog& catalog, const std::string& path) {
    ResolvedChain& chain = catalog.resolved_chains.find(path)->second;
    if (chain.settings.is_null()) {
        const json& profile = load_native_profile_cached(catalog, path);
        json::object_t settings = profile.get_ref<const json::object_t&>();
        SeenProfiles seen{path};
        collect_below(catalog, path, profile, seen, settings);
        charge_members(catalog, settings.size());
        chain.settings = std::move(settings);
    }
    return chain.settings;
}

// A profile's settings are its layers overlaid in order: parent chain, includes, own members.
// Each key takes its value from the last layer that has it, so the layers are read backwards
// and a key is kept once set. A profile met again adds nothing then (its later occurrence set
// all its keys), so each profile of a diamond is read once; one that several profiles reach
// is flattened once and its settings reused.
void collect_backwards(NativeSourceCatalog& catalog, const std::string& path, SeenProfiles& seen,
                       json::object_t& settings) {
    if (!seen.insert(path).second) return;
    const ResolvedChain& chain = catalog.resolved_chains.find(path)->second;
    if (!chain.settings.is_null() || chain.referrers > 1) {
        for (const auto& [key, value] : flat_settings(catalog, path).get_ref<const json::object_t&>()) {
            settings.try_emplace(key, value);
        }
        return;
    }
    const json& profile = load_native_profile_cached(catalog, path);
    for (const auto& [key, value] : profile.get_ref<const json::object_t&>()) settings.try_emplace(key, value);
    collect_below(catalog, path, profile, seen, settings);
}

}  // namespace

const json& resolve_profile_chain(NativeSourceCatalog& catalog, const std::string& profile_path,
                                  std::vector<std::string>& visited) {
    walk_chain(catalog, profile_path, visited);
    return flat_settings(catalog, profile_path);
}

const json& resolve_native_profile(NativeSourceCatalog& catalog, const std::string& profile_path) {
    std::vector<std::string> visited;
    return resolve_profile_chain(catalog, profile_path, visited);
}

}  // namespace zorvik
