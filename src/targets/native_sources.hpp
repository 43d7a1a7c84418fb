#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// One walked profile: its own members; the profiles below it in lookup order (its includes
// from the last to the first, then its parent); the number of profiles on the longest chain
// below it (itself included), so a reuse at another depth can respect the chain limit; how many
// edges of walked profiles reach it; and the sum of its layers' sizes counted along every path
// (capped just above the settings budget), a bound on its flat settings' size.
// Its flat settings are built only when a call uses all of them.
struct ResolvedChain {
    const json* profile = nullptr;
    std::vector<ResolvedChain*> below;
    std::size_t height = 1;
    std::size_t referrers = 0;
    std::size_t members_bound = 0;
    bool charged = false;   // counted against the catalog's budget as if flattened
    std::size_t mark = 0;   // the last traversal of the catalog that met it
    json settings;          // null until built
};

// The native sources of one call: the validated index and the profiles read so far.
// Node-based maps: resolution inserts while references into them are held.
struct NativeSourceCatalog {
    std::filesystem::path root;
    JsonParseScratch scratch;  // shared by every document the catalog reads
    json index;
    std::map<std::string, json, std::less<>> profile_cache;
    std::map<std::string, ResolvedChain, std::less<>> resolved_chains;
    std::size_t resolved_members = 0;           // members of flattened profiles, some by their bound
    std::vector<ResolvedChain*> bounded_charges;  // charged by their bound, not yet counted exactly
    std::size_t traversals = 0;
};

NativeSourceCatalog make_native_source_catalog(const std::filesystem::path& native_sources_root);

// The index's sources for a slicer, version, machine and nozzle, in index order; a source
// without application_version matches every version.
std::vector<std::reference_wrapper<const json>> find_native_sources(const json& index, std::string_view slicer_id,
                                                                    std::string_view application_version,
                                                                    std::string_view machine_uid,
                                                                    std::string_view nozzle_uid);

// The profile file named by a data-supplied path text, read once per catalog.
const json& load_native_profile_cached(NativeSourceCatalog& catalog, std::string_view profile_path);

}  // namespace zorvik
