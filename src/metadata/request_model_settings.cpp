/*
 * Writes the model settings XML of a plain request. The output holds one `object` element with the
 * assembly id, an optional name, the object extruder and one `part` element per part record. A
 * `plate` element follows, with the plate texts, bed type, filament maps, model field paths and
 * the model instance. The tinyxml2 document serves only as a builder. The object's leading
 * children are streamed through StreamedXmlText, then each part is appended, streamed and deleted
 * in turn. The plate is built whole after the object closes, streamed last, and end_streamed_xml
 * returns the finished text.
 */
#include <cstdint>

#include <tinyxml2.h>

#include "common/slot_cap.hpp"
#include "metadata/field_checks.hpp"
#include "metadata/model_settings.hpp"
#include "metadata/strict_input.hpp"
#include "metadata/text_checks.hpp"
#include "metadata/xml_elements.hpp"
#include "metadata/xml_text.hpp"

namespace zorvik {
namespace {

// Plain decimal text with no sign or padding, as std::to_string gives for an unsigned value.
std::string text_of(std::uint64_t number) { return std::to_string(number); }

// The object name is the source file name without its extension (from the last ".").
std::string object_name(const std::string& source_file) { return source_file.substr(0, source_file.rfind('.')); }

// Each call reads and checks the member again. append_filament_metadata calls this only when a map
// is asked for, and at most twice, so a request asking for no maps needs no count.
std::uint64_t read_active_material_count(const json& request) {
    const std::uint64_t count = require_integer_id(request, "active_material_count", "request");
    // The filament map texts are as long as the active material count says.
    if (count > max_slot_count) {
        // A count equal to max_slot_count passes. A count of 0 also passes and yields empty map
        // texts.
        throw_metadata_components_error("request.active_material_count must not exceed 256");
    }
    return count;
}

// `count` numbers separated by single blanks: `first`, then `first + step`, ...
std::string number_run(std::uint64_t count, std::uint64_t first, std::uint64_t step) {
    // With count 3, (first 1, step 0) gives "1 1 1", (1, 1) gives "1 2 3" and (0, 0) gives "0 0
    // 0". A count of 0 gives an empty text.
    std::string text;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (i != 0) text += ' ';
        text += text_of(first + i * step);
    }
    return text;
}

// Builds one `part` element under `object` and returns it, so the caller can stream it and then
// delete it. Field labels start with the part's own label. The source file is labelled
// request.source_file because every part repeats the request's one value.
tinyxml2::XMLElement* append_part(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& object,
                                  const MetadataPartRecord& part, const std::string& source_file) {
    tinyxml2::XMLElement* element = append_element(document, object, "part");
    element->SetAttribute("id", text_of(part.part_id).c_str());
    element->SetAttribute("subtype", "normal_part");
    append_metadata_element(document, *element, "name", part.name, part.label + ".name");
    append_metadata_element(document, *element, "matrix", part.matrix, part.label + ".matrix");
    append_metadata_element(document, *element, "source_file", source_file, "request.source_file");
    append_metadata_element(document, *element, "source_object_id", text_of(part.source_object_id), "source_object_id");
    append_metadata_element(document, *element, "source_volume_id", text_of(part.source_volume_id), "source_volume_id");
    append_metadata_element(document, *element, "source_offset_x", part.source_offset_x, part.label + ".source_offset_x");
    append_metadata_element(document, *element, "source_offset_y", part.source_offset_y, part.label + ".source_offset_y");
    append_metadata_element(document, *element, "source_offset_z", part.source_offset_z, part.label + ".source_offset_z");
    // The extruder is one-based: material_index 0 is written as "1", and index 3 as "4".
    append_metadata_element(document, *element, "extruder", text_of(part.material_index + 1), "extruder");
    tinyxml2::XMLElement* mesh_stat = append_element(document, *element, "mesh_stat");
    for (const char* attribute :
         {"edges_fixed", "degenerate_facets", "facets_removed", "facets_reversed", "backwards_edges"}) {
        // Every mesh_stat counter is written as "0"; no part data feeds them.
        mesh_stat->SetAttribute(attribute, "0");
    }
    return element;
}

// About the printed size of the parts, so that the text is made once rather than grown by copies.
std::size_t printed_size_estimate(const std::vector<MetadataPartRecord>& parts, const std::string& source_file) {
    // The markup of one part and its numbers, the plate and what precedes the parts.
    constexpr std::size_t part_markup = 700;
    // For example, two parts with a 10-byte source file, 5-byte names, 100-byte matrices and
    // 3-byte offsets estimate 4096 + 2 × (700 + 10 + 5 + 100 + 9) = 5744 bytes. The figure is only
    // a reservation, so the text may still grow past it.
    constexpr std::size_t document_markup = 4096;
    std::size_t size = document_markup;
    for (const MetadataPartRecord& part : parts) {
        size += part_markup + source_file.size() + part.name.size() + part.matrix.size() + part.source_offset_x.size() +
                part.source_offset_y.size() + part.source_offset_z.size();
    }
    return size;
}

// Adds the plate's filament texts as metadata_components asks. The filament_map_mode text is
// copied when present. filament_maps "constant_one" writes count ones and "sequential" writes 1
// through count; any other or missing value writes nothing. filament_volume_maps "constant_zero"
// writes count zeros.
void append_filament_metadata(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& plate, const json& request,
                              const json& metadata_components) {
    if (metadata_components.contains("filament_map_mode")) {
        const std::string mode =
            require_metadata_text(metadata_components, "filament_map_mode", "target metadata components", false);
        append_metadata_element(document, plate, "filament_map_mode", mode, "target metadata components.filament_map_mode");
    }
    const std::string maps = metadata_components.value("filament_maps", std::string());
    if (maps == "constant_one") {
        append_metadata_element(document, plate, "filament_maps", number_run(read_active_material_count(request), 1, 0),
                                "filament_maps");
    } else if (maps == "sequential") {
        append_metadata_element(document, plate, "filament_maps", number_run(read_active_material_count(request), 1, 1),
                                "filament_maps");
    }
    if (metadata_components.value("filament_volume_maps", std::string()) == "constant_zero") {
        append_metadata_element(document, plate, "filament_volume_maps",
                                number_run(read_active_material_count(request), 0, 0), "filament_volume_maps");
    }
}

}  // namespace

