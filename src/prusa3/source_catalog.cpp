/*
 * Lists the PrusaSlicer 3 native source catalog. It reads the catalog once, turns each stored
 * source into its listed form through the same reading, and wraps the list with fixed slicer,
 * schema and slot-policy members and the catalog's own source.
 */
#include "prusa3/prusa3.hpp"

#include <utility>

#include "common/builtin_targets.hpp"
#include "prusa3/catalog.hpp"

namespace zorvik {

json list_prusa3_source_catalog(const std::filesystem::path& native_sources_root) {
    Prusa3CatalogReading reading{native_sources_root, std::nullopt};
    const json& catalog = read_prusa3_catalog(reading);
    json sources = json::array();
    for (const json& stored : catalog.at("sources")) {
        sources.push_back(list_prusa3_catalog_source(prusa3_catalog_source(reading, stored)));
    }
    return {{"application_version", prusa3_application_version},
            {"filament_slot_policy", "preserve_native_capacity"},
            {"schema_version", 1},
            {"slicer_id", "PrusaSlicer"},
            {"source", catalog.at("source")},
            {"sources", std::move(sources)}};
}

}  // namespace zorvik
