/*
 * Builds the layer config ranges member in two ways. write_layer_config_ranges_xml turns request
 * range data, either one model or a list of objects in final build order, into range elements with
 * min_z and max_z. Each range gets options keyed by the descriptor's option_fields.
 * write_merged_layer_config_ranges_xml instead copies each record's source ranges and remaps their
 * extruder option to final slots. Both return empty text when no range is written.
 */
#include "metadata/layer_config_ranges.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <tinyxml2.h>

#include "common/message_excerpt.hpp"
#include "common/xml_input.hpp"
#include "metadata/field_checks.hpp"
#include "metadata/metadata.hpp"
#include "metadata/number_text.hpp"
#include "metadata/strict_input.hpp"
#include "metadata/text_checks.hpp"
#include "metadata/xml_text.hpp"

namespace zorvik {
namespace {

constexpr std::string_view data_label = "request.component_inputs.layer_config_ranges";
constexpr std::string_view descriptor_label = "target layer config ranges";
constexpr std::string_view option_fields_label = "target layer range option fields";

// One object's ranges; the pointer refers into the caller's data, which must outlive the entry.
struct RangeEntry {
    std::uint64_t model_index = 0;
    const json* ranges = nullptr;
    std::string label;
};

// The target's option keys and fixed texts, read and checked once per document.
struct OptionFields {
    std::string default_extruder_key;
    std::string default_extruder_value;
    std::string layer_height_key;
    std::string infill_density_key;
    std::string infill_density_suffix;
};

std::vector<RangeEntry> collect_range_entries(const json& data) {
    if (!data.is_object()) throw_metadata_components_error(std::string(data_label) + " must be an object");
    std::vector<RangeEntry> entries;
    // Without objects, the data describes one model: its model_index and a ranges array, which may
    // be empty.
    if (!data.contains("objects")) {
        const std::uint64_t model_index = require_integer_id(data, "model_index", data_label);
        entries.push_back({model_index, &require_array(data, "ranges", data_label, true), std::string(data_label)});
        return entries;
    }
    // Giving both forms at once is refused, since only one of them would be read.
    if (data.contains("model_index") || data.contains("ranges")) {
        throw_metadata_components_error(std::string(data_label) + " must use either objects or one model");
    }
    const json& objects = require_array(data, "objects", data_label, true);
    entries.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& object = objects.at(i);
        std::string label = std::string(data_label) + ".objects[" + std::to_string(i) + "]";
        if (!object.is_object()) throw_metadata_components_error(label + " must be an object");
        const std::uint64_t model_index = require_integer_id(object, "model_index", label);
        // Objects must be listed 1-based in build order: objects[0] needs model_index 1,
        // objects[1] needs 2, and so on.
        if (model_index != i + 1) throw_metadata_components_error(label + ".model_index must match final build order");
        const json& ranges = require_array(object, "ranges", label, true);
        entries.push_back({model_index, &ranges, std::move(label)});
    }
    return entries;
}

OptionFields read_option_fields(const json& descriptor) {
    const json& fields = require_object(descriptor, "option_fields", descriptor_label);
    OptionFields options{
        require_metadata_text(fields, "default_extruder_key", option_fields_label, false),
        require_metadata_text(fields, "default_extruder_value", option_fields_label, false),
        require_metadata_text(fields, "layer_height_key", option_fields_label, false),
        require_metadata_text(fields, "infill_density_key", option_fields_label, false),
        require_metadata_text(fields, "infill_density_suffix", option_fields_label, true),
    };
    // Distinct keys keep one range from carrying two options with the same opt_key. Only the
    // suffix may be empty, and it is appended right after the formatted percent.
    if (options.default_extruder_key == options.layer_height_key ||
        options.default_extruder_key == options.infill_density_key ||
        options.layer_height_key == options.infill_density_key) {
        throw_metadata_components_error("target layer range option fields must use distinct keys");
    }
    // The keys and fixed values are checked as XML text here, once per document, rather than at
    // each option they are written into.
    require_xml_text(options.default_extruder_key, "target default extruder option key");
    require_xml_text(options.default_extruder_value, "target default extruder option value");
    require_xml_text(options.layer_height_key, "target layer height option key");
    require_xml_text(options.infill_density_key, "target infill density option key");
    require_xml_text(options.infill_density_suffix, "target infill density suffix");
    return options;
}

// The key goes in opt_key and the value becomes the element's text. The option is appended after
// the earlier ones, so the order of writing is kept.
void append_option(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& range, const std::string& key,
                   const std::string& value) {
    tinyxml2::XMLElement* option = document.NewElement("option");
    option->SetAttribute("opt_key", key.c_str());
    option->SetText(value.c_str());
    range.InsertEndChild(option);
}

void append_range(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& object, const json& range,
                  const std::string& label, const json& project, const OptionFields& options) {
    if (!range.is_object()) throw_metadata_components_error(label + " must be an object");
    const json& min_z = require_metadata_member(range, "min_z", label);
    const json& max_z = require_metadata_member(range, "max_z", label);
    if (!min_z.is_number() || !max_z.is_number()) throw_metadata_components_error(label + " min_z and max_z must be numbers");
    const double low = min_z.get<double>();
    const double high = max_z.get<double>();
    // Only JSON numbers are taken, and min_z must be strictly below max_z: 0 to 0.2 passes, while
    // 0.2 to 0.2 is refused.
    if (!std::isfinite(low) || !std::isfinite(high) || !(low < high)) {
        throw_metadata_components_error(label + " must have finite min_z < max_z");
    }
    tinyxml2::XMLElement* element = document.NewElement("range");
    element->SetAttribute("min_z", format_finite_number(low, label + ".min_z").c_str());
    element->SetAttribute("max_z", format_finite_number(high, label + ".max_z").c_str());
    object.InsertEndChild(element);

    // Options come only from the named fields below; a raw options member is refused.
    if (range.contains("options")) {
        throw_metadata_components_error(label + " must use numeric business fields, not target options");
    }
    // Options are appended in a fixed order: default extruder, then layer height, then infill
    // density when given.
    if (range.contains("use_default_extruder")) {
        const json& use_default = range.at("use_default_extruder");
        if (!use_default.is_boolean()) throw_metadata_components_error(label + ".use_default_extruder must be a boolean");
        // true appends the default extruder option; false appends nothing.
        if (use_default.get<bool>()) append_option(document, *element, options.default_extruder_key, options.default_extruder_value);
    }

    // Without layer_height_mm, the project's final layer height is used, and either source must be
    // a finite number above zero.
    double height = 0;
    if (range.contains("layer_height_mm")) {
        const json& given = range.at("layer_height_mm");
        if (!given.is_number()) throw_metadata_components_error(label + ".layer_height_mm must be a positive number");
        height = given.get<double>();
    } else {
        height = read_final_layer_height(project);
    }
    if (!std::isfinite(height) || height <= 0) throw_metadata_components_error(label + ".layer_height_mm must be a positive number");
    append_option(document, *element, options.layer_height_key, format_finite_number(height, label + ".layer_height_mm"));

    if (range.contains("infill_density_percent")) {
        const json& density = range.at("infill_density_percent");
        // A non-number becomes NaN, so one test refuses it with the same message as an
        // out-of-range value; 0 and 100 themselves pass.
        const double percent = density.is_number() ? density.get<double>() : NAN;
        if (!std::isfinite(percent) || percent < 0 || percent > 100) {
            throw_metadata_components_error(label + ".infill_density_percent must be a number from 0 to 100");
        }
        append_option(document, *element, options.infill_density_key,
                      format_finite_number(percent, label + ".infill_density_percent") + options.infill_density_suffix);
    }
}

// Both writers start the same document: a declaration naming UTF-8 in upper case, then an objects
// root.
tinyxml2::XMLElement* start_document(tinyxml2::XMLDocument& document) {
    return start_xml_document(document, "xml version=\"1.0\" encoding=\"UTF-8\"", "objects");
}

// A source extruder number (1-based, "digits only") mapped to its output slot, also 1-based.
std::string mapped_extruder(std::string_view text, const MetadataObjectRecord& record, std::size_t slot_count) {
    std::uint64_t source = 0;
    const char* end = text.data() + text.size();
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    const auto parsed = std::from_chars(text.data(), end, source);
    if (!digits || parsed.ec != std::errc() || parsed.ptr != end || source < 1 ||
        source > record.source_slot_output_indexes.size()) {
        throw_metadata_components_error(record.label + " has an unmapped layer-range extruder " + quote_excerpt(text));
    }
    const std::uint64_t slot = record.source_slot_output_indexes[source - 1];
    // Unlike remap_extruder_metadata, a slot equal to slot_count is refused here as well. For
    // example, with output indexes {0, 3} and slot_count 3, "1" maps to "1" and "2" is refused.
    if (slot >= slot_count) throw_metadata_components_error(record.label + " layer range references an excluded source slot");
    return std::to_string(slot + 1);
}

// The text node whose value the library's GetText reads (leading comments skipped), or nullptr.
// The mapped extruder replaces that node's value: SetText would put a second text before the
// comments and leave the source number behind it.
tinyxml2::XMLText* element_text(tinyxml2::XMLElement& element) {
    tinyxml2::XMLNode* node = element.FirstChild();
    while (node != nullptr && node->ToComment() != nullptr) node = node->NextSibling();
    // A first non-comment child that is an element rather than text gives nullptr.
    return node != nullptr ? node->ToText() : nullptr;
}

// Copies the record's source ranges into `object`; answers how many were taken.
std::size_t copy_source_ranges(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& object,
                               const MetadataObjectRecord& record, const std::string& extruder_key,
                               const std::string& default_extruder, std::size_t slot_count) {
    // Whitespace is preserved so copied ranges keep their source layout, and entities are decoded
    // on parsing.
    tinyxml2::XMLDocument source(true, tinyxml2::PRESERVE_WHITESPACE);
    if (parse_xml_whole(source, record.source_layer_config_ranges_xml) != tinyxml2::XML_SUCCESS) {
        throw_metadata_components_error(record.label + " has invalid Metadata/layer_config_ranges.xml");
    }
    const tinyxml2::XMLElement* objects = source.FirstChildElement("objects");
    // A source without an objects root yields no ranges rather than an error.
    if (objects == nullptr) return 0;
    const std::string source_id = std::to_string(record.source_model_index);
    std::size_t taken = 0;
    for (const tinyxml2::XMLElement* source_object = objects->FirstChildElement("object"); source_object != nullptr;
         source_object = source_object->NextSiblingElement("object")) {
        const char* id = source_object->Attribute("id");
        // Only source objects whose id equals the record's source model index as decimal text are
        // copied: index 3 matches id "3" but not "03".
        if (id == nullptr || source_id != id) continue;
        for (const tinyxml2::XMLElement* range = source_object->FirstChildElement("range"); range != nullptr;
             range = range->NextSiblingElement("range")) {
            // The parser caps element depth, so the deep copy's recursion is bounded.
            tinyxml2::XMLElement* copy = range->DeepClone(&document)->ToElement();
            for (tinyxml2::XMLElement* option = copy->FirstChildElement("option"); option != nullptr;
                 option = option->NextSiblingElement("option")) {
                const char* key = option->Attribute("opt_key");
                // Only options whose opt_key equals the extruder key are remapped; other options
                // are copied unchanged.
                if (key == nullptr || extruder_key != key) continue;
                tinyxml2::XMLText* text = element_text(*option);
                if (text == nullptr) throw_metadata_components_error(record.label + " has an empty layer-range extruder");
                // A value equal to default_extruder is left as written; any other value must be a
                // mapped source number.
                if (default_extruder == text->Value()) continue;
                text->SetValue(mapped_extruder(text->Value(), record, slot_count).c_str());
            }
            // The whole copied tree, remapped values included, is checked as XML text before it
            // joins the output.
            require_xml_tree_text(*copy, record.label + " source Metadata/layer_config_ranges.xml");
            object.InsertEndChild(copy);
            ++taken;
        }
    }
    return taken;
}

}  // namespace

