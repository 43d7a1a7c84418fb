#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// The parts one composition puts into the package, with roles and paths kept unique.
struct ComponentPlan {
    json parts = json::array();  // ComponentPart objects in the order they were added
    std::map<std::string, std::string, std::less<>> role_paths;
    std::set<std::string, std::less<>> paths;
};

// Appends {role, path, media_type, <content_key>: value}; a role or path already in the plan
// is refused and leaves the plan as it was.
void add_component_part(ComponentPlan& plan, std::string_view role, std::string_view path, std::string_view media_type,
                        std::string_view content_key, std::string_view value);
// The content (a whole member, often the largest value of the call) is moved into the part.
void add_component_part_with_content(ComponentPlan& plan, std::string_view role, std::string_view path,
                                     std::string_view media_type, std::string content);

// Whether the optional component `name` of `metadata_components` is written for this many
// model objects: the descriptor must exist and its `min_objects` (default 1) be reached.
// A descriptor that is no object, or a `min_objects` that is no number, fails with the JSON
// library's type error.
bool component_enabled(const json& metadata_components, std::string_view name, std::size_t object_count);

}  // namespace zorvik
