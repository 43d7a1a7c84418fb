#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "targets/native_sources.hpp"

namespace zorvik {

// Profiles nested on one chain (parents and includes alike); one more is refused.
inline constexpr std::size_t max_profile_chain_depth = 48;

// Members one catalog may hold in flattened profiles: each flattened profile keeps its own
// copy, so many profiles over one large base would otherwise multiply that base.
inline constexpr std::size_t max_resolved_profile_members = std::size_t{1} << 20;

// Flat settings of a profile: parent chain, then includes in order, then its own members,
// each level replacing whole values. `visited` is the stack of profiles being resolved.
// The result lives in the catalog and stays valid as long as the catalog does.
const json& resolve_profile_chain(NativeSourceCatalog& catalog, const std::string& profile_path,
                                  std::vector<std::string>& visited);
const json& resolve_native_profile(NativeSourceCatalog& catalog, const std::string& profile_path);

}  // namespace zorvik
