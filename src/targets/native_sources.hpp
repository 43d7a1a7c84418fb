#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "targets/data_files.hpp"

namespace zorvik {

// simdjson's reading of a profile file, kept while its catalog lives (see native_sources.cpp).
struct ProfileReading;

// A native profile file: read in place, its members built one at a time as they are asked for,
// or built whole (where the fast reading leaves it to the library, and once a caller asks for the
// whole document).
struct NativeProfile {
    json built;  // null until built whole
    std::shared_ptr<ProfileReading> reading;
};

// One walked profile: its own members; the profiles below it in lookup order (its includes
// from the last to the first, then its parent); the number of profiles on the longest chain
// below it (itself included), so a reuse at another depth can respect the chain limit; how many
// edges of walked profiles reach it; and the sum of its layers' sizes counted along every path
// (capped just above the settings budget), a bound on its flat settings' size.
// Its flat settings are built only when a call uses all of them.
struct ResolvedChain {
    NativeProfile* profile = nullptr;
    std::vector<ResolvedChain*> below;
    std::size_t height = 1;
    std::size_t referrers = 0;
    std::size_t members_bound = 0;
    bool charged = false;   // counted against the catalog's budget as if flattened
    std::size_t mark = 0;   // the last traversal of the catalog that met it
    json settings;          // null until built
};

// The index's sources and references where they are read in place (see native_sources.cpp).
struct IndexReading;

// The native sources of one call: the validated index and the profiles read so far.
// Node-based maps: resolution inserts while references into them are held.
struct NativeSourceCatalog {
    std::filesystem::path root;
    OpenedDataRoot opened_root;  // every file of the call is read below it
    JsonParseScratch scratch;  // the profiles' readings only (see parse_json_dom_kept)
    // The index; its sources and references are read in place where the fast reading holds it
    // (a call uses one source and a few dozen references), kept in its own scratch.
    json index;
    JsonParseScratch index_scratch;
    std::shared_ptr<IndexReading> reading;
    std::map<std::string, NativeProfile, std::less<>> profile_cache;
    std::map<std::string, ResolvedChain, std::less<>> resolved_chains;
    std::size_t resolved_members = 0;           // members of flattened profiles, some by their bound
    std::vector<ResolvedChain*> bounded_charges;  // charged by their bound, not yet counted exactly
    std::size_t traversals = 0;
};

NativeSourceCatalog make_native_source_catalog(const std::filesystem::path& native_sources_root);

// The index's sources for a slicer, version, machine and nozzle, in index order; a source
// without application_version matches every version. The sources stay valid as long as the catalog.
std::vector<std::reference_wrapper<const json>> find_native_sources(NativeSourceCatalog& catalog,
                                                                    std::string_view slicer_id,
                                                                    std::string_view application_version,
                                                                    std::string_view machine_uid,
                                                                    std::string_view nozzle_uid);
// Every source of the index, built.
const json& native_index_sources(NativeSourceCatalog& catalog);

// The profile path the index records for a profile's edge of that kind ("inherits" or
// "include") to the preset name; valid as long as the catalog.
std::string_view lookup_profile_reference(NativeSourceCatalog& catalog, std::string_view profile_path,
                                          std::string_view kind, std::string_view name);

// The profile file named by a data-supplied path text, read once per catalog: as it is read,
// or built whole.
NativeProfile& read_native_profile(NativeSourceCatalog& catalog, std::string_view profile_path);
const json& load_native_profile_cached(NativeSourceCatalog& catalog, std::string_view profile_path);

// The profile's member `key` (built on first use and kept with the profile), or null.
const json* find_profile_member(NativeProfile& profile, std::string_view key);
// The members the profile lists, a repeated key each time.
std::size_t count_profile_members(const NativeProfile& profile);
// Adds to `settings` each member of the profile whose key it lacks and `keep` accepts.
void add_missing_profile_members(const NativeProfile& profile, json::object_t& settings,
                                 const std::function<bool(std::string_view)>& keep);
// Calls `visit` with each member key of the profile (a repeated key each time).
void for_each_profile_key(const NativeProfile& profile, const std::function<void(std::string_view)>& visit);

}  // namespace zorvik
