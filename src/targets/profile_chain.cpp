#include "targets/profile_chain.hpp"

#include <algorithm>
#include <utility>

#include "project_settings/input_readers.hpp"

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

void overlay(json& result, const json& level) {
    for (const auto& [key, value] : level.items()) result[key] = value;
}

// Charges the members about to be copied into a resolved chain against the catalog's budget.
void charge_members(NativeSourceCatalog& catalog, std::size_t members) {
    catalog.resolved_members += members;
    if (catalog.resolved_members > max_resolved_profile_members) {
        throw_project_settings_error("native profile chains resolve more than 1048576 settings");
    }
}

// A chain resolved once is reused wherever it is reached again (a diamond), as long as it
// still fits below the depth limit there; otherwise it is walked again so that the failure
// names the same profile as a fresh walk would.
const ResolvedChain& resolve_chain(NativeSourceCatalog& catalog, const std::string& path,
                                   std::vector<std::string>& visited) {
    if (const auto done = catalog.resolved_chains.find(path);
        done != catalog.resolved_chains.end() && visited.size() + done->second.height <= max_profile_chain_depth) {
        return done->second;
    }
    if (visited.size() >= max_profile_chain_depth || std::find(visited.begin(), visited.end(), path) != visited.end()) {
        throw_project_settings_error("cyclic or excessively deep native profile chain at " + path);
    }
    const VisitedEntry entry(visited, path);
    const json& profile = load_native_profile_cached(catalog, path);
    ResolvedChain resolved{json::object(), 1};

    if (const std::string* parent_name = inherited_preset_name(profile, path)) {
        const std::string parent_path = lookup_profile_reference(catalog.index, path, "inherits", *parent_name);
        const ResolvedChain& parent = resolve_chain(catalog, parent_path, visited);
        charge_members(catalog, parent.settings.size());
        resolved.settings = parent.settings;
        resolved.height = parent.height + 1;
    }
    for (const std::string& name : included_preset_names(profile, path)) {
        const std::string include_path = lookup_profile_reference(catalog.index, path, "include", name);
        const ResolvedChain& included = resolve_chain(catalog, include_path, visited);
        charge_members(catalog, included.settings.size());
        overlay(resolved.settings, included.settings);
        resolved.height = std::max(resolved.height, included.height + 1);
    }
    charge_members(catalog, profile.size());
    overlay(resolved.settings, profile);
    // A walk repeated for depth gives the same settings: an earlier entry, which callers may
    // still be reading, is kept as it is.
    return catalog.resolved_chains.emplace(path, std::move(resolved)).first->second;
}

}  // namespace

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

const json& resolve_profile_chain(NativeSourceCatalog& catalog, const std::string& profile_path,
                                  std::vector<std::string>& visited) {
    return resolve_chain(catalog, profile_path, visited).settings;
}

const json& resolve_native_profile(NativeSourceCatalog& catalog, const std::string& profile_path) {
    std::vector<std::string> visited;
    return resolve_profile_chain(catalog, profile_path, visited);
}

}  // namespace zorvik
