#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "prusa3/catalog_patch.hpp"
#include "prusa3/prusa3.hpp"

namespace zorvik {

// The catalog text (followed by json_dom_padding readable bytes) as parse_json reads it, except
// that it lacks its `base`, held back in `patches`, and that each element of its `sources` array
// stands unbuilt (a discarded value) until build_prusa3_source builds it, without its
// config_patch, also held back. A text the fast reader leaves to the library is read whole by
// parse_json, with its failures, and `patches` stays empty.
json parse_prusa3_catalog(std::string_view text, std::shared_ptr<Prusa3CatalogPatches>& patches);

// The element `index` of the catalog's `sources`, built in its place where it stands unbuilt.
const json& build_prusa3_source(Prusa3CatalogPatches* patches, json& sources, std::size_t index);

// The machine_uid and nozzle_uid texts of an unbuilt source as the built source would hold them;
// nothing where the source is built, is not an object, or lacks either or holds another value there.
struct Prusa3Hardware {
    std::string_view machine_uid;
    std::string_view nozzle_uid;
};
std::optional<Prusa3Hardware> unbuilt_source_hardware(const Prusa3CatalogPatches* patches, const json& source);

// `catalog.at("base")` as the whole document answers it: the library's refusal where it has
// none, and a copy of it, the held-back base built where it is used, without the members a
// resolution replaces before reading them (null).
void check_prusa3_catalog_base(const Prusa3CatalogPatches* patches, const json& catalog);
json prusa3_catalog_base(const Prusa3CatalogPatches* patches, const json& catalog,
                         const Prusa3ReplacedMembers& replaced);

// The source's `config_patch` as it is applied: as plain operations where the held-back patch is
// an array of them, so that only their values are built; else a copy of `source.at("config_patch")`
// as the whole document answers it (a held-back patch built here, with no copy of its own kept).
Prusa3Patch prusa3_source_patch_to_apply(const Prusa3CatalogPatches* patches, const json& source);

// An operation of a held-back patch that replaces the member at `path` ("/"-separated names
// without escapes) with a value nesting `depth` levels of arrays and objects.
struct Prusa3PlainReplacement {
    std::string_view path;
    std::size_t depth = 0;
};

// The operations of a source's held-back patch when each is such a replacement; nothing for any
// other patch (a patch built whole, or one with another operation), which only applying it judges.
std::optional<std::vector<Prusa3PlainReplacement>> find_plain_replacements(const Prusa3CatalogPatches* patches,
                                                                          const json& source);

// Whether two sources of the catalog are equal as whole documents, their patches included.
bool same_prusa3_source(const Prusa3CatalogPatches* patches, const json& first, const json& second);

}  // namespace zorvik
