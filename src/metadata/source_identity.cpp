/*
 * Refuses a merged object whose source root metadata lacks the target's identity. The identity
 * name and value come from merged_source_identity when the dialect has it, else from
 * source_identity. A source passes when its value under that name equals either the identity value
 * or the target root model's own value for that name.
 */
#include "metadata/source_identity.hpp"

#include <string>

#include "common/message_excerpt.hpp"
#include "metadata/field_checks.hpp"
#include "metadata/resource_roles.hpp"
#include "metadata/strict_input.hpp"

namespace zorvik {

void check_source_identity(const std::vector<MetadataObjectRecord>& records, const json& package_dialect,
                           const json& root_model) {
    const char* const member =
        package_dialect.contains("merged_source_identity") ? "merged_source_identity" : "source_identity";
    const json& identity = require_object(package_dialect, member, "package dialect");
    const std::string name = require_metadata_text(identity, "name", "package dialect.source_identity", false);
    const std::string value = require_metadata_text(identity, "value", "package dialect.source_identity", false);

    const json& root_metadata = root_model.at("metadata");
    const auto own_entry = find_item_by_name(root_metadata, name);
    // With identity X=v1 and target root metadata X=v2, sources holding v1 or v2 pass, while v3 or
    // no X fails; with no target entry, only v1 passes.
    const json* own_value = own_entry != root_metadata.end() ? &own_entry->at("value") : nullptr;

    for (const MetadataObjectRecord& record : records) {
        const json& source_metadata = *record.source_root_metadata;
        const auto found = source_metadata.find(name);
        const bool matches = found != source_metadata.end() &&
                             (*found == value || (own_value != nullptr && *found == *own_value));
        if (!matches) {
            throw_metadata_components_error(record.label + " source identity does not match target " + quote_excerpt(name) +
                                            "=" + quote_excerpt(value));
        }
    }
}

}  // namespace zorvik
