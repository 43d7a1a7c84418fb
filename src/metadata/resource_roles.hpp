#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// One resource part the package carries (a thumbnail, for instance); the caller supplies its bytes.
struct ResourceRoleRecord {
    std::string role;
    std::string path;
    std::string media_type;
    std::string model_field;  // empty when the resource declares none
    json relationship;        // null, or {id, source, target, type}
};

// The target's `resources`, checked whole, kept in their order and filtered by the request's
// optional `resource_roles`.
std::vector<ResourceRoleRecord> resolve_resource_roles(const json& metadata_components, const json& request);

// Model field -> resource path, for the emitted resources that declare a model field.
json build_model_field_paths(const std::vector<ResourceRoleRecord>& records);

// The first entry of `items` whose `name` equals `name`, or items.end(). Entries must be
// objects with a `name` (else the JSON library's error).
json::const_iterator find_item_by_name(const json& items, std::string_view name);

}  // namespace zorvik
