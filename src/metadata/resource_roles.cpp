/*
 * Resolves the target's declared resources into ResourceRoleRecord values, optionally filtered by
 * the request's resource_roles. It also derives the field-to-path object that the model settings
 * writer puts on the plate. Each resource needs a role, a path and a media_type, with a relative
 * path and a role unique among all entries. Model fields are checked against required_model_fields
 * and must be unique among kept records. After the loop, every requested role must have been
 * found, and every required role must name a declared resource.
 */
#include "metadata/resource_roles.hpp"

#include <set>

#include "metadata/field_checks.hpp"
#include "metadata/strict_input.hpp"
#include "metadata/text_checks.hpp"

namespace zorvik {
namespace {

constexpr std::string_view components_label = "target metadata components";

// Only the values are checked here; the role names are matched against the resources later.
void check_required_model_fields(const json& required) {
    for (const auto& [role, field] : required.items()) {
        if (!field.is_string() || field.get_ref<const std::string&>().empty()) {
            throw_metadata_components_error("target metadata components.required_model_fields must map roles to non-empty text");
        }
    }
}

// A role listed twice collapses into one set entry.
std::set<std::string, std::less<>> read_requested_roles(const json& request) {
    std::set<std::string, std::less<>> roles;
    for (const json& entry : require_array(request, "resource_roles", "request", true)) {
        if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) {
            throw_metadata_components_error("request.resource_roles must contain non-empty text");
        }
        roles.insert(entry.get<std::string>());
    }
    return roles;
}

// The model field the entry declares (empty when none), checked against the role's required one.
std::string read_model_field(const json& entry, const std::string& label, const std::string& role, const json* required) {
    const json* expected = nullptr;
    if (required != nullptr) {
        const auto found = required->find(role);
        if (found != required->end()) expected = &*found;
    }
    // When the required mapping lists the role, the entry must give exactly that field. Otherwise
    // any field, or none, is accepted.
    if (entry.contains("model_field")) {
        std::string field = require_metadata_text(entry, "model_field", label, false);
        if (expected != nullptr && field != expected->get_ref<const std::string&>()) {
            throw_metadata_components_error(label + ".model_field for role " + role + " must be " +
                                            expected->get<std::string>());
        }
        return field;
    }
    if (expected != nullptr) {
        throw_metadata_components_error(label + ".model_field is required for role " + role + " (expected " +
                                        expected->get<std::string>() + ")");
    }
    return {};
}

// The target is the resource path with a leading slash: a path "Metadata/a.png" gives
// "/Metadata/a.png".
json read_relationship(const json& entry, const std::string& label, const std::string& path) {
    const json& declared = require_object(entry, "relationship", label);
    json relationship = json::object();
    relationship["source"] = require_metadata_text(declared, "source", label, true);
    relationship["id"] = require_metadata_text(declared, "id", label, false);
    relationship["type"] = require_metadata_text(declared, "type", label, false);
    relationship["target"] = "/" + path;
    return relationship;
}

}  // namespace

std::vector<ResourceRoleRecord> resolve_resource_roles(const json& metadata_components, const json& request) {
    const json& resources = require_array(metadata_components, "resources", components_label, false);
    const json* required = nullptr;
    if (metadata_components.contains("required_model_fields")) {
        required = &require_object(metadata_components, "required_model_fields", components_label);
        check_required_model_fields(*required);
    }
    // The presence of resource_roles turns filtering on, so an empty list keeps no resources.
    const bool filtered = request.contains("resource_roles");
    std::set<std::string, std::less<>> requested;
    if (filtered) requested = read_requested_roles(request);

    std::vector<ResourceRoleRecord> records;
    std::set<std::string, std::less<>> roles;
    std::set<std::string, std::less<>> model_fields;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const json& entry = resources.at(i);
        const std::string label = "target metadata components.resources[" + std::to_string(i) + "]";
        if (!entry.is_object()) throw_metadata_components_error(label + " must be an object");
        ResourceRoleRecord record;
        record.role = require_metadata_text(entry, "role", label, false);
        record.path = require_metadata_text(entry, "path", label, false);
        record.media_type = require_metadata_text(entry, "media_type", label, false);
        require_relative_resource_path(record.path, label + ".path");
        // Role uniqueness and the model field check apply to every entry, including those the
        // filter drops.
        if (!roles.insert(record.role).second) {
            throw_metadata_components_error("target metadata components contain duplicate resource roles");
        }
        record.model_field = read_model_field(entry, label, record.role, required);
        if (filtered) {
            const auto wanted = requested.find(record.role);
            // Each role is erased once it is found, so any names left after the loop are unknown
            // roles.
            if (wanted == requested.end()) continue;
            requested.erase(wanted);
        }
        // Model fields are compared only among the records that are kept.
        if (!record.model_field.empty() && !model_fields.insert(record.model_field).second) {
            throw_metadata_components_error("target metadata components contain duplicate model fields");
        }
        if (entry.contains("relationship")) record.relationship = read_relationship(entry, label, record.path);
        records.push_back(std::move(record));
    }
    // Any role still left was requested but matches no declared resource.
    if (!requested.empty()) {
        throw_metadata_components_error("request.resource_roles contains an unknown target resource role");
    }
    if (required != nullptr) {
        // Required roles are matched against all declared roles, not only the kept ones.
        for (const auto& [role, field] : required->items()) {
            if (roles.find(role) == roles.end()) {
                throw_metadata_components_error("target metadata components.required_model_fields references unknown role " +
                                                role + " (expected " + field.get<std::string>() + ")");
            }
        }
    }
    return records;
}

// Records without a model field are skipped. Kept fields are unique, so no entry overwrites
// another.
json build_model_field_paths(const std::vector<ResourceRoleRecord>& records) {
    json paths = json::object();
    for (const ResourceRoleRecord& record : records) {
        if (!record.model_field.empty()) paths[record.model_field] = record.path;
    }
    return paths;
}

// Returns the first entry whose name is text equal to `name`, or end() if none matches. Every
// entry reached must be an object with a `name` member, as at() requires.
json::const_iterator find_item_by_name(const json& items, std::string_view name) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        const json& entry_name = it->at("name");
        if (entry_name.is_string() && entry_name.get_ref<const std::string&>() == name) return it;
    }
    return items.end();
}

}  // namespace zorvik
