#include "source_materials/source_composition.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/applied_keys.hpp"
#include "common/input_readers.hpp"
#include "common/key_set.hpp"
#include "common/request_fields.hpp"
#include "slots/slots.hpp"
#include "source_materials/material_identity.hpp"
#include "source_materials/material_match.hpp"
#include "source_materials/palette_rules.hpp"
#include "source_materials/slot_fields.hpp"
#include "source_materials/slot_selection.hpp"
#include "source_materials/slot_values.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

const json& read_palette(const json& request) {
    const json& palette = request.at("source_materials");
    if (!palette.is_array() || palette.empty()) {
        throw_project_settings_error("source_materials must contain the output palette");
    }
    check_slot_count(palette.size(), "source_materials", "slots");
    return palette;
}

// Each slot's colour, checked; views into the palette.
std::vector<const json*> palette_colours(const json& palette) {
    std::vector<const json*> colours;
    colours.reserve(palette.size());
    for (std::uint64_t i = 0; i < palette.size(); ++i) colours.push_back(&palette_colour(palette[i], i));
    return colours;
}

void write_palette_colours(json& project, const json& request, const std::vector<const json*>& colours,
                           bool compact) {
    const std::uint64_t n = colours.size();
    const std::uint64_t width = compact ? n : std::max(n, project_slot_count(project));
    const json slot_colours = request.value("source_slot_colours", json::object());
    // Without source_slot_colours every default is plain grey and cannot fail: the palette's slots
    // take their colours without one first.
    const bool defaults_read = !slot_colours.is_object() || !slot_colours.empty();
    for (const char* key : {"filament_colour", "filament_multi_colour"}) {
        json array = json::array();
        const auto existing = project.find(key);
        if (!compact && existing != project.end() && existing->is_array()) array = *existing;
        while (defaults_read && array.size() < width) array.push_back(default_slot_colour(slot_colours, array.size()));
        for (std::uint64_t i = 0; i < n; ++i) {
            if (i < array.size()) {
                array[i] = *colours[i];
            } else {
                array.push_back(*colours[i]);
            }
        }
        while (array.size() < width) array.push_back(default_slot_colour(slot_colours, array.size()));
        project[key] = std::move(array);
    }
}

// QIDIStudio names an untyped palette slot by the project's default filament profile.
void apply_default_profile_to_untyped_slots(json& project, const json& palette) {
    const auto profile_member = project.find("default_filament_profile");
    if (profile_member == project.end()) return;
    const json& profile = profile_member->is_array() && !profile_member->empty() ? profile_member->front()
                                                                                  : *profile_member;
    if (!profile.is_string() || profile.get_ref<const std::string&>().empty()) return;
    json ids = project.at("filament_settings_id");
    for (std::uint64_t i = 0; i < palette.size(); ++i) {
        const auto type = palette[i].find("material_type");
        if (type != palette[i].end() && !type->is_null()) continue;
        // A gap before the slot takes the profile too: a null preset name is no preset.
        while (ids.size() <= i) ids.push_back(profile);
        ids.at(i) = profile;
    }
    project["filament_settings_id"] = std::move(ids);
}

// Slot selection reads only the layout and the source slot of each output slot. An output slot
// the request names no source slot for (no filament_source_slots, or a null entry) follows its
// matched source slot, so its preset group, difference entry and flush rows name the material
// whose values it takes.
json slot_selection_request(const json& request, const std::vector<SourceMaterialMatch>& matches, bool compact) {
    json selection = {{"filament_slot_mode", compact ? "compact" : "preserve"}};
    const auto named = request.find("filament_source_slots");
    const bool any_match = std::any_of(matches.begin(), matches.end(),
                                       [](const SourceMaterialMatch& match) { return match.source_slot.has_value(); });
    if (named == request.end() && !any_match) return selection;
    // A list of another length is refused by the selection itself.
    if (named != request.end() && (!named->is_array() || named->size() != matches.size() || !any_match)) {
        selection["filament_source_slots"] = *named;
        return selection;
    }
    json& slots = selection["filament_source_slots"] = json::array();
    for (std::uint64_t i = 0; i < matches.size(); ++i) {
        const json& given = named != request.end() ? named->at(i) : json();
        const std::optional<std::uint64_t>& matched = matches[i].source_slot;
        slots.push_back(!given.is_null() ? given : matched ? json(*matched) : json());
    }
    return selection;
}

// A source slot the request names for an output slot serves that slot's material too, so its
// values come from the slot whose preset group, difference entry and flush rows it takes.
void serve_named_source_slots(std::vector<SourceMaterialMatch>& matches, const json& request) {
    const auto named = request.find("filament_source_slots");
    if (named == request.end() || !named->is_array() || named->size() != matches.size()) return;
    for (std::uint64_t i = 0; i < matches.size(); ++i) {
        const json& slot = named->at(i);
        if (matches[i].resolved && slot.is_number_unsigned()) matches[i].source_slot = slot.get<std::uint64_t>();
    }
}

void disable_cut_retraction(json& project, std::uint64_t n) {
    for (const char* key : {"filament_long_retractions_when_cut", "filament_retraction_distances_when_cut"}) {
        if (project.contains(key)) project[key] = repeat_value("nil", n);
    }
    const auto machine = project.find("long_retractions_when_cut");
    if (machine != project.end() && machine->is_array()) *machine = repeat_value("0", machine->size());
}

}  // namespace

