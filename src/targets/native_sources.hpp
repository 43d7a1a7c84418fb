#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "common/json_parse.hpp"
#include "targets/targets.hpp"

namespace zorvik {

// Every source of the index, built.
const json& native_index_sources(NativeSourceCatalog& catalog);

// The profile path the index records for a profile's edge of that kind ("inherits" or
// "include") to the preset name; valid as long as the catalog.
std::string_view lookup_profile_reference(NativeSourceCatalog& catalog, std::string_view profile_path,
                                          std::string_view kind, std::string_view name);

// The profile file named by a data-supplied path text, read once per catalog, as it is read
// (load_native_profile_cached builds it whole).
NativeProfile& read_native_profile(NativeSourceCatalog& catalog, std::string_view profile_path);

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
