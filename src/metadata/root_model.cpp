#include <set>
#include <string>

#include "metadata/field_checks.hpp"
#include "metadata/package_descriptors.hpp"
#include "metadata/resource_roles.hpp"
#include "metadata/strict_input.hpp"

namespace zorvik {
namespace {

void check_namespaces(const json& namespaces) {
    std::set<std::string, std::less<>> prefixes;
    for (const json& entry : namespaces) {
        if (!entry.is_object()) raise_metadata_components_error("package dialect.namespaces entries must be objects");
        std::string prefix = require_metadata_text(entry, "prefix", "namespace", false);
        require_metadata_text(entry, "uri", "namespace", false);
        if (!prefixes.insert(std::move(prefix)).second) {
            raise_metadata_components_error("package dialect.namespaces contains duplicate prefixes");
        }
    }
}

void check_root_metadata(const json& root_metadata) {
    std::set<std::string, std::less<>> names;
    for (const json& entry : root_metadata) {
        if (!entry.is_object()) raise_metadata_components_error("package dialect.root_metadata entries must be objects");
        std::string name = require_metadata_text(entry, "name", "root metadata", false);
        require_metadata_text(entry, "value", "root metadata", true);
        if (!names.insert(std::move(name)).second) {
            raise_metadata_components_error("package dialect.root_metadata contains duplicate names");
        }
    }
}

json external_metadata_of(const json& names, const json& root_metadata) {
    json external = json::array();
    std::set<std::string, std::less<>> seen;
    for (const json& entry : names) {
        if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) {
            raise_metadata_components_error("package dialect.root_external_metadata_names entries must be non-empty text");
        }
        const std::string& name = entry.get_ref<const std::string&>();
        if (!seen.insert(name).second) {
            raise_metadata_components_error("package dialect.root_external_metadata_names contains duplicate names");
        }
        const auto found = find_item_by_name(root_metadata, name);
        if (found == root_metadata.end()) {
            raise_metadata_components_error("package dialect.root_external_metadata_names references unknown root metadata: " +
                                            name);
        }
        external.push_back(*found);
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
    check_root_metadata(root_metadata);

    json root_model = json::object();
    root_model["external_metadata"] = external_metadata_of(external_names, root_metadata);
    root_model["merge_policy"] = std::move(merge_policy);
    root_model["metadata"] = root_metadata;
    root_model["namespaces"] = namespaces;
    return root_model;
}

}  // namespace zorvik
