#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/json_parse.hpp"
#include "targets/targets.hpp"

namespace zorvik {

// Path of an existing regular file named by `relative` below `root` (canonical where a link
// below the root was followed, so that no link leads out of it); refuses
// absolute, rooted, drive and share forms, "." and ".." elements, and escapes through links.
std::filesystem::path resolve_native_source_path(const std::filesystem::path& root, std::string_view relative);

// The file's text, with at least `spare` bytes of capacity after it.
std::string read_file_text(const std::filesystem::path& path, std::size_t spare = 0);
// The text of read_native_source_text into `text`, whose buffer a caller reading many files reuses,
// with at least `spare` bytes of capacity after it.
void read_native_source_text(const std::filesystem::path& root, std::string_view relative, std::string& text,
                             std::size_t spare);

// For each entry of the directory `relative` below `root` whose name has the extension `extension`
// (as std::filesystem::path::extension reads it), in the order the system lists them: its text
// read into `text` as read_native_source_text reads `relative` + "/" + name, then `each(name)`.
// False when no directory is there; the listing fails as std::filesystem's does. A directory
// reached from the root without a link is opened once for the listing and every read in it.
// `opened` opens `root`.
bool read_native_source_texts(const std::filesystem::path& root, const OpenedDataRoot& opened,
                              std::string_view relative, std::string_view extension, std::string& text,
                              std::size_t spare, const std::function<void(std::string_view name)>& each);

// The file parsed as one JSON object; failures name the kind of document by `label`. A call
// reading many documents passes one scratch to all.
json read_json_object_file(const std::filesystem::path& path, std::string_view label,
                           JsonParseScratch* scratch = nullptr);
// The same checks on a text already read, building only the object's member `member`.
json parse_json_object_member(std::string_view text, std::string_view label, std::string_view member);

}  // namespace zorvik
