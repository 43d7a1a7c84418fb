#pragma once

// The targets room: the packaged target documents and the answers read from them (targets, project
// options, native fields), the native profile sources and the choice of native presets for a project.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "prusa3/prusa3.hpp"

namespace zorvik {

// Compact JSON text of the one target document for a slicer and version; an empty
// version selects the slicer's only installed target.
std::string load_packaged_target(std::string_view slicer_id, std::string_view application_version,
                                 const std::filesystem::path& data_root);

std::string list_targets(const std::filesystem::path& data_root);
std::string list_project_options(std::string_view request_json, const std::filesystem::path& data_root);
std::string list_native_fields(std::string_view slicer_id, std::string_view application_version,
                               const std::filesystem::path& data_root);
std::string native_project_source_catalog(std::string_view slicer_id, std::string_view application_version,
                                          const std::filesystem::path& native_sources_root);

// The same answers as documents, for a caller that reads them as values: each text above is the
// compact dump of its document.
json list_targets_document(const std::filesystem::path& data_root);
json list_project_options_document(const json& request, const std::filesystem::path& data_root);
json list_native_fields_document(std::string_view slicer_id, std::string_view application_version,
                                 const std::filesystem::path& data_root);
json native_project_source_catalog_document(std::string_view slicer_id, std::string_view application_version,
                                            const std::filesystem::path& native_sources_root);

// A data root's directory opened once for a call that reads many files below it, closed with it;
// unopened (-1) where it cannot be opened, and each read then opens the root itself.
class OpenedDataRoot {
public:
    OpenedDataRoot() = default;
    explicit OpenedDataRoot(const std::filesystem::path& root);
    OpenedDataRoot(OpenedDataRoot&& other) noexcept;
    OpenedDataRoot& operator=(OpenedDataRoot&& other) noexcept;
    OpenedDataRoot(const OpenedDataRoot&) = delete;
    OpenedDataRoot& operator=(const OpenedDataRoot&) = delete;
    ~OpenedDataRoot();
    int descriptor() const { return descriptor_; }

private:
    int descriptor_ = -1;
};

// The text of the file resolve_native_source_path resolves, read as read_file_text reads it, with
// the same failures; a path without a link below the root is checked and opened at once.
std::string read_native_source_text(const std::filesystem::path& root, std::string_view relative);
// The same text read below the root's directory opened beforehand (`opened` opens `root`), with
// at least `spare` bytes of capacity after it.
std::string read_native_source_text(const std::filesystem::path& root, const OpenedDataRoot& opened,
                                    std::string_view relative, std::size_t spare = 0);

// A text already read, parsed as one JSON object; failures name the kind of document by `label`. A
// call reading many documents passes one scratch to all.
json parse_json_object_text(std::string_view text, std::string_view label, JsonParseScratch* scratch = nullptr);

const json& require_array_field(const json& object, std::string_view key, std::string_view context);
std::string require_text_field(const json& object, std::string_view key, std::string_view context);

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

// Each scans the entries of a JSON array and stops at the first hit (JSON equality).
// Entries are read with strict member access, except by the last, which only tests membership.
bool any_entry_matches_build_plate_uid(const json& entries, const json& binding);
bool any_entry_has_native_filament_profile_name(const json& entries);

// The target's build plate binding named by the request's build_plate_uid, else the first
// whose project_value equals the project's curr_bed_type, else a synthesised
// {build_plate_uid "", project_value, plate_value, sidecar_value}; always a new object.
json resolve_build_plate_binding(const json& project, const json& request, const json& target);

// The one machine_bindings entry for the machine and nozzle (two are refused).
const json& select_machine_binding(const json& target, std::string_view machine_uid, std::string_view nozzle_uid);

// The last build_plate_bindings entry for the plate, which the machine binding must support when
// it lists supported_build_plate_uids.
const json& select_build_plate_binding(const json& target, const json& machine_binding,
                                       std::string_view build_plate_uid);

// Refuses a machine/nozzle pair that the canonical data does not list, or that the target
// binds to another native machine preset.
void check_canonical_machine_binding(const json& canonical, const json& target, std::string_view slicer_id,
                                     std::string_view application_version, std::string_view machine_uid,
                                     std::string_view nozzle_uid, std::string_view machine_profile_name);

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

// The profile file named by a data-supplied path text, read once per catalog and built whole.
const json& load_native_profile_cached(NativeSourceCatalog& catalog, std::string_view profile_path);

// A profile's layers in lookup order: the profile itself, then its includes from the last to the
// first, each followed by its own layers, then its parent chain; a profile met again is left out.
using ProfileLayers = std::vector<NativeProfile*>;

// The flat settings of resolve_native_profile, with the same walk, checks and budget, built for a
// caller that takes them over: the catalog keeps no copy.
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

// Predicates on the layers of a native filament profile.
bool profile_supports_plate_binding(const ProfileLayers& profile, const json& binding);
std::string profile_filament_type(const ProfileLayers& profile, const std::string& preset_name);

// MachineBuildPlate list: {build_plate_uid, name = project_value} per target build plate
// binding that the canonical machine supports, in binding order.
json list_machine_build_plates(const json& canonical, const json& target, const std::string& machine_uid);

// FilamentProfileOption list, one per entry of the source's filament_profile_options.
// `selected_binding` is a BuildPlateBinding, or null when no plate is selected.
json list_filament_profile_options(const json& native_source, const json& target, const json& machine_build_plates,
                                   const json& selected_binding, NativeSourceCatalog& catalog,
                                   const std::string& machine_profile_name);

// Chooses one native filament preset per source material slot, or records why it cannot
// (a MaterialResolution: materials, issues, ready, per-plate compatibility). Raises only
// for malformed input; an unresolvable slot is an issue.
//   native_source: default_filament_profile_names / default_filament_profile_name
//   options: FilamentProfileOption list; build_plates: MachineBuildPlate list
// With SlotRecords::names_only a slot's record holds its selected name alone, for a caller that
// reads only the selected names of a ready resolution (and asks again for a full one otherwise).
enum class SlotRecords { full, names_only };
json resolve_native_materials(const json& request, const json& native_source, const json& target,
                              const json& source_materials, const json& build_plate_binding, const json& options,
                              const json& build_plates, SlotRecords slot_records = SlotRecords::full);

// A MaterialIssue; an absent index is written as null.
json make_material_issue(const std::string& code, std::optional<std::uint64_t> material_index,
                         const std::string& material_name, const std::string& material_type,
                         const json& build_plate_uid, const std::string& message);

// The material resolution of a PrusaSlicer 3 request against the catalog configuration of its
// machine and nozzle: every native preset supports the selected sheet. Its slot records are those
// of resolve_native_materials for `slot_records`.
json resolve_prusa3_materials(const json& request, const json& target, Prusa3CatalogReading& catalog,
                              SlotRecords slot_records = SlotRecords::full);

}  // namespace zorvik
