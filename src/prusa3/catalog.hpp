#pragma once

#include <filesystem>
#include <optional>

#include "common/json_parse.hpp"

namespace zorvik {

// The PrusaSlicer 3 configuration catalog, prusa-3/catalog.json below the native sources root,
// read afresh on every call. Fails with "PrusaSlicer 3: bundled native configuration catalog is
// missing" / "catalog version differs from target", or with the JSON library's errors (a text
// that does not parse, a catalog that is not an object or has no application_version).
json load_prusa3_catalog(const std::filesystem::path& native_sources_root);

// The catalog as one call reads it: loaded where a step first needs it, then shared by the
// call's later steps (a built-in composition checks the materials, lists the options and
// composes from one reading).
struct Prusa3CatalogReading {
    std::filesystem::path native_sources_root;
    std::optional<json> catalog;
};
const json& read_prusa3_catalog(Prusa3CatalogReading& reading);

// The first catalog source whose machine_uid and nozzle_uid equal the request's (JSON equality).
const json& select_prusa3_catalog_source(const json& catalog, const json& request);

// The native config container of a catalog source: the base, or the resolved container of its
// `config_parent`, with each `config_patch` applied from the base outward.
json resolve_prusa3_catalog_config(const json& catalog, const json& source);

// A copy of a catalog source as the listings show it: without config_patch and config_parent.
json list_prusa3_catalog_source(const json& source);

}  // namespace zorvik
