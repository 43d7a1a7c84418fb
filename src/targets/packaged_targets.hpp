#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "targets/data_files.hpp"

namespace zorvik {

// The target document that load_packaged_target selects, parsed once; every other document
// is still read and checked in full but not built. A caller that reads none of some top-level
// members names them in `unbuilt_members`: they may then be left out of the document.
json load_packaged_target_document(std::string_view slicer_id, std::string_view application_version,
                                   const std::filesystem::path& data_root,
                                   std::span<const std::string_view> unbuilt_members = {});

// The members a caller reads none of: `members`, or `format_members` in a document whose
// `project_format` is `format`, which a road of its own reads; of the members a name's part "*"
// names, those with a key of `kept` are read (see build_json_document).
struct UnreadTargetMembers {
    std::span<const std::string_view> members;
    std::string_view format;
    std::span<const std::string_view> format_members;
    std::span<const std::string_view> kept;
};

// That document with the unread members of its format left out (see build_json_document), read
// below the root's directory opened beforehand, if it is (`opened` opens `data_root`), by the
// caller's parser, if it gives one.
json load_packaged_target_document(std::string_view slicer_id, std::string_view application_version,
                                   const std::filesystem::path& data_root, const UnreadTargetMembers& unread,
                                   const OpenedDataRoot& opened = OpenedDataRoot(),
                                   JsonParseScratch* scratch = nullptr);

// That document with only its top-level members `built_members`, for callers that read no other.
json load_packaged_target_members(std::string_view slicer_id, std::string_view application_version,
                                  const std::filesystem::path& data_root,
                                  std::span<const std::string_view> built_members);

// Only the `target_contract` of that document, for callers that need nothing else of it.
json load_packaged_target_contract(std::string_view slicer_id, std::string_view application_version,
                                   const std::filesystem::path& data_root);

// The texts of each slicer's only target with just its contract and package layout (all that
// tells a source slicer apart), in order, from one pass over the documents; it fails as
// load_packaged_target lookups made one after another would.
std::vector<std::string> load_packaged_targets(std::span<const std::string> slicer_ids,
                                               const std::filesystem::path& data_root);

}  // namespace zorvik
