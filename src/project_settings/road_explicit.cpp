#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/input_readers.hpp"
#include "project_settings/core.hpp"
#include "project_settings/project_settings.hpp"
#include "project_settings/result.hpp"
#include "project_settings/snapshot_format.hpp"
#include "prusa3/prusa3.hpp"
#include "slots/slots.hpp"
#include "source_materials/source_materials.hpp"
#include "targets/targets.hpp"

namespace zorvik {
namespace {

using SlotIds = std::set<std::uint64_t>;

// The caller's source project: a text that each step reading it parses, or a document.
struct SourceProject {
    std::string_view text;
    json* document = nullptr;
};

// What the request's merge sources cover of the palette.
struct PaletteCover {
    std::set<std::string> source_ids;
    SlotIds covered;
    std::vector<SlotIds> per_source;
};

// Read with the merge plan's own readers, so a malformed source is refused in the plan's words.
PaletteCover read_palette_cover(const json& request, std::uint64_t palette_size) {
    PaletteCover cover;
    const json& sources = require_nonempty_array(request, "merge_sources", "request");
    for (std::size_t position = 0; position < sources.size(); ++position) {
        const std::string label = "request.merge_sources[" + std::to_string(position) + "]";
        const json& source = sources.at(position);
        if (!source.is_object()) throw_project_settings_error(label + " must be an object");
        cover.source_ids.insert(require_text(source, "source_id", label));
        SlotIds& ids = cover.per_source.emplace_back();
        // An empty list is left to the merge plan, which refuses it after the road's hardware checks.
        const json& slots = require_member(source, "slots", label);
        if (!slots.is_array()) throw_project_settings_error(label + ".slots must be a non-empty array");
        for (std::size_t index = 0; index < slots.size(); ++index) {
            const std::string slot_label = label + ".slots[" + std::to_string(index) + "]";
            const json& slot = slots.at(index);
            if (!slot.is_object()) throw_project_settings_error(slot_label + " must be an object");
            const json& number = require_member(slot, "source_slot_id", slot_label);
            if (!number.is_number()) {
                throw_project_settings_error(slot_label + ".source_slot_id must be a non-negative integer");
            }
            // Any number is read as a count here; the merge plan refuses one that is no slot id.
            const std::uint64_t id = read_unsigned_count(number);
            if (id >= palette_size) throw_project_settings_error("merged source slot is outside the selected palette");
            ids.insert(id);
            cover.covered.insert(id);
        }
    }
    return cover;
}

// Some two covered slots never occur together in one source: per covered slot, the union of the
// sources holding it must reach every covered slot.
bool has_unpaired_slots(const PaletteCover& cover) {
    for (const std::uint64_t slot : cover.covered) {
        SlotIds together;
        for (const SlotIds& ids : cover.per_source) {
            if (ids.contains(slot)) together.insert(ids.begin(), ids.end());
        }
        if (together.size() < cover.covered.size()) return true;
    }
    return false;
}

std::string completion_source_id(const std::set<std::string>& taken) {
    std::string id = "native-material-defaults";
    while (taken.contains(id)) id += "-";
    return id;
}

// The source slot whose values a completed slot takes where its presets have none: the first source
// slot of the same material type, else the source's default slot.
std::vector<std::uint64_t> transition_slots(const json& adapted, const json& compact, std::uint64_t slots) {
    static const json none = json::array();
    const auto types = [](const json& project) -> const json& {
        const auto found = project.find("filament_type");
        return found != project.end() && found->is_array() ? *found : none;
    };
    const json& own_types = types(adapted);
    const json& source_types = types(compact);
    std::vector<std::uint64_t> transitions(slots, default_source_slot(compact));
    for (std::uint64_t slot = 0; slot < slots && slot < own_types.size(); ++slot) {
        for (std::uint64_t source = 0; source < source_types.size(); ++source) {
            if (source_types.at(source) == own_types.at(slot)) {
                transitions[slot] = source;
                break;
            }
        }
    }
    return transitions;
}

// A slot key the completion presets lack (a saved project carries more, such as filament_ids) takes
// the source's transition values, as a slot added in a compact layout does. A key the presets hold
// once per slot where the source holds one value per extruder variant gives each variant the preset's
// value; the variant names themselves are the transition slot's.
void complete_slot_keys(json& adapted, const json& compact, const json& target, std::uint64_t slots) {
    const std::uint64_t source_slots = project_slot_count(compact);
    if (source_slots == 0) return;
    const std::vector<std::uint64_t> transitions = transition_slots(adapted, compact, slots);
    const json rules = synthesize_merge_array_rules(target.at("package_dialect"), compact);
    for (const json& rule : rules.at("filament_snapshot").at("array_rules")) {
        const std::string& key = rule.at("keys").at(0).get_ref<const std::string&>();
        const SlotKeyShape shape = selection_shape(rule.at("selection").get_ref<const std::string&>());
        const json& values = compact.at(key);
        // The flush defaults complete the matrix, and one value for every slot stays one value.
        if (shape == SlotKeyShape::matrix || values.size() == 1) {
            if (!adapted.contains(key) && shape != SlotKeyShape::matrix) adapted[key] = values;
            continue;
        }
        const std::uint64_t width = values.size() / source_slots;
        const auto own = adapted.find(key);
        const bool per_slot = own != adapted.end() && own->is_array() && own->size() == slots;
        if (own != adapted.end() && !(per_slot && width > 1)) continue;
        json completed = json::array();
        for (std::uint64_t slot = 0; slot < slots; ++slot) {
            for (std::uint64_t j = 0; j < width; ++j) {
                if (shape == SlotKeyShape::slot_index) {
                    completed.push_back(std::to_string(slot + 1));
                } else if (per_slot && key != "filament_extruder_variant") {
                    completed.push_back(own->at(slot));
                } else {
                    completed.push_back(values.at(transitions[slot] * width + j));
                }
            }
        }
        adapted[key] = std::move(completed);
    }
}

// The source project's hardware and its difference-list frame on the built-in project.
json adapt_completion_project(const json& completion, const SourceProject& project, const json& target,
                              std::uint64_t slots) {
    const json parsed = project.document ? json() : parse_json(project.text);
    const json& source = project.document ? *project.document : parsed;
    for (const char* key : {"printer_model", "nozzle_diameter"}) {
        if (!source.is_object() || completion.at(key) != source.value(key, json())) {
            throw_project_settings_error("missing palette completion hardware differs from source");
        }
    }
    json adapted = completion;
    for (const char* key : {"printable_area", "printable_height", "curr_bed_type"}) {
        if (source.contains(key)) {
            adapted[key] = source.at(key);
        } else {
            adapted.erase(key);
        }
    }
    const json& snapshot = target.at("package_dialect").at("filament_snapshot");
    const json compact = compact_slot_arrays(source, snapshot);
    const DifferenceListLayout layout = read_difference_list_layout(snapshot);
    const std::string& list_key = layout.key;
    if (!compact.contains(list_key)) {
        // A saved project without a difference list merges only with sources that have none either.
        adapted.erase(list_key);
    } else if (adapted.contains(list_key)) {
        copy_difference_list_frame(compact.at(list_key), adapted.at(list_key), layout);
    }
    complete_slot_keys(adapted, compact, target, slots);
    return adapted;
}

// The built-in project of the given palette entries on the request's machine and nozzle.
json compose_completion(const json& request, const json& palette, const std::filesystem::path& data_root) {
    json internal = {{"project_source", "zorvik_native"},
                     {"slicer_id", request.at("slicer_id")},
                     {"application_version", request.at("application_version")},
                     {"machine_uid", require_text(request, "machine_uid", "request")},
                     {"nozzle_uid", require_text(request, "nozzle_uid", "request")},
                     {"source_materials", palette},
                     {"filament_slot_mode", "compact"}};
    if (request.contains("build_plate_uid")) internal["build_plate_uid"] = request.at("build_plate_uid");
    // The built-in road's document entry: its project comes back as it was composed, never as text.
    json built = compose_builtin_project_settings_document(internal, data_root);
    json& project = built.at("project_settings_json");
    if (project.is_string()) return parse_json(project.get_ref<const std::string&>());
    // The merge reads the completion's matrix cell by cell.
    expand_compact_matrices(project);
    return std::move(project);
}

// The built-in composition fills the slots that no merge source covers. It composes those slots
// alone, so a covered slot whose material the built-in presets cannot tell apart stops nothing.
void complete_palette(json& request, const json& palette, const PaletteCover& cover, bool flush_defaults,
                      const SourceProject& project, const json& target, const std::filesystem::path& data_root) {
    json missing = json::array();
    std::vector<std::uint64_t> indexes;
    for (std::uint64_t index = 0; index < palette.size(); ++index) {
        if (cover.covered.contains(index)) continue;
        missing.push_back(palette.at(index));
        indexes.push_back(index);
    }
    if (!indexes.empty()) {
        const json completion = compose_completion(request, missing, data_root);
        json slots = json::array();
        for (std::uint64_t position = 0; position < indexes.size(); ++position) {
            const json& entry = palette.at(indexes[position]);
            slots.push_back({{"source_slot_id", indexes[position]},
                             {"source_slot_index", position},
                             {"slot_name", entry.value("name", std::string())},
                             {"preview_color", entry.at("colour")},
                             {"material_id", completion.at("filament_settings_id").at(position)}});
        }
        request.at("merge_sources")
            .push_back({{"source_id", completion_source_id(cover.source_ids)},
                        {"project_settings", adapt_completion_project(completion, project, target, indexes.size())},
                        {"slots", std::move(slots)}});
    }
    // The transition defaults span the whole palette.
    if (!flush_defaults) request["merge_default_project"] = compose_completion(request, palette, data_root);
}

// The result, its project still a document where the core composed it.
json compose_explicit_result(const SourceProject& project, json request, const std::filesystem::path& data_root) {
    const std::string version = request.at("application_version").get<std::string>();
    const std::string slicer = request.at("slicer_id").get<std::string>();
    const json target = load_packaged_target_document(slicer, version, data_root);
    if (is_prusa3_target(target)) {
        json base = project.document ? std::move(*project.document) : parse_json(project.text);
        return compose_prusa3_project_settings(std::move(base), request, target);
    }

    if (request.contains("merge_sources") && request.contains("source_materials")) {
        const json& palette = require_array_field(request, "source_materials", "merged request");
        const PaletteCover cover = read_palette_cover(request, palette.size());
        const bool flush_defaults = target.at("package_dialect").contains("flush_volume_defaults");
        if (cover.covered.size() < palette.size() || (has_unpaired_slots(cover) && !flush_defaults)) {
            complete_palette(request, palette, cover, flush_defaults, project, target, data_root);
        }
    }
    const std::string canonical_text = read_native_source_text(data_root, "translations/canonical.json");
    json base = project.document ? std::move(*project.document)
                                 : parse_strict_json_object(project.text, "base project settings");
    const json canonical = parse_strict_json_object(canonical_text, "canonical data");
    // The request stays the caller's document: a literal -0 of its text is still a signed integer zero.
    return compose_project_settings_parsed(std::move(base), std::move(request), canonical, target);
}

}  // namespace

std::string compose_explicit_project_settings(std::string_view project_json, json request,
                                              const std::filesystem::path& data_root) {
    json result = compose_explicit_result({project_json}, std::move(request), data_root);
    return write_composition_result_text(result);
}

json compose_explicit_project_settings_document(json project, json request, const std::filesystem::path& data_root) {
    return compose_explicit_result({{}, &project}, std::move(request), data_root);
}

}  // namespace zorvik
