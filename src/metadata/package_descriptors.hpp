#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/json_parse.hpp"
#include "metadata/component_plan.hpp"
#include "metadata/request_objects.hpp"
#include "metadata/resource_roles.hpp"

namespace zorvik {

// The target's content types, checked (objects, texts, unique extensions) and copied.
json build_content_types(const json& metadata_components);

// {namespaces, metadata, external_metadata, merge_policy} of the package's root model.
json build_root_model(const json& package_dialect);

// Relationships from the model to the parts of the finished plan named by the target's
// `part_roles`, then those the emitted resources declare.
json build_model_relationships(const json& metadata_components, std::size_t object_count,
                               const std::vector<ResourceRoleRecord>& resources, const ComponentPlan& plan);

// One build item per merged object, each with the target's shared item properties: the JSON text
// of the description's build_items array.
std::string build_items_text(const std::vector<MetadataObjectRecord>& records, const json& metadata_components);

}  // namespace zorvik