const json& palette_colour(const json& entry, std::uint64_t index) {
    const json& colour = entry.at("colour");
    // A slot without a readable colour would reach the slicer as an unreadable project.
    if (!colour.is_string() || colour.get_ref<const std::string&>().empty()) {
        throw_project_settings_error("source_materials[" + std::to_string(index) + "].colour must be non-empty text");
    }
    return colour;
}

bool resolve_compact_slot_mode(const json& source_snapshot, const json& request, const json& target,
                               std::uint64_t n) {
    const std::string mode = request.value("filament_slot_mode", std::string("auto"));
    if (mode == "compact") return true;
    if (mode == "preserve") return false;
    if (mode != "auto") throw_project_settings_error("invalid source filament_slot_mode");
    if (request.value("preserve_source_material_settings", false)) return false;
    const json profile = request.value("source_profile", json::object());
    if (!profile.value("registry", false)) return true;
    return read_palette_rules(target).registry_source_compacts || n >= project_slot_count(source_snapshot);
}

json compose_source_materials(json project, const json& request, const json& target, MatrixForm form) {
    json composed = synthesize_filament_identity(std::move(project), request);
    const std::string slicer = target.at("target_contract").at("slicer_id").get<std::string>();
    const json& snapshot_rules = target.at("package_dialect").at("filament_snapshot");
    DifferenceListLayout protocol = read_difference_list_layout(snapshot_rules);
    const PaletteRules rules = read_palette_rules(target);
    if (!reads_slot_variants(snapshot_rules)) keep_first_variant_per_slot(composed);

    const bool normalised = rules.normalised_difference_list;
    if (normalised) {
        if (!composed.contains("filament_diameter")) {
            composed["filament_diameter"] = repeat_value("1.75", project_slot_count(composed));
        }
        composed[protocol.key] = read_slot_difference_list(composed, protocol);
        protocol.scoped = true;
    }

    SlotKeyShapes declared_keys = snapshot_slot_keys(snapshot_rules);
    const bool preserve_settings = request.value("preserve_source_material_settings", false);
    const bool merging = request.contains("merge_sources");
    if (!merging) {
        const json& palette = read_palette(request);
        const std::uint64_t n = palette.size();
        const bool compact = resolve_compact_slot_mode(composed, request, target, n);
        // These roads write one extruder variant per slot, so every per-variant array keeps each
        // slot's first variant alike; otherwise the variant list and the material values disagree.
        if (!preserve_settings && rules.keeps_first_variant(compact)) {
            keep_first_variant_per_slot(composed);
        }
        // Kept presets read nothing of the source once the slots have moved, and the projection
        // reads each key before it replaces it, so the project is then its own source.
        std::optional<json> source_copy;
        if (!preserve_settings) {
            // Slot values are matched and moved one by one from here on.
            expand_compact_matrices(composed);
            source_copy = composed;
        }
        const json& source_snapshot = source_copy ? *source_copy : composed;
        std::vector<SourceMaterialMatch> matches;
        if (!preserve_settings) {
            matches.reserve(n);
            for (std::uint64_t i = 0; i < n; ++i) matches.push_back(match_source_material(palette[i], source_snapshot, i));
            // A slot of another material would give the output slot that material instead.
            check_named_source_slots(source_snapshot, request);
            serve_named_source_slots(matches, request);
        }
        const json selection_request = slot_selection_request(request, matches, compact);
        // Every per-slot structure moves with its slot whether or not difference entries are
        // scoped to slots, so the output holds one slot count throughout.
        select_source_slots(composed, source_snapshot, selection_request, n, protocol, std::move(declared_keys),
                            default_flush_cell(target.at("package_dialect")));
        write_palette_colours(composed, request, palette_colours(palette), compact);
        if (!preserve_settings) {
            fill_source_slot_values(composed, source_snapshot, matches, normalised, protocol);
            // In a preserving layout the source's slots stay, so their per-extruder groups stay whole.
            if (rules.compact_per_extruder_groups && compact) fill_per_extruder_arrays(composed, source_snapshot, n);
            // A preserving layout keeps the source's further slots, which need their fields too.
            if (rules.native_slot_fields) {
                fill_flashstudio_native_fields(composed, compact ? n : std::max(n, project_slot_count(composed)));
            }
            if (rules.untyped_slots_take_default_profile) apply_default_profile_to_untyped_slots(composed, palette);
            if (compact) disable_cut_retraction(composed, n);
        }
    }

    apply_project_flush_volumes(composed, request, target, form);
    if (!composed.contains("single_extruder_multi_material")) composed["single_extruder_multi_material"] = "1";
    if (const auto printer = composed.find("printer_settings_id"); printer != composed.end()) {
        json compatible = json::array({*printer});
        composed["print_compatible_printers"] = std::move(compatible);
    }
    composed["enable_prime_tower"] = "1";

    KeySet changed_keys{"enable_prime_tower"};
    if (!merging && (preserve_settings || normalised)) {
        changed_keys.insert("filament_colour");
        changed_keys.insert("filament_multi_colour");
    }
    if (turns_off_precise_outer_wall(slicer) && !preserve_settings && !merging) {
        composed[precise_outer_wall_key] = precise_outer_wall_off;
        changed_keys.insert(precise_outer_wall_key);
    }
    AppliedKeyList written;
    write_process_overrides(composed, request, target, written);
    changed_keys.insert(written.begin(), written.end());
    record_difference_keys(composed, changed_keys, protocol);
    return composed;
}

}  // namespace zorvik
