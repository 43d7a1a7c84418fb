/*
 * Adds the optional parts to a component plan, each only when the target's metadata_components
 * enables it and, for some, when the request's component_inputs supplies its input.
 * add_optional_components runs them in a fixed order: plate summary, wipe-tower placement,
 * filament sequence, cut information, per-layer G-code, then layer config ranges. Each writer
 * produces the part's content first, and add_part only then reads the descriptor's media type and
 * path. A fault in those two fields therefore surfaces only for a part that is actually written.
 */
#include "metadata/optional_components.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "metadata/component_writers.hpp"
#include "metadata/field_checks.hpp"
#include "metadata/layer_config_ranges.hpp"

namespace zorvik {
namespace {

constexpr std::string_view components_label = "target metadata components";

// The named descriptor must be an object in metadata_components.
const json& descriptor_of(const OptionalComponentSources& sources, std::string_view name) {
    return require_object(sources.metadata_components, name, components_label);
}

// The descriptor's media type and path are read only once the content exists.
void add_part(ComponentPlan& plan, std::string_view role, const json& descriptor, std::string_view label,
              std::string content) {
    const std::string& media_type = require_metadata_text(descriptor, "media_type", label, false);
    const std::string& path = require_metadata_text(descriptor, "path", label, false);
    add_component_part_with_content(plan, role, path, media_type, std::move(content));
}

// {plate_key: {sequence_key: [], <merge keys>: []}}, compact.
std::string filament_sequence_json(const json& descriptor, const OptionalComponentSources& sources) {
    constexpr std::string_view label = "target filament sequence";
    const std::string plate_key = require_metadata_text(descriptor, "plate_key", label, false);
    const std::string sequence_key = require_metadata_text(descriptor, "sequence_key", label, false);
    json sequences = json::object();
    sequences[sequence_key] = json::array();
    // Merge keys are added only for merged requests or QIDIStudio targets, and only when the
    // descriptor declares them.
    if ((sources.merged || sources.qidi_studio) && descriptor.contains("merge_sequence_keys")) {
        // The declared value is walked as the library walks it (a single text is one key, null
        // none); an entry that is not text fails with the library's type error.
        for (const json& key : descriptor.at("merge_sequence_keys")) {
            // A merge key that repeats, or that equals sequence_key, collapses into one empty
            // member.
            sequences[key.get<std::string>()] = json::array();
        }
    }
    json content = json::object();
    content[plate_key] = std::move(sequences);
    return dump_compact(content);
}

void add_plate_summary(ComponentPlan& plan, const OptionalComponentSources& sources) {
    const std::size_t object_count = sources.records.size();
    // Both conditions are needed: the component must be enabled for this object count and the
    // request must supply an input; the descriptor is read only after that.
    if (!component_enabled(sources.metadata_components, "plate_summary", object_count) ||
        !sources.component_inputs.contains("plate_summary")) {
        return;
    }
    const json& descriptor = descriptor_of(sources, "plate_summary");
    const json& input = require_object(sources.component_inputs, "plate_summary", "request.component_inputs");
    add_part(plan, "plate_summary", descriptor, "target plate summary", build_plate_summary_json(input, descriptor));
}

void add_wipe_tower_placement(ComponentPlan& plan, const OptionalComponentSources& sources) {
    // The descriptor is required before the input is looked up, so a target without it fails even
    // when the request supplies no placement.
    const json& descriptor = descriptor_of(sources, "wipe_tower_placement");
    if (!sources.component_inputs.contains("wipe_tower_placement")) return;
    const json& input = require_object(sources.component_inputs, "wipe_tower_placement", "request.component_inputs");
    // The input object is stored as JSON indented by two spaces.
    add_part(plan, "wipe_tower_placement", descriptor, "target wipe tower placement", input.dump(2));
}

void add_layer_config_ranges(ComponentPlan& plan, const OptionalComponentSources& sources) {
    std::string content;
    const json* descriptor = nullptr;
    // Merged requests always write the ranges from their records; a plain request writes them only
    // when its input is present and not null.
    if (sources.merged) {
        descriptor = &descriptor_of(sources, "layer_config_ranges");
        content = write_merged_layer_config_ranges_xml(sources.records, *descriptor, sources.slot_count);
    } else {
        const auto input = sources.component_inputs.find("layer_config_ranges");
        if (input == sources.component_inputs.end() || input->is_null()) return;
        descriptor = &descriptor_of(sources, "layer_config_ranges");
        content = write_layer_config_ranges_xml(*input, sources.project, *descriptor);
    }
    // Empty content adds no part, so the descriptor's media type and path are not read.
    if (!content.empty()) {
        add_part(plan, "layer_config_ranges", *descriptor, "target layer config ranges", std::move(content));
    }
}

}  // namespace

void add_optional_components(ComponentPlan& plan, const OptionalComponentSources& sources) {
    const json& components = sources.metadata_components;
    const std::size_t object_count = sources.records.size();
    add_plate_summary(plan, sources);
    add_wipe_tower_placement(plan, sources);
    // Enablement depends on the object count, which is the number of records.
    if (component_enabled(components, "filament_sequence", object_count)) {
        const json& descriptor = descriptor_of(sources, "filament_sequence");
        add_part(plan, "filament_sequence", descriptor, "target filament sequence",
                 filament_sequence_json(descriptor, sources));
    }
    if (component_enabled(components, "cut_information", object_count)) {
        const json& descriptor = descriptor_of(sources, "cut_information");
        add_part(plan, "cut_information", descriptor, "target cut information",
                 write_cut_information_xml(sources.records, sources.merged, descriptor));
    }
    // The per-layer G-code part needs no input: declaring its descriptor is enough to write it.
    if (components.contains("custom_gcode_per_layer")) {
        const json& descriptor = descriptor_of(sources, "custom_gcode_per_layer");
        add_part(plan, "custom_gcode_per_layer", descriptor, "target custom gcode per layer",
                 write_custom_gcode_per_layer_xml(descriptor));
    }
    add_layer_config_ranges(plan, sources);
}

}  // namespace zorvik