// `qidi_studio` forces the object name to be written. bed_type_source is passed as the bed type's
// label, where the other calls pass member paths.
std::string write_request_model_settings_xml(const json& request, const std::vector<MetadataPartRecord>& parts,
                                             std::string_view bed_type, std::string_view bed_type_source,
                                             const json& model_field_paths, const json& metadata_components,
                                             bool qidi_studio) {
    const std::uint64_t assembly_id = require_integer_id(request, "assembly_id", "request");
    const std::string source_file = require_metadata_text(request, "source_file", "request", false);
    const json& plate_input = require_object(request, "plate", "request");
    const std::string plater_id = require_metadata_text(plate_input, "plater_id", "request.plate", false);
    const std::string plater_name = require_metadata_text(plate_input, "plater_name", "request.plate", true);
    // The locked value is kept as text, ready to be written as a metadata value.
    const std::string locked = read_bool_or_bool_text(plate_input, "locked", "request.plate");
    // The path check runs after the plate members are read, so a bad plate member is reported
    // before a bad source path.
    require_relative_resource_path(source_file, "request.source_file");

    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* config = start_xml_document(document, xml_declaration_utf8, "config");
    tinyxml2::XMLElement* object = append_element(document, *config, "object");
    object->SetAttribute("id", text_of(assembly_id).c_str());

    // With either switch set, a source file "box.3mf" names the object "box".
    if (qidi_studio || metadata_components.value("object_name_from_source_file", false)) {
        append_metadata_element(document, *object, "name", object_name(source_file), "name");
    }
    // A single part sets the object extruder to that part's one-based material. Zero parts, or
    // several, give "1".
    const std::string extruder = parts.size() == 1 ? text_of(parts.front().material_index + 1) : "1";
    append_metadata_element(document, *object, "extruder", extruder, "extruder");
    // The text is printed as the document is built, one part at a time: a request of many parts
    // never holds the whole tree.
    StreamedXmlText stream;
    stream.text.reserve(printed_size_estimate(parts, source_file));
    // The object's children that already exist (name and extruder) are streamed before any part is
    // appended, so the parts follow them in the text.
    begin_streamed_xml(stream, document);
    begin_streamed_element(stream, *object);
    for (const tinyxml2::XMLElement* child = object->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        stream_xml_element(stream, *child);
    }
    for (const MetadataPartRecord& part : parts) {
        tinyxml2::XMLElement* element = append_part(document, *object, part, source_file);
        stream_xml_element(stream, *element);
        // The streamed text already holds the part, so deleting its element keeps at most one part
        // in the tree at a time.
        object->DeleteChild(element);
    }
    // The object is closed before the plate is built; the plate becomes its sibling under
    // `config`.
    end_streamed_element(stream, *object);

    tinyxml2::XMLElement* plate = append_element(document, *config, "plate");
    append_metadata_element(document, *plate, "plater_id", plater_id, "request.plate.plater_id");
    append_metadata_element(document, *plate, "plater_name", plater_name, "request.plate.plater_name");
    append_metadata_element(document, *plate, "locked", locked, "request.plate.locked");
    append_metadata_element(document, *plate, "bed_type", bed_type, bed_type_source);
    append_filament_metadata(document, *plate, request, metadata_components);
    // Each model field becomes a plate member whose text is its resource path. get<std::string>
    // expects text values, which build_model_field_paths gives.
    for (const auto& [field, path] : model_field_paths.items()) {
        append_metadata_element(document, *plate, field, path.get<std::string>(), "target metadata resources." + field);
    }
    tinyxml2::XMLElement* instance = append_element(document, *plate, "model_instance");
    append_metadata_element(document, *instance, "object_id", text_of(assembly_id), "object_id");
    // instance_id and identify_id are read only here, so a bad one is reported after all the parts
    // have been streamed.
    append_metadata_element(document, *instance, "instance_id", require_identifier_text(request, "instance_id", "request"),
                            "request.instance_id");
    append_metadata_element(document, *instance, "identify_id", require_identifier_text(request, "identify_id", "request"),
                            "request.identify_id");
    // The plate is streamed whole, in one step, because it holds no per-part content.
    stream_xml_element(stream, *plate);
    return end_streamed_xml(stream, document);
}

}  // namespace zorvik
