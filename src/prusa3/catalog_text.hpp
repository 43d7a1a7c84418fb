#pragma once

#include <memory>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// The parsed catalog text behind a catalog document whose sources were built without their
// config_patch members: a call resolves a few sources, so the patches of the others are never
// built (nor freed).
struct Prusa3CatalogPatches;

// The catalog text as parse_json reads it, except that each object in a `sources` array lacks
// its config_patch, held back in `patches`. A text the fast reader leaves to the library is
// read whole by parse_json, with its failures, and `patches` stays empty.
json parse_prusa3_catalog(std::string_view text, std::shared_ptr<Prusa3CatalogPatches>& patches);

// A copy of `source.at("config_patch")` as the whole document answers it: a held-back patch is
// built where it is applied, with no copy of its own kept.
json prusa3_source_patch(const Prusa3CatalogPatches* patches, const json& source);

// Whether two sources of the catalog are equal as whole documents, their patches included.
bool same_prusa3_source(const Prusa3CatalogPatches* patches, const json& first, const json& second);

}  // namespace zorvik
