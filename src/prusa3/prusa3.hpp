#pragma once

// The PrusaSlicer 3 room: what other rooms use of it. Recognising, normalising and flattening native
// projects and reading their material slots; the bundled configuration catalog (its sources, project
// options and material check); composing project settings, model metadata and wipe towers.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// True when the document's "project_format" (text, "" when absent) is "prusa3". A
// non-object document or a non-text project_format fails with the JSON library's type error.
bool is_prusa3_target(const json& document);

// The one accepted full form of a PrusaSlicer 3 native project: an exported config container
// (members `configuration` and `preset`) is wrapped into a project with one default bed; a
// full project passes the same checks, so normalising twice is harmless. Fails with
// "PrusaSlicer 3: ..." or the JSON library's errors.
json normalize_prusa3_project(json document);

// The flat settings view of a normalised PrusaSlicer 3 project under the canonical keys
// (printer_model, filament_settings_id, printable_area, nozzle_diameter, prime tower keys, ...),
// the print settings first and the first tool's values over them. Reads only.
json flatten_prusa3_project(const json& project);

// A JSON number read as an unsigned count: a real is truncated, a negative number wraps far
// above any position, a real beyond the range saturates; another type is the library's 302.
std::uint64_t read_unsigned_count(const json& value);

// One {slot_id, slot_name, preview_color, material_id} per native material preset of a
// normalised project, the colour taken unchanged from the flat filament_colour.
json read_prusa3_material_slots(const json& project);

// The parsed catalog text behind a catalog document built without its base and without the
// config_patch members of its sources: a call resolves a few sources, so the patches of the
// others are never built (nor freed), and the base is built once, as the start of a resolution.
struct Prusa3CatalogPatches;

// A source's resolved configuration and what remains of its resolution's copy budget, so that a
// child continues from its parent's result.
struct Prusa3ResolvedConfig {
    json container;
    std::size_t copy_budget = 0;
};

// The PrusaSlicer 3 configuration catalog, prusa-3/catalog.json below the native sources root,
// as one call reads it: loaded where a step first needs it, then shared by the call's later
// steps (a built-in composition lists the options, checks the materials and composes from one
// reading), with each source's configuration resolved once. The catalog lacks its base and its
// sources their config_patch members, which only the resolution reads.
struct Prusa3CatalogReading {
    std::filesystem::path native_sources_root;
    std::optional<json> catalog;
    std::map<const json*, Prusa3ResolvedConfig> resolved = {};  // by the source in `catalog`
    std::shared_ptr<Prusa3CatalogPatches> patches = {};
    // The material check's source and project (the source's configuration taken over, normalised,
    // its preset names checked and the request's materials applied), handed on to the composition
    // of the same request, which would otherwise select and repeat those steps again.
    const json* checked_source = nullptr;
    json checked_project = {};
    // The source a request's materials selected, for the same request and target selecting again.
    const json* selecting_request = nullptr;
    const json* selecting_target = nullptr;
    const json* selected_source = nullptr;
};

// The PrusaSlicer 3 native source catalog, read from prusa-3/catalog.json below the root.
json list_prusa3_source_catalog(const std::filesystem::path& native_sources_root);

// The project options of the PrusaSlicer 3 catalog configuration for the request's machine and nozzle.
json list_prusa3_project_options(const json& request, const json& target, Prusa3CatalogReading& catalog);

// The same options without copies of the target's settings contracts (still required), for the
// material resolution, which reads none of them.
json list_prusa3_material_options(const json& request, const json& target, Prusa3CatalogReading& catalog);

// A palette material type as the native presets type it: through the target's type_aliases.
std::string prusa3_material_type(const json& type, const json& target);

// The whole material check on the catalog configuration of the request's machine and nozzle,
// which it takes over from the reading; the checked project stays in the reading for the
// composition of the same request.
void validate_prusa3_material_selection(const json& request, const json& target, Prusa3CatalogReading& catalog);

// The native presets the composition writes into the first `count` slots ({"material_type",
// "name"} each, the type as the native preset types it), read from the project the last material
// check on `catalog` composed; `count` is at most its slot count.
json list_prusa3_checked_presets(const Prusa3CatalogReading& catalog, std::size_t count);

// The composition result of a PrusaSlicer 3 target: the native project keeps its hardware; the
// request selects, checks and overrides only what the native configuration allows.
json compose_prusa3_project_settings(json base_project, const json& request, const json& target);

// The same from the catalog configuration of the request's machine and nozzle.
json compose_prusa3_builtin_source(const json& request, const json& target, Prusa3CatalogReading& catalog);

// Whether the built-in composition of `request` reads the target's process contract within: a
// process override or a merge does; every other step only finds the contract.
bool prusa3_request_reads_process_contract(const json& request);

// The package description of a PrusaSlicer 3 target: its model metadata lives in the native
// project, which is taken over and returned inside the description with the request's model
// objects (new ones from material indexes, with their names and volume types, or source objects
// with their settings carried over and extruders remapped) and layer ranges. `request` is the metadata request, `target` the
// target document. Fails with "PrusaSlicer 3: ..." or the JSON library's errors.
json compose_prusa3_model_metadata(json project, const json& request, const json& target);

// Writes wipe-tower settings (enabled, width_mm, positions, rotation_deg) into a PrusaSlicer 3
// native project, taken over, and returns the patched project. Fails with ProjectSettingsError
// ("PrusaSlicer 3: ...") or the JSON library's errors.
json apply_prusa3_wipe_tower(json project, const json& settings);

}  // namespace zorvik