std::string write_layer_config_ranges_xml(const json& data, const json& project, const json& descriptor) {
    const std::vector<RangeEntry> entries = collect_range_entries(data);
    const OptionFields options = read_option_fields(descriptor);
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = start_document(document);
    bool any_range = false;
    for (const RangeEntry& entry : entries) {
        // An entry with an empty ranges array writes no object; if every entry is empty, the
        // member is empty text.
        if (entry.ranges->empty()) continue;
        any_range = true;
        tinyxml2::XMLElement* object = document.NewElement("object");
        object->SetAttribute("id", std::to_string(entry.model_index).c_str());
        root->InsertEndChild(object);
        for (std::size_t j = 0; j < entry.ranges->size(); ++j) {
            // Each label names the range by index, for example
            // request.component_inputs.layer_config_ranges.objects[0].ranges[2].
            append_range(document, *object, entry.ranges->at(j), entry.label + ".ranges[" + std::to_string(j) + "]",
                         project, options);
        }
    }
    return any_range ? xml_document_to_text(document) : std::string();
}

std::string write_merged_layer_config_ranges_xml(const std::vector<MetadataObjectRecord>& records,
                                                 const json& descriptor, std::size_t slot_count) {
    // Only the two extruder fields are required here. The other option fields are not read, so
    // they need not exist when merging.
    const json& fields = require_object(descriptor, "option_fields", descriptor_label);
    const std::string extruder_key = require_metadata_text(fields, "default_extruder_key", option_fields_label, false);
    const std::string default_extruder =
        require_metadata_text(fields, "default_extruder_value", option_fields_label, false);
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = start_document(document);
    std::size_t taken = 0;
    for (const MetadataObjectRecord& record : records) {
        // A record without source ranges text is skipped. A record whose source holds no matching
        // range gets an object that is built and then deleted.
        if (record.source_layer_config_ranges_xml.empty()) continue;
        tinyxml2::XMLElement* object = document.NewElement("object");
        object->SetAttribute("id", std::to_string(record.model_index).c_str());
        const std::size_t ranges = copy_source_ranges(document, *object, record, extruder_key, default_extruder, slot_count);
        if (ranges > 0) {
            root->InsertEndChild(object);
            taken += ranges;
        } else {
            // The object was never linked, so the document deletes it directly; it leaves no empty
            // object element in the output.
            document.DeleteNode(object);
        }
    }
    return taken > 0 ? xml_document_to_text(document) : std::string();
}

// Parses the data with duplicate keys refused, then uses fixed option keys with a default extruder
// value of "0". The project holds only layer_height, set to fine_layer_height_mm and passed to
// read_final_layer_height for ranges that give no layer_height_mm.
std::string serialize_layer_config_ranges(std::string_view data_json, double fine_layer_height_mm) {
    const json data = parse_json_object_no_duplicates(data_json, "layer range data");
    const json project = {{"layer_height", fine_layer_height_mm}};
    const json descriptor = {{"option_fields",
                              {{"default_extruder_key", "extruder"},
                               {"default_extruder_value", "0"},
                               {"layer_height_key", "layer_height"},
                               {"infill_density_key", "sparse_infill_density"},
                               {"infill_density_suffix", "%"}}}};
    return write_layer_config_ranges_xml(data, project, descriptor);
}

}  // namespace zorvik
