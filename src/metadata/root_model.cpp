/*
 * Validates a package dialect's namespace list, root metadata list and list of external metadata
 * names, then combines them with the merge policy into one root model object. build_root_model
 * fetches all four members first. check_namespaces and check_root_metadata then inspect each
 * entry, and external_metadata_of resolves the names against the index that check_root_metadata
 * returns. That index holds pointers into the dialect's own array, so it is only used inside
 * build_root_model while package_dialect is alive. Every refusal goes through
 * throw_metadata_components_error.
 */
#include <map>
#include <set>
#include <string>

#include "metadata/field_checks.hpp"
#include "metadata/package_descriptors.hpp"
#include "metadata/strict_input.hpp"

namespace zorvik {
namespace {

void check_namespaces(const json& namespaces) {
    // Only prefixes are compared for duplicates; two entries may share a uri.
    std::set<std::string, std::less<>> prefixes;
    for (const json& entry : namespaces) {
        if (!entry.is_object()) throw_metadata_components_error("package dialect.namespaces entries must be objects");
        std::string prefix = require_metadata_text(entry, "prefix", "namespace", false);
        require_metadata_text(entry, "uri", "namespace", false);
        if (!prefixes.insert(std::move(prefix)).second) {
            throw_metadata_components_error("package dialect.namespaces contains duplicate prefixes");
        }
    }
}

// The entries by their (unique) names, so that naming the external ones stays linear.
std::map<std::string, const json*, std::less<>> check_root_metadata(const json& root_metadata) {
    std::map<std::string, const json*, std::less<>> entries;
    for (const json& entry : root_metadata) {
        if (!entry.is_object()) throw_metadata_components_error("package dialect.root_metadata entries must be objects");
        std::string name = require_metadata_text(entry, "name", "root metadata", false);
        require_metadata_text(entry, "value", "root metadata", true);
        // emplace leaves the first entry in place on a repeat, and the repeat is refused; the
        // stored pointer addresses the entry inside root_metadata, not a copy.
        if (!entries.emplace(std::move(name), &entry).second) {
            throw_metadata_components_error("package dialect.root_metadata contains duplicate names");
        }
    }
    return entries;
}

json external_metadata_of(const json& names, const std::map<std::string, const json*, std::less<>>& root_metadata) {
    json external = json::array();
    std::set<std::string, std::less<>> seen;
    for (const json& entry : names) {
        // The type is checked before get_ref, which would otherwise raise the JSON library's type
        // error instead of this message.
        if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) {
            throw_metadata_components_error("package dialect.root_external_metadata_names entries must be non-empty text");
        }
        const std::string& name = entry.get_ref<const std::string&>();
        if (!seen.insert(name).second) {
            throw_metadata_components_error("package dialect.root_external_metadata_names contains duplicate names");
        }
        const auto found = root_metadata.find(name);
        if (found == root_metadata.end()) {
            throw_metadata_components_error("package dialect.root_external_metadata_names references unknown root metadata: " +
                                            name);
        }
        // Copies the whole entry (name and value), so the result follows the order of the names
        // list: names ["b", "a"] give the b entry, then the a entry.
        external.push_back(*found->second);
    }
    return external;
}

}  // namespace

json build_root_model(const json& package_dialect) {
    const json& namespaces = require_array(package_dialect, "namespaces", "package dialect", false);
    const json& root_metadata = require_array(package_dialect, "root_metadata", "package dialect", false);
    const json& external_names = require_array(package_dialect, "root_external_metadata_names", "package dialect", true);
    std::string merge_policy = require_metadata_text(package_dialect, "root_metadata_merge_policy", "package dialect", false);
    check_namespaces(namespaces);
    const auto entries_by_name = check_root_metadata(root_metadata);

    json root_model = json::object();
    root_model["external_metadata"] = external_metadata_of(external_names, entries_by_name);
    root_model["merge_policy"] = std::move(merge_policy);
    root_model["metadata"] = root_metadata;
    root_model["namespaces"] = namespaces;
    return root_model;
}

}  // namespace zorvik
