#include "prusa3/prusa3.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/builtin_targets.hpp"
#include "common/message_excerpt.hpp"
#include "prusa3/extruder_remap.hpp"
#include "prusa3/layer_ranges.hpp"
#include "prusa3/native_number.hpp"
#include "prusa3/native_project.hpp"
#include "prusa3/process_differences.hpp"
#include "prusa3/request_contract.hpp"
#include "prusa3/slot_index.hpp"

namespace zorvik {
namespace {

constexpr const char* project_path = "Metadata/PrusaSlicer3_project.json";
constexpr const char* placement_path = "Metadata/wipe_tower_placement.json";
constexpr std::size_t transform_size = 12;

// What every object entry of one request is composed against.
struct ModelContext {
    const json& project;  // the normalised output project, objects not yet replaced
    const json& target;
    std::size_t material_count;
    std::unordered_set<std::uint64_t> ids;  // assembly and part ids share one space
};

// Copies the id value once it is an integer of at least 1 not used before in the request.
json claim_id(const json& value, ModelContext& context, const char* not_integer, const char* not_unique) {
    if (!value.is_number_integer()) throw_prusa3_error(not_integer);
    const bool positive = value.is_number_unsigned() ? value.get<std::uint64_t>() >= 1 : value.get<std::int64_t>() >= 1;
    if (!positive || !context.ids.insert(value.get<std::uint64_t>()).second) throw_prusa3_error(not_unique);
    return value;
}

json component_part(const char* role, const char* path, std::string content) {
    return json{{"content", std::move(content)}, {"media_type", "application/json"}, {"path", path}, {"role", role}};
}

// The last element of `candidates` whose `id` equals `id`, or null.
const json* find_last_by_id(const json& candidates, const json& id) {
    const json* found = nullptr;
    for (const json& candidate : candidates.get_ref<const json::array_t&>()) {
        if (candidate.at("id") == id) found = &candidate;
    }
    return found;
}

// A source object without the members that never reach the output: its volumes are composed
// from the parts, and instances and object_uuid belong to the source's own placement.
json carried_source_object(const json& source_object, json id) {
    json object = json::object();
    for (const auto& [key, value] : source_object.items()) {
        if (key != "volumes" && key != "instances" && key != "object_uuid") object[key] = value;
    }
    object["id"] = std::move(id);
    if (object.contains("cutId") || object.contains("slaSupportPoints") || object.contains("slaDrainHoles")) {
        throw_prusa3_error("cut/SLA geometry metadata is unsupported for FFF merge");
    }
    return object;
}

// The source's process differences as object settings, the object's own settings winning, with
// every extruder number, its layer ranges' included, moved to the output palette.
void carry_source_settings(json& object, const json& source, const json& entry, const ModelContext& context) {
    json settings =
        merge_prusa3_process_differences(source, context.project, context.target, entry, context.material_count);
    if (const auto own = object.find("object_settings"); own != object.end()) settings.update(*own);
    remap_source_object_extruders(settings, entry, context.material_count);
    object["object_settings"] = std::move(settings);
    if (const auto ranges = object.find("ranges"); ranges != object.end()) {
        for (json& range : ranges->get_ref<json::array_t&>()) {
            remap_source_object_extruders(range.at("configuration"), entry, context.material_count);
        }
    }
}

// The native volume type of a part: its `subtype` as model settings write it, or the native
// type itself (what a PrusaSlicer source holds); a part without one is a model part.
std::string volume_type(const json& part) {
    static constexpr std::pair<std::string_view, std::string_view> types[] = {
        {"normal_part", "ModelPart"},          {"modifier_part", "ParameterModifier"},
        {"negative_part", "NegativeVolume"},   {"support_blocker", "SupportBlocker"},
        {"support_enforcer", "SupportEnforcer"},
    };
    const auto subtype = part.find("subtype");
    if (subtype == part.end()) return "ModelPart";
    const std::string_view text = subtype->is_string() ? std::string_view(subtype->get_ref<const std::string&>()) : "";
    for (const auto& [model_settings, native] : types) {
        if (text == model_settings || text == native) return std::string(native);
    }
    throw_prusa3_error("part subtype is not a native volume type: " +
                       quote_excerpt(subtype->is_string() ? std::string(text) : dump_compact(*subtype)));
}

// Copies an optional `name` text of a request entry into a native object or volume.
void carry_name(json& native, const json& entry, const char* refusal) {
    const auto name = entry.find("name");
    if (name == entry.end()) return;
    if (!name->is_string()) throw_prusa3_error(refusal);
    native["name"] = *name;
}

// A new object is named like PrusaSlicer names a loaded one: by the file name of its source
// file, unless the entry names it.
void name_new_object(json& object, const json& entry) {
    carry_name(object, entry, "object name must be text");
    const auto file = entry.find("source_file");
    if (object.contains("name") || file == entry.end()) return;
    if (!file->is_string()) throw_prusa3_error("object source_file must be text");
    const std::string& path = file->get_ref<const std::string&>();
    object["name"] = path.substr(path.find_last_of('/') + 1);
}

// Modifiers, negative volumes and support blockers or enforcers print with the object's
// extruder (0) unless the part names a material.
json new_volume(json id, const json& part, const ModelContext& context) {
    std::string type = volume_type(part);
    std::uint64_t extruder = 0;
    if (type == "ModelPart" || part.contains("material_index")) {
        const std::uint64_t material = read_slot_index(part.at("material_index"));
        if (material >= context.material_count) throw_prusa3_error("part material index is outside native slots");
        extruder = material + 1;
    }
    json volume = json{{"id", std::move(id)},
                       {"type", std::move(type)},
                       {"volume_settings", {{"extruder", extruder}, {"wipe_into_infill", false}}}};
    carry_name(volume, part, "part name must be text");
    return volume;
}

// How many volumes of each source id the object's earlier parts took.
using TakenVolumes = std::vector<std::pair<const json*, std::size_t>>;

// The next volume of `id` in source order: parts naming a repeated id (instanced modifiers) take
// its volumes in turn, each once; null when none is left.
const json* take_volume(const json& volumes, const json& id, TakenVolumes& taken) {
    auto claim = taken.begin();
    while (claim != taken.end() && *claim->first != id) ++claim;
    if (claim == taken.end()) claim = taken.insert(claim, {&id, 0});
    std::size_t skip = claim->second;
    for (const json& volume : volumes.get_ref<const json::array_t&>()) {
        if (volume.at("id") != id) continue;
        if (skip-- == 0) {
            ++claim->second;
            return &volume;
        }
    }
    return nullptr;
}

json source_volume(json id, const json& part, const json& source_object, const json& entry,
                   const ModelContext& context, TakenVolumes& taken) {
    const json* found = take_volume(source_object.at("volumes"), part.at("source_part_id"), taken);
    if (found == nullptr) throw_prusa3_error("source volume metadata is missing");
    json volume = *found;
    volume["id"] = std::move(id);
    remap_source_object_extruders(volume.at("volume_settings"), entry, context.material_count);
    return volume;
}

json compose_object(const json& entry, ModelContext& context) {
    json id = claim_id(entry.at("assembly_id"), context, "assembly ID must be an integer",
                       "assembly ID must be positive and unique");
    json object = json{{"id", id}, {"object_settings", {{"extruder", 0}, {"wipe_into_objects", false}}}};
    json source;
    const json* source_object = nullptr;
    if (const auto text = entry.find("source_model_settings_xml"); text != entry.end()) {
        source = normalize_prusa3_project(parse_json(text->get_ref<const std::string&>()));
        source_object = find_last_by_id(source.at("objects"), entry.at("source_assembly_id"));
        if (source_object == nullptr || source_object->empty()) throw_prusa3_error("source assembly metadata is missing");
        object = carried_source_object(*source_object, std::move(id));
        carry_source_settings(object, source, entry, context);
    } else {
        name_new_object(object, entry);
    }
    json volumes = json::array();
    TakenVolumes taken;
    for (const json& part : entry.at("parts").get_ref<const json::array_t&>()) {
        json part_id =
            claim_id(part.at("part_id"), context, "part ID must be an integer", "part ID must be positive and unique");
        volumes.push_back(source_object == nullptr
                              ? new_volume(std::move(part_id), part, context)
                              : source_volume(std::move(part_id), part, *source_object, entry, context, taken));
    }
    if (volumes.empty()) throw_prusa3_error("model requires at least one part");
    object["volumes"] = std::move(volumes);
    return object;
}

std::string build_transform(const json& entry) {
    const auto given = entry.find("transform");
    if (given == entry.end()) return "1 0 0 0 1 0 0 0 1 0 0 0";
    if (!given->is_array() || given->size() != transform_size) {
        throw_prusa3_error("build transform requires twelve numeric values");
    }
    std::string text;
    for (const json& number : *given) {
        if (!text.empty()) text += ' ';
        text += format_number_text(read_finite_number(number));
    }
    return text;
}

void apply_layer_range_entry(json& objects, const json& entry, const json& target) {
    const std::uint64_t model_index = read_slot_index(entry.at("model_index"));
    if (model_index < 1 || model_index > objects.size()) throw_prusa3_error("layer range model index is absent");
    compose_prusa3_layer_ranges(objects.at(model_index - 1), entry, target);
}

// One range entry, or an object listing them in `objects`; a later entry for an object wins.
void apply_layer_ranges(json& objects, const json& input, const json& target) {
    if (!input.is_object() || !input.contains("objects")) {
        apply_layer_range_entry(objects, input, target);
        return;
    }
    for (const json& entry : input.at("objects").get_ref<const json::array_t&>()) {
        apply_layer_range_entry(objects, entry, target);
    }
}

json root_model() {
    json application =
        json{{"name", "Application"}, {"value", std::string("PrusaSlicer-") + prusa3_application_version}};
    return json{{"external_metadata", json::array()},
                {"metadata", json::array({std::move(application)})},
                {"namespaces", json::array()}};
}

}  // namespace

json compose_prusa3_model_metadata(json project, const json& request, const json& target) {
    check_request_matches_target_contract(request, target);
    project = normalize_prusa3_project(std::move(project));
    ModelContext context{project, target, first_config_container(project).at("preset").at("materials").size(), {}};

    const bool listed = request.contains("objects");
    std::vector<const json*> entries;
    if (listed) {
        for (const json& entry : request.at("objects").get_ref<const json::array_t&>()) entries.push_back(&entry);
    } else {
        entries.push_back(&request);
    }
    json objects = json::array();
    json build_items = json::array();
    for (const json* entry : entries) {
        objects.push_back(compose_object(*entry, context));
        if (listed) {
            build_items.push_back(
                json{{"model_index", entry->at("model_index")}, {"properties", json::object()}, {"transform", build_transform(*entry)}});
        }
    }

    json parts = json::array();
    if (const auto inputs = request.find("component_inputs"); inputs != request.end()) {
        for (const auto& [key, value] : inputs->get_ref<const json::object_t&>()) {
            if (value.is_null()) continue;
            if (key == "layer_config_ranges") {
                apply_layer_ranges(objects, value, target);
            } else if (key == "wipe_tower_placement") {
                parts.push_back(component_part("wipe_tower_placement", placement_path, dump_compact(value)));
            } else {
                throw_prusa3_error("unsupported model component '" + quote_excerpt(key) + "'");
            }
        }
    }
    project["objects"] = std::move(objects);
    parts.push_back(component_part("project_settings", project_path, dump_compact(project)));

    json description = json::object();
    description["build_items"] = std::move(build_items);
    // Every member the package holds: its relationships, the host's 3D model and the JSON members.
    description["content_types"] = json::array({
        json{{"extension", "rels"}, {"media_type", "application/vnd.openxmlformats-package.relationships+xml"}},
        json{{"extension", "model"}, {"media_type", "application/vnd.ms-package.3dmanufacturing-3dmodel+xml"}},
        json{{"extension", "json"}, {"media_type", "application/json"}},
    });
    description["parts"] = std::move(parts);
    description["relationships"] = json::array();
    description["root_model"] = root_model();
    description["settings_parts"] =
        json{{"model_settings", project_path}, {"project_settings", project_path}, {"slice_info", ""}};
    return description;
}

}  // namespace zorvik
