#pragma once

#include <span>
#include <string_view>

#include "common/json_parse.hpp"
#include "prusa3/prusa3.hpp"

namespace zorvik {

// The catalog read afresh on the call's first need. Fails with "PrusaSlicer 3: bundled native
// configuration catalog is missing" / "catalog version differs from target", or with the JSON
// library's errors (a text that does not parse, a catalog that is not an object or has no
// application_version).
const json& read_prusa3_catalog(Prusa3CatalogReading& reading);

// A source as the catalog holds it, built where it stood unbuilt: `stored` is what iterating
// `catalog.at("sources")` of the reading's catalog gives.
const json& prusa3_catalog_source(Prusa3CatalogReading& reading, const json& stored);

// Whether a source's machine_uid and nozzle_uid equal the request's (JSON equality, the
// machine's first), with the library's failures; told from the text of an unbuilt source that
// holds both as texts.
bool prusa3_source_has_hardware(Prusa3CatalogReading& reading, const json& stored, const json& request);

// The first catalog source whose machine_uid and nozzle_uid equal the request's.
const json& select_prusa3_catalog_source(Prusa3CatalogReading& reading, const json& request);

// The native config container of a source of the reading's catalog: the base, or the resolved
// container of its `config_parent`, with each `config_patch` applied from the base outward.
// Resolved on its first use in the call; the reference stays valid as long as the reading.
const json& resolve_prusa3_source_config(Prusa3CatalogReading& reading, const json& source);
// Whether resolve_prusa3_source_config resolves the source without fail to a configuration that
// holds every one of `read_paths` (plain member paths), told without building it where its
// patches only replace members that a resolved parent's configuration holds, none above a path
// read; false where that does not tell, and resolving it then does. It fails as the
// resolution fails before it builds anything.
bool prusa3_source_config_resolves(Prusa3CatalogReading& reading, const json& source,
                                   std::span<const std::string_view> read_paths);

// The same configuration handed over, for the call's last use of it.
json take_prusa3_source_config(Prusa3CatalogReading& reading, const json& source);

// A copy of a catalog source as the listings show it: without config_patch and config_parent.
json list_prusa3_catalog_source(const json& source);

}  // namespace zorvik
