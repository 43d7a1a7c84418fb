// Layer range writers that no Python function reaches yet: the target's option fields and the
// merged rebuild from source projects.
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "metadata/layer_config_ranges.hpp"
#include "metadata_refusal.hpp"

namespace zorvik {
namespace {

using test::metadata_refusal;

// A single target object, index 2, with one range from 0 to 1 that uses the default extruder at 20
// percent infill.
const json one_range = json::parse(R"({"model_index": 2, "ranges": [{"min_z": 0, "max_z": 1, "use_default_extruder": true,
                                       "infill_density_percent": 20}]})");
// The layer height is given as the text "0.3", yet the expected output holds 0.29999999999999999,
// so the writer turns it into a number and writes it with 17 significant digits.
const json project = {{"layer_height", "0.3"}};

// Maps each range setting to a target option name; the empty suffix means the infill density is
// written as the bare 20.
json option_fields() {
    return {{"default_extruder_key", "extruder"}, {"default_extruder_value", "-1"}, {"layer_height_key", "height"},
            {"infill_density_key", "infill"}, {"infill_density_suffix", ""}};
}

// Runs the single-target writer with a descriptor that holds only option_fields.
std::string written(const json& fields) { return write_layer_config_ranges_xml(one_range, project, {{"option_fields", fields}}); }

