#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "targets/contract_scan.hpp"
#include "targets/data_files.hpp"
#include "targets/targets.hpp"

namespace fs = std::filesystem;

namespace zorvik {
namespace {

// The members named for a document read whole by simdjson: those of its project format where the
// caller names one (the last `project_format`, as the library keeps a repeated member's last value).
std::span<const std::string_view> named_members(simdjson::dom::element root, const UnreadTargetMembers& named) {
    if (named.format.empty() || !root.is_object()) return named.members;
    const std::optional<std::string_view> format =
        last_text_member(root.get_object().value_unsafe(), "project_format");
    return format == named.format ? named.format_members : named.members;
}

// The document each slicer selects (by `application_version`, or its only document when that
// is empty), in one pass over the directory. The failures are those of looking the slicers up
// one after another: only the first slicer's repeat ends the pass at once, since a later
// lookup runs only after a pass that found no broken document.
std::vector<json> select_packaged_targets(std::span<const std::string> slicer_ids, std::string_view application_version,
                                          const fs::path& data_root, const UnreadTargetMembers& members = {},
                                          NamedMembers named = NamedMembers::unbuilt,
                                          const OpenedDataRoot& opened = OpenedDataRoot(),
                                          JsonParseScratch* shared_scratch = nullptr) {
    std::vector<json> matches;
    std::vector<std::optional<std::size_t>> kept(slicer_ids.size());  // index into matches
    std::vector<bool> repeated(slicer_ids.size(), false);
    // Every .json entry is checked and parsed, so a broken document fails every lookup. One
    // buffer and one parser (the caller's, if it has one) serve every document, each read where it lies.
    JsonParseScratch own_scratch;
    JsonParseScratch& scratch = shared_scratch != nullptr ? *shared_scratch : own_scratch;
    std::string text;
    const auto check = [&](std::string_view) {
        // The fast pass checks the document whole and reads the two contract keys; on any doubt
        // the library reads it (building only the contract), so its failures keep its words.
        const std::optional<simdjson::dom::element> root = parse_json_dom_in_place(text, scratch);
        std::optional<ContractKeys> keys;
        if (root) keys = scan_target_contract(*root);
        json fallback;
        if (!keys) fallback = parse_json_object_member(text, "packaged target", "target_contract");
        const json* fallback_slicer = keys ? nullptr : &fallback.at("target_contract").at("slicer_id");
        const auto slicer_is = [&](const std::string& wanted) {
            return keys ? keys->slicer_id == wanted : *fallback_slicer == wanted;
        };
        const auto version_is_wanted = [&] {
            return keys ? keys->application_version == application_version
                        : fallback.at("target_contract").at("application_version") == application_version;
        };
        std::optional<std::size_t> match;
        for (std::size_t i = 0; i < slicer_ids.size(); ++i) {
            if (!slicer_is(slicer_ids[i])) continue;
            if (!application_version.empty() && !version_is_wanted()) continue;
            if (kept[i]) {
                if (i == 0) throw_project_settings_error("packaged slicer/version selection is not unique");
                repeated[i] = true;
                continue;
            }
            if (!match) {
                match = matches.size();
                // A document the fast pass read whole is built from that reading, unless the
                // two readers would build its numbers apart.
                std::optional<json> built;
                if (keys && !numbers_read_apart(text)) {
                    built = build_json_document(*root, nullptr, named_members(*root, members), named, members.kept);
                }
                matches.push_back(built ? std::move(*built) : parse_json_object_text(text, "packaged target"));
            }
            kept[i] = match;
        }
    };
    if (!read_native_source_texts(data_root, opened, "translations/targets", ".json", text, json_dom_padding, check)) {
        const fs::path directory = data_root / "translations" / "targets";
        throw_project_settings_error("packaged target directory is missing: " + directory.string());
    }
    for (std::size_t i = 0; i < slicer_ids.size(); ++i) {
        if (!kept[i]) {
            throw_project_settings_error("unsupported metadata target version: " + quote_excerpt(slicer_ids[i]) + " " +
                                         quote_excerpt(application_version));
        }
        if (repeated[i]) throw_project_settings_error("packaged slicer/version selection is not unique");
    }
    std::vector<json> selected;
    selected.reserve(slicer_ids.size());
    for (auto slot = kept.begin(); slot != kept.end(); ++slot) {
        json& match = matches[**slot];
        const bool shared = std::find(slot + 1, kept.end(), *slot) != kept.end();
        selected.push_back(shared ? match : std::move(match));
    }
    return selected;
}

json select_packaged_target(std::string_view slicer_id, std::string_view application_version, const fs::path& data_root,
                            const UnreadTargetMembers& members = {}, NamedMembers named = NamedMembers::unbuilt,
                            const OpenedDataRoot& opened = OpenedDataRoot(), JsonParseScratch* scratch = nullptr) {
    const std::string slicer(slicer_id);
    return std::move(
        select_packaged_targets({&slicer, 1}, application_version, data_root, members, named, opened, scratch).front());
}

}  // namespace

json load_packaged_target_document(std::string_view slicer_id, std::string_view application_version,
                                   const fs::path& data_root, std::span<const std::string_view> unbuilt_members) {
    return select_packaged_target(slicer_id, application_version, data_root, {unbuilt_members, {}, {}, {}});
}

json load_packaged_target_document(std::string_view slicer_id, std::string_view application_version,
                                   const fs::path& data_root, const UnreadTargetMembers& unread,
                                   const OpenedDataRoot& opened, JsonParseScratch* scratch) {
    return select_packaged_target(slicer_id, application_version, data_root, unread, NamedMembers::unbuilt, opened,
                                  scratch);
}

json load_packaged_target_members(std::string_view slicer_id, std::string_view application_version,
                                  const fs::path& data_root, std::span<const std::string_view> built_members) {
    return select_packaged_target(slicer_id, application_version, data_root, {built_members, {}, {}, {}},
                                  NamedMembers::only_built);
}

json load_packaged_target_contract(std::string_view slicer_id, std::string_view application_version,
                                   const fs::path& data_root) {
    constexpr std::string_view contract = "target_contract";
    json document = load_packaged_target_members(slicer_id, application_version, data_root, {&contract, 1});
    return std::move(document.at(contract));
}

std::string load_packaged_target(std::string_view slicer_id, std::string_view application_version,
                                 const fs::path& data_root) {
    return load_packaged_target_document(slicer_id, application_version, data_root).dump();
}

std::vector<std::string> load_packaged_targets(std::span<const std::string> slicer_ids, const fs::path& data_root) {
    constexpr std::array<std::string_view, 2> identity_members = {"target_contract", "package_dialect"};
    std::vector<std::string> texts;
    texts.reserve(slicer_ids.size());
    for (const json& target : select_packaged_targets(slicer_ids, "", data_root, {identity_members, {}, {}, {}}, NamedMembers::only_built)) {
        texts.push_back(target.dump());
    }
    return texts;
}

json list_targets_document(const fs::path& data_root) {
    const json list =
        parse_json_object_text(read_native_source_text(data_root, "translations/supported-targets.json"), "supported targets");
    json targets = json::array();
    for (const json& entry : require_array_field(list, "targets", "supported targets")) {
        std::string slicer_id = require_text_field(entry, "slicer_id", "target");
        std::string version = require_text_field(entry, "application_version", "target");
        targets.push_back({{"application_version", std::move(version)}, {"slicer_id", std::move(slicer_id)}});
    }
    return json{{"schema_version", 1}, {"targets", std::move(targets)}};
}

std::string list_targets(const fs::path& data_root) { return list_targets_document(data_root).dump(); }

}  // namespace zorvik
