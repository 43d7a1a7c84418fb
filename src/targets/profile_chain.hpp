#pragma once

#include <cstddef>
#include <string>

#include "common/json_parse.hpp"
#include "targets/targets.hpp"

namespace zorvik {

// Profiles nested on one chain (parents and includes alike); one more is refused.
inline constexpr std::size_t max_profile_chain_depth = 48;

// Members one catalog's resolved profiles may hold once flattened: each flattened profile keeps
// its own copy, so many profiles over one large base would otherwise multiply that base.
inline constexpr std::size_t max_resolved_profile_members = std::size_t{1} << 20;

// Flat settings of a profile: parent chain, then includes in order, then its own members,
// each level replacing whole values. The result lives in the catalog and stays valid as long
// as the catalog does.
const json& resolve_native_profile(NativeSourceCatalog& catalog, const std::string& profile_path);

}  // namespace zorvik