// use_default_extruder makes the writer emit default_extruder_value (-1) under the extruder key.
// The height comes from the project and the infill from the range plus the suffix. Each nesting
// level is indented by four spaces.
TEST(LayerRanges, TargetOptionNames) {
    EXPECT_EQ(written(option_fields()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<objects>\n"
              "    <object id=\"2\">\n"
              "        <range min_z=\"0\" max_z=\"1\">\n"
              "            <option opt_key=\"extruder\">-1</option>\n"
              "            <option opt_key=\"height\">0.29999999999999999</option>\n"
              "            <option opt_key=\"infill\">20</option>\n"
              "        </range>\n"
              "    </object>\n"
              "</objects>\n");
}

TEST(LayerRanges, TargetOptionFieldsAreChecked) {
    // metadata_refusal returns the writer's refusal message; `fields` is captured by reference, so
    // each call sees the current edit.
    const auto refusal = [](const json& fields) { return metadata_refusal([&] { written(fields); }); };
    EXPECT_EQ(metadata_refusal([] { write_layer_config_ranges_xml(one_range, project, json::object()); }),
              "target layer config ranges is missing required field 'option_fields'");
    // fields is reset from option_fields before each edit, so each check has exactly one fault.
    json fields = option_fields();
    fields.erase("infill_density_suffix");
    EXPECT_EQ(refusal(fields), "target layer range option fields is missing required field 'infill_density_suffix'");
    fields = option_fields();
    fields["default_extruder_value"] = "";
    EXPECT_EQ(refusal(fields), "target layer range option fields.default_extruder_value must be non-empty text");
    fields = option_fields();
    // Setting the infill key to "height", which the layer height already uses, trips the
    // distinct-keys rule.
    fields["infill_density_key"] = "height";
    EXPECT_EQ(refusal(fields), "target layer range option fields must use distinct keys");
    fields = option_fields();
    // The suffix is checked against the XML 1.0 character set, and the refusal names the byte
    // offset, here 0.
    fields["infill_density_suffix"] = "\x01";
    EXPECT_EQ(refusal(fields), "target infill density suffix contains an invalid XML 1.0 character at byte 0");
    // The data are read before the option fields.
    EXPECT_EQ(metadata_refusal([] { write_layer_config_ranges_xml(json::array(), project, json::object()); }),
              "request.component_inputs.layer_config_ranges must be an object");
}

// Builds a record for a one-based model_index whose label uses the zero-based position, so model 1
// is labelled request.objects[0]. Every record reads object id 2 of its source, and source slots 1
// and 2 go to output indexes 0 and 3.
MetadataObjectRecord record(std::uint64_t model_index, std::string source_xml) {
    // A record views the request's texts; here they are kept for the whole test run.
    static std::list<std::string> texts;
    // A std::list never moves its elements when it grows, so the text each earlier record views
    // stays in place.
    texts.push_back(std::move(source_xml));
    MetadataObjectRecord r = init_object_record();
    r.label = "request.objects[" + std::to_string(model_index - 1) + "]";
    r.model_index = model_index;
    r.source_model_index = 2;
    // Source extruder n takes entry n-1 and is written one higher. Source extruder 2, for example,
    // takes index 3 and is written as 4, which needs at least 4 output slots.
    r.source_slot_output_indexes = {0, 3};
    r.source_layer_config_ranges_xml = texts.back();
    return r;
}

// The extruder text is spliced in raw, so tests can put comments, markup or malformed numbers
// inside the option.
std::string source_with_extruder(const std::string& extruder) {
    return "<objects><object id=\"2\"><range min_z=\"0\" max_z=\"1\"><option opt_key=\"extruder\">" + extruder +
           "</option></range></object></objects>";
}

// The descriptor names only the extruder option; the value "0" is the default, and extruders equal
// to it are passed through unchanged.
const json merged_descriptor = {{"option_fields", {{"default_extruder_key", "extruder"}, {"default_extruder_value", "0"}}}};

TEST(MergedLayerRanges, RenumbersObjectsAndMapsExtruders) {
    const std::string source =
        "<?xml version=\"1.0\"?>\n<objects>\n"
        "  <object id=\"1\"><range min_z=\"0\" max_z=\"9\"><option opt_key=\"extruder\">1</option></range></object>\n"
        "  <object id=\"2\">\n"
        "    <range min_z=\"0\" max_z=\"2\" extra=\"x\"><option opt_key=\"extruder\">2</option>"
        "<option opt_key=\"layer_height\">0.1</option></range>\n"
        "    <range min_z=\"2\" max_z=\"3\"><option opt_key=\"extruder\">0</option></range>\n"
        "  </object>\n"
        "  <object id=\"2\"><range min_z=\"3\" max_z=\"4\"><option opt_key=\"extruder\">1</option></range></object>\n"
        "</objects>\n";
    // Record 1 has no source text, record 2 has a source without objects, and record 4 has only an
    // object with id 1. Only record 3 holds ranges of object id 2, so the output has one object.
    const std::vector<MetadataObjectRecord> records = {record(1, ""), record(2, "<config/>"), record(3, source),
                                                        record(4, "<objects><object id=\"1\"/></objects>")};
    // Both objects with id 2 in record 3's source are merged into one object renumbered to 3, its
    // model_index. Object id 1 is dropped. Extruder 2 becomes 4, 0 stays 0 as the default, and 1
    // stays 1. Extra attributes and other options are copied as they are.
    EXPECT_EQ(write_merged_layer_config_ranges_xml(records, merged_descriptor, 4),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<objects>\n"
              "    <object id=\"3\">\n"
              "        <range min_z=\"0\" max_z=\"2\" extra=\"x\">\n"
              "            <option opt_key=\"extruder\">4</option>\n"
              "            <option opt_key=\"layer_height\">0.1</option>\n"
              "        </range>\n"
              "        <range min_z=\"2\" max_z=\"3\">\n"
              "            <option opt_key=\"extruder\">0</option>\n"
              "        </range>\n"
              "        <range min_z=\"3\" max_z=\"4\">\n"
              "            <option opt_key=\"extruder\">1</option>\n"
              "        </range>\n"
              "    </object>\n"
              "</objects>\n");
    // With no ranges left to write, the writer returns an empty string instead of an empty
    // <objects> document.
    EXPECT_EQ(write_merged_layer_config_ranges_xml({records[0], records[1], records[3]}, merged_descriptor, 4), "");
}

// The extruder text read past a leading comment is the one replaced; the comment stays.
TEST(MergedLayerRanges, MapsTheExtruderTextAfterAComment) {
    // The printer puts the comment on its own indented line; the text that follows it, 2, is
    // mapped to 4 as usual.
    EXPECT_EQ(write_merged_layer_config_ranges_xml({record(1, source_with_extruder("<!--note-->2"))}, merged_descriptor, 4),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<objects>\n"
              "    <object id=\"1\">\n"
              "        <range min_z=\"0\" max_z=\"1\">\n"
              "            <option opt_key=\"extruder\">\n"
              "                <!--note-->4</option>\n"
              "        </range>\n"
              "    </object>\n"
              "</objects>\n");
}

TEST(MergedLayerRanges, RefusesUnmappableExtruders) {
    // slots is the output slot count passed to the writer; mapped extruders must stay within it.
    const auto refusal = [](const std::string& source, std::size_t slots) {
        return metadata_refusal([&] { write_merged_layer_config_ranges_xml({record(1, source)}, merged_descriptor, slots); });
    };
    // An unclosed root element is a parse failure, reported with the record's label.
    EXPECT_EQ(refusal("<objects>", 4), "request.objects[0] has invalid Metadata/layer_config_ranges.xml");
    // The parser caps element depth, which bounds the recursion of the deep copy and the printer.
    std::string nested;
    for (int level = 0; level < 100000; ++level) nested += "<a>";
    for (int level = 0; level < 100000; ++level) nested += "</a>";
    EXPECT_EQ(refusal(source_with_extruder("1</option>" + nested + "<option>"), 4),
              "request.objects[0] has invalid Metadata/layer_config_ranges.xml");
    // An empty extruder text is refused on its own, before any mapping is tried.
    EXPECT_EQ(refusal(source_with_extruder(""), 4), "request.objects[0] has an empty layer-range extruder");
    // Only an exact decimal that names one of the record's two source slots maps. Signs, spaces,
    // fractions, words, values out of range and ones too large for an integer are all refused, and
    // the message repeats the text.
    for (const std::string text : {"3", "-1", "+1", " 1", "1.0", "x", "99999999999999999999"}) {
        EXPECT_EQ(refusal(source_with_extruder(text), 4), "request.objects[0] has an unmapped layer-range extruder " + text);
    }
    // Source extruder 2 would be written as 4, which is above the 3 output slots, so it is refused
    // as excluded.
    EXPECT_EQ(refusal(source_with_extruder("2"), 3), "request.objects[0] layer range references an excluded source slot");
    // Source extruder 1 goes to output index 0 and is written as 1, which fits a single slot; an
    // empty message means the writer accepted it.
    EXPECT_EQ(refusal(source_with_extruder("1"), 1), "");

    // With -1 as the default, "0" is neither the default nor a source slot, so it is refused.
    const json other_default = {{"option_fields", {{"default_extruder_key", "extruder"}, {"default_extruder_value", "-1"}}}};
    EXPECT_EQ(metadata_refusal([&] {
                  write_merged_layer_config_ranges_xml({record(1, source_with_extruder("0"))}, other_default, 4);
              }),
              "request.objects[0] has an unmapped layer-range extruder 0");
}

}  // namespace
}  // namespace zorvik
