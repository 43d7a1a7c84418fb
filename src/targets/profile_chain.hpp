#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "targets/native_sources.hpp"

namespace zorvik {

// Profiles nested on one chain (parents and includes alike); one more is refused.
inline constexpr std::size_t max_profile_chain_depth = 48;

// Members one catalog's resolved profiles may hold once flattened: each flattened profile keeps
// its own copy, so many profiles over one large base would otherwise multiply that base.
inline constexpr std::size_t max_resolved_profile_members = std::size_t{1} << 20;

// A profile's layers in lookup order: the profile itself, then its includes from the last to the
// first, each followed by its own layers, then its parent chain; a profile met again is left out.
using ProfileLayers = std::vector<NativeProfile*>;

// Flat settings of a profile: parent chain, then includes in order, then its own members,
// each level replacing whole values. The result lives in the catalog and stays valid as long
// as the catalog does.
const json& resolve_native_profile(NativeSourceCatalog& catalog, const std::string& profile_path);

// The same flat settings, walk, checks and budget, built for a caller that takes them over: the
// catalog keeps no copy.
json flatten_native_profile(NativeSourceCatalog& catalog, const std::string& profile_path);

// The same walk, checks and budget as resolve_native_profile, for a caller that reads only a few
// settings: nothing is flattened. The layers stay valid as long as the catalog does.
ProfileLayers resolve_native_profile_layers(NativeSourceCatalog& catalog, const std::string& profile_path);

// The value the flat settings hold for the key (the first layer's that has it), or null.
const json* find_profile_setting(const ProfileLayers& layers, std::string_view key);

// Adds to `settings` each flat setting whose key it lacks and `keep` accepts, without building
// the flat settings themselves.
void add_missing_profile_settings(const ProfileLayers& layers, json::object_t& settings,
                                  const std::function<bool(std::string_view)>& keep);

}  // namespace zorvik
