/*
 * Builds the plate summary JSON part from the request's plate_summary input and the target's
 * descriptor. build_plate_summary_json checks the overall bbox and the filament colours. It then
 * makes one entry per listed object through build_plate_summary_object, or a single entry from
 * bbox_all and the input's name when no objects are listed. Last, it picks the bed type from the
 * input or the descriptor and fills fixed values for the remaining fields.
 */
#include <cmath>

#include "common/slot_cap.hpp"
#include "metadata/component_writers.hpp"
#include "metadata/field_checks.hpp"
#include "metadata/strict_input.hpp"

namespace zorvik {
namespace {

// max(0, x1 - x0) * max(0, y1 - y0); a side that is not positive (or not a number) gives 0.
double bbox_area(const json& bbox) {
    // The bbox is read as [x0, y0, x1, y1] and at() needs at least four elements; for example,
    // [10, 20, 40, 30] gives a width of 30, a depth of 10 and an area of 300.
    const double x1 = bbox.at(2).get<double>();
    const double x0 = bbox.at(0).get<double>();
    const double y1 = bbox.at(3).get<double>();
    const double y0 = bbox.at(1).get<double>();
    const double width = x1 - x0;
    const double depth = y1 - y0;
    // The negated comparisons also give 0 for a NaN side, since any comparison with NaN is false.
    if (!(width > 0.0) || !(depth > 0.0)) return 0.0;
    const double area = width * depth;
    // The JSON writer would turn an overflowing area into null, which no slicer reads back.
    if (!std::isfinite(area)) throw_metadata_components_error("plate summary bbox area must be finite");
    return area;
}

}  // namespace

json build_plate_summary_object(const json& input, const json& bbox, std::uint64_t id, std::string_view name) {
    json object = json::object();
    object["area"] = bbox_area(bbox);
    object["bbox"] = bbox;
    object["id"] = id;
    // The layer height is copied as given, without a check on its type.
    object["layer_height"] = require_metadata_member(input, "layer_height", "plate summary");
    object["name"] = name;
    return object;
}

std::string build_plate_summary_json(const json& input, const json& descriptor) {
    const json& bbox_all = require_array(input, "bbox_all", "plate summary", false);
    const json& filament_colors = require_array(input, "filament_colors", "plate summary", false);
    // A plate summary names one filament id per colour, so the colours are as many as a project's slots.
    if (filament_colors.size() > max_slot_count) {
        throw_metadata_components_error("plate summary.filament_colors must not hold more than 256 colours");
    }
    // When the descriptor's filament_entries is "empty", both colours and ids come out empty;
    // otherwise the ids count up from 0, so three colours give ids [0, 1, 2].
    json colors = descriptor.value("filament_entries", std::string()) == "empty" ? json::array() : filament_colors;
    json filament_ids = json::array();
    for (std::uint64_t i = 0; i < colors.size(); ++i) filament_ids.push_back(i);

    json bbox_objects = json::array();
    if (input.contains("objects")) {
        const json& objects = require_array(input, "objects", "plate summary", false);
        for (const json& entry : objects) {
            const std::string name = require_metadata_text(entry, "name", "plate summary object", false);
            // Each listed object takes its id from model_index; the single entry made from
            // bbox_all takes id 1.
            const std::uint64_t model_index = require_integer_id(entry, "model_index", "plate summary object");
            const json& bbox = require_array(entry, "bbox", "plate summary object", false);
            bbox_objects.push_back(build_plate_summary_object(input, bbox, model_index, name));
        }
    } else {
        const std::string name = require_metadata_text(input, "name", "plate summary", false);
        bbox_objects.push_back(build_plate_summary_object(input, bbox_all, 1, name));
    }

    // A bed_type_source of "input" reads the bed type from the input; any other value, or none,
    // reads it from the descriptor.
    const std::string bed_type = descriptor.value("bed_type_source", std::string()) == "input"
                                     ? require_metadata_text(input, "bed_type", "plate summary", false)
                                     : require_metadata_text(descriptor, "bed_type", "target plate summary", false);

    json summary = json::object();
    summary["bbox_all"] = bbox_all;
    summary["bbox_objects"] = std::move(bbox_objects);
    summary["bed_type"] = bed_type;
    summary["filament_colors"] = std::move(colors);
    summary["filament_ids"] = std::move(filament_ids);
    // These members take the same values for every summary, whatever the input holds.
    summary["first_extruder"] = 0;
    summary["first_layer_time"] = 0.0;
    summary["is_seq_print"] = false;
    summary["nozzle_diameter"] = require_metadata_member(input, "nozzle_diameter", "plate summary");
    summary["version"] = 2;
    // The summary is written as JSON indented by two spaces.
    return summary.dump(2);
}

}  // namespace zorvik
