/*
 * Checks the target's content_types, which must be a non-empty array. Each entry must be an object
 * with non-empty extension and media_type texts, and no extension may repeat. The array is
 * returned as given.
 */
#include <set>
#include <string>

#include "metadata/field_checks.hpp"
#include "metadata/package_descriptors.hpp"
#include "metadata/strict_input.hpp"

namespace zorvik {

json build_content_types(const json& metadata_components) {
    const json& content_types = require_array(metadata_components, "content_types", "target metadata components", false);
    std::set<std::string, std::less<>> extensions;
    for (std::size_t i = 0; i < content_types.size(); ++i) {
        const json& entry = content_types.at(i);
        const std::string label = "target metadata components.content_types[" + std::to_string(i) + "]";
        if (!entry.is_object()) throw_metadata_components_error(label + " must be an object");
        std::string extension = require_metadata_text(entry, "extension", label, false);
        require_metadata_text(entry, "media_type", label, false);
        // Extensions are compared by exact bytes, so two that differ only in letter case both
        // pass.
        if (!extensions.insert(std::move(extension)).second) {
            throw_metadata_components_error("target metadata components contain duplicate content-type extensions");
        }
    }
    return content_types;
}

}  // namespace zorvik
