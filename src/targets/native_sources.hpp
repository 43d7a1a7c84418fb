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

// One walked profile: its flat settings after its chain (null until first asked for), the
// number of profiles on the longest chain below it (itself included), so a reuse at another
// depth can respect the chain limit, and how many edges of walked profiles reach it.
struct ResolvedChain {
    json settings;
    std::size_t height = 0;
    std::size_t referrers = 0;
};

// The native sources of one call: the validated index and the profiles read so far.
// Node-based maps: resolution inserts while references into them are held.
struct NativeSourceCatalog {
    std::filesystem::path root;
    JsonParseScratch scratch;  // shared by every document the catalog reads
    json index;
    std::map<std::string, json, std::less<>> profile_cache;
    std::map<std::string, ResolvedChain, std::less<>> resolved_chains;
    std::size_t resolved_members = 0;  // members held in flattened profiles
};

NativeSourceCatalog make_native_source_catalog(const std::filesystem::path& native_sources_root);

// The index's sources for a slicer, version, machine and nozzle, in index order; a source
// without application_version matches every version.
std::vector<std::reference_wrapper<const json>> find_native_sources(const json& index, std::string_view slicer_id,
                                                                    std::string_view application_version,
                                                                    std::string_view machine_uid,
                                                                    std::string_view nozzle_uid);

// The profile file named by a data-supplied path text, read once per catalog.
const json& load_native_profile_cached(NativeSourceCatalog& catalog, const std::string& profile_path);

}  // namespace zorvik
