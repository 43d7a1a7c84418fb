/*
 * Collects the parts one composition writes into a package and decides whether optional components
 * are enabled. Both public adders go through add_part, which refuses a role or path already
 * recorded. Otherwise it appends the part object and records its role and path, so the two lookups
 * follow the parts array. component_enabled compares the model object count with a descriptor's
 * min_objects, which is converted here without undefined behaviour.
 */
#include "metadata/component_plan.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "common/value_readers.hpp"
#include "metadata/strict_input.hpp"

namespace zorvik {
namespace {

// `min_objects` as the library would convert it to an unsigned count, without the undefined
// conversion of a negative or oversized real: those can never be reached.
std::uint64_t min_objects_of(const json& descriptor) {
    // A count no object total can reach, so a component given this value stays off.
    constexpr std::uint64_t unreachable = std::numeric_limits<std::uint64_t>::max();
    // A non-object descriptor is left to the library's value(), which raises its own error for it.
    if (!descriptor.is_object()) return descriptor.value("min_objects", std::uint64_t{1});
    const auto found = descriptor.find("min_objects");
    if (found == descriptor.end()) return 1;
    const json& value = *found;
    if (value.is_number_float()) {
        const double whole = std::trunc(value.get<double>());
        // For example, 2.9 truncates to 2, and -0.5 truncates to -0.0, which is not below 0.0 and
        // yields 0. NaN, negatives and values of 2^64 or more become unreachable.
        if (std::isnan(whole) || whole < 0.0 || whole >= 18446744073709551616.0) return unreachable;
        return static_cast<std::uint64_t>(whole);
    }
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    // A negative integer becomes unreachable instead of wrapping to a huge count.
    if (value.is_number_integer() && !read_nonnegative_integer(value)) return unreachable;
    return value.get<std::uint64_t>();  // other types fail with the library's error
}

void add_part(ComponentPlan& plan, std::string_view role, std::string_view path, std::string_view media_type,
              std::string_view content_key, json value) {
    // Both lookups are checked before anything changes, so a refused part leaves the plan
    // untouched.
    if (plan.role_paths.find(role) != plan.role_paths.end() || plan.paths.find(path) != plan.paths.end()) {
        throw_metadata_components_error("metadata component plan contains a duplicate part role or path");
    }
    json part = json::object();
    part["role"] = role;
    part["path"] = path;
    part["media_type"] = media_type;
    // The caller chooses the content key; add_component_part_with_content always passes "content".
    part[std::string(content_key)] = std::move(value);
    plan.parts.push_back(std::move(part));
    plan.role_paths.emplace(role, path);
    plan.paths.emplace(path);
}

}  // namespace

void add_component_part(ComponentPlan& plan, std::string_view role, std::string_view path, std::string_view media_type,
                        std::string_view content_key, std::string_view value) {
    add_part(plan, role, path, media_type, content_key, json(value));
}

void add_component_part_with_content(ComponentPlan& plan, std::string_view role, std::string_view path,
                                     std::string_view media_type, std::string content) {
    add_part(plan, role, path, media_type, "content", json(std::move(content)));
}

bool component_enabled(const json& metadata_components, std::string_view name, std::size_t object_count) {
    const auto found = metadata_components.find(name);
    if (found == metadata_components.end()) return false;
    return object_count >= min_objects_of(*found);
}

}  // namespace zorvik
