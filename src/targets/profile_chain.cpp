#include "targets/profile_chain.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "common/input_readers.hpp"
#include "targets/native_sources.hpp"
#include "targets/targets.hpp"

namespace zorvik {
namespace {

// The profiles being walked, outermost first; views of the caller's path and the index's edges.
using VisitedProfiles = std::vector<std::string_view>;

// Pops the profile from the chain stack on every way out, a failure included.
class VisitedEntry {
public:
    VisitedEntry(VisitedProfiles& visited, std::string_view path) : visited_(visited) { visited_.push_back(path); }
    ~VisitedEntry() { visited_.pop_back(); }
    VisitedEntry(const VisitedEntry&) = delete;
    VisitedEntry& operator=(const VisitedEntry&) = delete;

private:
    VisitedProfiles& visited_;
};

// The parent's preset name; null, empty or absent means no parent.
const std::string* inherited_preset_name(NativeProfile& profile, std::string_view path) {
    const json* inherits = find_profile_member(profile, "inherits");
    if (inherits == nullptr || inherits->is_null()) return nullptr;
    if (!inherits->is_string()) {
        throw_project_settings_error("native profile inherits field must be text: " + std::string(path));
    }
    const std::string& name = inherits->get_ref<const std::string&>();
    return name.empty() ? nullptr : &name;
}

std::vector<std::string_view> included_preset_names(NativeProfile& profile, std::string_view path) {
    std::vector<std::string_view> names;
    const json* include = find_profile_member(profile, "include");
    if (include == nullptr || include->is_null()) return names;
    if (include->is_string()) {
        names.push_back(include->get_ref<const std::string&>());
        return names;
    }
    if (!include->is_array()) {
        throw_project_settings_error("native profile include must be text or an array: " + std::string(path));
    }
    names.reserve(include->size());
    for (const json& name : *include) {
        if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
            throw_project_settings_error("native profile include must contain preset names: " + std::string(path));
        }
        names.push_back(name.get_ref<const std::string&>());
    }
    return names;
}

// Sizes past the budget all count alike, so a bound stops just above it; the sums along every
// path of a chain of diamonds would otherwise overflow.
std::size_t capped_sum(std::size_t first, std::size_t second) {
    return std::min(first + second, max_resolved_profile_members + 1);
}

// Checks a profile's chain and records its layers and height. A chain walked once is reused
// wherever it is reached again (a diamond), as long as it still fits below the depth limit
// there; otherwise it is walked again so that the failure names the same profile as a fresh
// walk would.
ResolvedChain& walk_chain(NativeSourceCatalog& catalog, std::string_view path, VisitedProfiles& visited) {
    if (const auto done = catalog.resolved_chains.find(path);
        done != catalog.resolved_chains.end() && visited.size() + done->second.height <= max_profile_chain_depth) {
        return done->second;
    }
    if (visited.size() >= max_profile_chain_depth || std::find(visited.begin(), visited.end(), path) != visited.end()) {
        throw_project_settings_error("cyclic or excessively deep native profile chain at " + std::string(path));
    }
    const VisitedEntry entry(visited, path);
    ResolvedChain walked;
    walked.profile = &read_native_profile(catalog, path);
    walked.members_bound = capped_sum(count_profile_members(*walked.profile), 0);
    const auto reach = [&](std::string_view kind, std::string_view name) {
        ResolvedChain& next = walk_chain(catalog, lookup_profile_reference(catalog, path, kind, name), visited);
        ++next.referrers;
        walked.height = std::max(walked.height, next.height + 1);
        walked.members_bound = capped_sum(walked.members_bound, next.members_bound);
        return &next;
    };
    ResolvedChain* parent = nullptr;
    if (const std::string* parent_name = inherited_preset_name(*walked.profile, path)) {
        parent = reach("inherits", *parent_name);
    }
    for (const std::string_view name : included_preset_names(*walked.profile, path)) {
        walked.below.push_back(reach("include", name));
    }
    std::reverse(walked.below.begin(), walked.below.end());
    if (parent != nullptr) walked.below.push_back(parent);
    // A walk repeated for depth ends in a failure: an earlier entry is kept as it is.
    return catalog.resolved_chains.emplace(std::string(path), std::move(walked)).first->second;
}

void append_layers(ResolvedChain& chain, std::size_t traversal, ProfileLayers& layers) {
    layers.push_back(chain.profile);
    for (ResolvedChain* next : chain.below) {
        if (next->mark == traversal) continue;
        next->mark = traversal;
        append_layers(*next, traversal, layers);
    }
}

// Each key takes its value from the first layer that has it. A profile met again adds nothing
// then (its earlier occurrence held all its keys), so each profile of a diamond is read once.
ProfileLayers chain_layers(NativeSourceCatalog& catalog, ResolvedChain& chain) {
    const std::size_t traversal = ++catalog.traversals;
    chain.mark = traversal;
    ProfileLayers layers;
    append_layers(chain, traversal, layers);
    return layers;
}

std::size_t distinct_members(NativeSourceCatalog& catalog, ResolvedChain& chain) {
    std::unordered_set<std::string_view> keys;
    for (const NativeProfile* layer : chain_layers(catalog, chain)) {
        for_each_profile_key(*layer, [&](std::string_view key) { keys.insert(key); });
    }
    return keys.size();
}

// Charges a flattened profile's members against the catalog's budget: first by its bound, and
// only once the bounds pass the budget are the profiles charged so far counted exactly.
void charge_members(NativeSourceCatalog& catalog, ResolvedChain& chain) {
    chain.charged = true;
    catalog.resolved_members += chain.members_bound;
    catalog.bounded_charges.push_back(&chain);
    if (catalog.resolved_members <= max_resolved_profile_members) return;
    for (ResolvedChain* bounded : catalog.bounded_charges) {
        catalog.resolved_members -= bounded->members_bound;
        catalog.resolved_members += distinct_members(catalog, *bounded);
    }
    catalog.bounded_charges.clear();
    if (catalog.resolved_members > max_resolved_profile_members) {
        throw_project_settings_error("native profile chains resolve more than 1048576 settings");
    }
}

// The profiles below a chain that its flattening holds flattened too: each reached by several
// edges is flattened once and shared, unless it lies below a profile flattened before, whose
// settings are taken as they are.
void collect_shared(ResolvedChain& chain, std::size_t traversal, std::vector<ResolvedChain*>& shared) {
    for (ResolvedChain* next : chain.below) {
        if (next->mark == traversal) continue;
        next->mark = traversal;
        if (next->charged) continue;
        if (next->referrers > 1) shared.push_back(next);
        collect_shared(*next, traversal, shared);
    }
}

// The budget counts every profile a call resolves as flattened with its shared profiles, whether
// or not its flat settings are ever built, so the inputs it refuses do not depend on which
// settings a call reads.
void charge_chain(NativeSourceCatalog& catalog, ResolvedChain& chain) {
    if (chain.charged) return;
    const std::size_t traversal = ++catalog.traversals;
    chain.mark = traversal;
    std::vector<ResolvedChain*> shared;
    collect_shared(chain, traversal, shared);
    for (ResolvedChain* profile : shared) charge_members(catalog, *profile);
    charge_members(catalog, chain);
}

ResolvedChain& walk_and_charge(NativeSourceCatalog& catalog, const std::string& profile_path) {
    VisitedProfiles visited;
    ResolvedChain& chain = walk_chain(catalog, profile_path, visited);
    charge_chain(catalog, chain);
    return chain;
}

}  // namespace

