#pragma once

#include <filesystem>

#include "common/json_parse.hpp"

namespace zorvik {

// The PrusaSlicer 3 configuration catalog, prusa-3/catalog.json below the native sources root,
// read afresh on every call. Fails with "PrusaSlicer 3: bundled native configuration catalog is
// missing" / "catalog version differs from target", or with the JSON library's errors (a text
// that does not parse, a catalog that is not an object or has no application_version).
json load_prusa3_catalog(const std::filesystem::path& native_sources_root);

// The catalog for a request of this target, read once per call and handed to every stage: the
// request's slicer and version are checked against the target first ("PrusaSlicer 3: request
// slicer/version differs from target").
json load_prusa3_catalog_for_request(const json& request, const json& target,
                                     const std::filesystem::path& native_sources_root);

// The first catalog source whose machine_uid and nozzle_uid equal the request's (JSON equality).
const json& select_prusa3_catalog_source(const json& catalog, const json& request);

// The native config container of a catalog source: the base, or the resolved container of its
// `config_parent`, with each `config_patch` applied from the base outward.
json resolve_prusa3_catalog_config(const json& catalog, const json& source);

// A copy of a catalog source as the listings show it: without config_patch and config_parent.
json list_prusa3_catalog_source(const json& source);

}  // namespace zorvik