namespace {

json flat_settings(NativeSourceCatalog& catalog, ResolvedChain& chain) {
    json::object_t settings;
    add_missing_profile_settings(chain_layers(catalog, chain), settings, [](std::string_view) { return true; });
    return settings;
}

}  // namespace

const json& resolve_native_profile(NativeSourceCatalog& catalog, const std::string& profile_path) {
    ResolvedChain& chain = walk_and_charge(catalog, profile_path);
    if (chain.settings.is_null()) chain.settings = flat_settings(catalog, chain);
    return chain.settings;
}

json flatten_native_profile(NativeSourceCatalog& catalog, const std::string& profile_path) {
    ResolvedChain& chain = walk_and_charge(catalog, profile_path);
    return chain.settings.is_null() ? flat_settings(catalog, chain) : chain.settings;
}

ProfileLayers resolve_native_profile_layers(NativeSourceCatalog& catalog, const std::string& profile_path) {
    return chain_layers(catalog, walk_and_charge(catalog, profile_path));
}

const json* find_profile_setting(const ProfileLayers& layers, std::string_view key) {
    for (NativeProfile* layer : layers) {
        if (const json* value = find_profile_member(*layer, key)) return value;
    }
    return nullptr;
}

void add_missing_profile_settings(const ProfileLayers& layers, json::object_t& settings,
                                  const std::function<bool(std::string_view)>& keep) {
    for (const NativeProfile* layer : layers) add_missing_profile_members(*layer, settings, keep);
}

}  // namespace zorvik
