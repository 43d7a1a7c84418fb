// Reading a metadata request's model objects and parts: records, build order, identifiers.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "metadata/request_objects.hpp"
#include "metadata_refusal.hpp"

namespace zorvik {
namespace {

using test::metadata_refusal;

// Builds one valid merged-request entry. model_index must follow build order, and each assembly_id
// and part_id must be unique and must not equal any other object's part_id. The doubled braces
// around "parts" make an array holding one part object.
json merged_object(std::uint64_t model_index, std::uint64_t assembly_id, std::uint64_t part_id) {
    return {{"model_index", model_index},
            {"assembly_id", assembly_id},
            {"instance_id", "i"},
            {"identify_id", 5},
            {"source_assembly_id", 3},
            {"source_model_settings_xml", "<config/>"},
            {"face_count", 12},
            {"parts", {{{"part_id", part_id}, {"source_part_id", 1}}}},
            {"source_slot_output_indexes", {2, 0}},
            {"source_root_metadata", {{"Title", "t"}}},
            {"transform", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0, -2}},
            {"offset_mm", {0, 0, 0.1}}};
}

// Model indexes 1 and 2 follow build order, and the ids 10/11 and 20/21 are all distinct, so the
// request is accepted as it stands.
json merged_request() { return {{"objects", {merged_object(1, 10, 11), merged_object(2, 20, 21)}}}; }

// A request without "objects" is read as one object, and its matrix and source offsets stay as
// text. material_index 1 lies inside the default range of two project slots, while the table shows
// that 2 is refused.
json plain_request() {
    return json::parse(R"({"assembly_id": 1, "instance_id": "0", "identify_id": 7, "source_file": "Metadata/a.stl",
        "parts": [{"part_id": 2, "name": "P", "material_index": 1, "source_object_id": 1, "source_volume_id": 0,
                   "matrix": "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1", "source_offset_x": "0",
                   "source_offset_y": "-1.5", "source_offset_z": "2e1"}],
        "source_slots": []})");
}

// Returns the message that parse_request_objects refuses with, or "" when it accepts. slots is the
// project slot count, and emit makes each merged object need source_slots.
std::string refusal(const json& request, std::size_t slots = 2, bool emit = false) {
    return metadata_refusal([&] { parse_request_objects(request, std::nullopt, slots, emit); });
}

// Defaults are visible in the first object: source_model_index falls back to model_index (1), and
// default_slot_output_index comes out as 2, the first entry of source_slot_output_indexes {2, 0}.
// The numeric identify_id 5 is read as the text "5". The labels follow the JSON path, so messages
// and records name the same place.
TEST(RequestObjects, MergedRecords) {
    json request = merged_request();
    // Only the second object gets these optional members, so the first object shows the defaults
    // and the second shows the values that were given.
    request["objects"][1]["source_model_index"] = 4;
    request["objects"][1]["default_slot_output_index"] = 1;
    request["objects"][1]["source_layer_config_ranges_xml"] = "";
    request["objects"][1]["source_slots"] = {{{"colour", "#FFFFFF"}}};
    const RequestObjects read = parse_request_objects(request, std::nullopt, 2, false);
    ASSERT_TRUE(read.merged);
    ASSERT_EQ(read.records.size(), 2u);
    const MetadataObjectRecord& first = read.records[0];
    EXPECT_EQ(first.label, "request.objects[0]");
    EXPECT_EQ(first.model_index, 1u);
    EXPECT_EQ(first.source_model_index, 1u);
    EXPECT_EQ(first.identify_id, "5");
    EXPECT_EQ(first.face_count, 12u);
    EXPECT_EQ(first.default_slot_output_index, 2u);
    EXPECT_EQ(first.transform, "1 0 0 0 1 0 0 0 1 0.5 0 -2");
    // The offset number 0.1 is written with 17 significant digits, and the transform values are
    // joined by single spaces.
    EXPECT_EQ(first.offset, "0 0 0.10000000000000001");
    ASSERT_NE(first.source_root_metadata, nullptr);
    EXPECT_EQ(*first.source_root_metadata, json({{"Title", "t"}}));
    // An absent source_slots member is held as a null pointer, not as an empty array.
    EXPECT_EQ(first.source_slots, nullptr);
    ASSERT_EQ(first.parts.size(), 1u);
    EXPECT_EQ(first.parts[0].label, "request.objects[0].parts[0]");
    EXPECT_EQ(first.parts[0].part_id, 11u);
    EXPECT_EQ(first.parts[0].source_part_id, 1u);
    const MetadataObjectRecord& second = read.records[1];
    EXPECT_EQ(second.source_model_index, 4u);
    EXPECT_EQ(second.default_slot_output_index, 1u);
    ASSERT_NE(second.source_slots, nullptr);
    EXPECT_EQ(*second.source_slots, request["objects"][1]["source_slots"]);
    EXPECT_EQ(second.source_slot_output_indexes, (std::vector<std::uint64_t>{2, 0}));
}

// The plain record takes the label "request" and model index 1. Its part has no source_part_id
// member, and that reads as 0.
TEST(RequestObjects, PlainRequestIsOneObject) {
    const json request = plain_request();
    const RequestObjects read = parse_request_objects(request, std::nullopt, 2, false);
    EXPECT_FALSE(read.merged);
    ASSERT_EQ(read.records.size(), 1u);
    const MetadataObjectRecord& record = read.records[0];
    EXPECT_EQ(record.label, "request");
    EXPECT_EQ(record.model_index, 1u);
    EXPECT_EQ(record.source_model_index, 1u);
    EXPECT_EQ(record.instance_id, "0");
    EXPECT_EQ(record.identify_id, "7");
    EXPECT_EQ(record.source_file, "Metadata/a.stl");
    ASSERT_EQ(record.parts.size(), 1u);
    const MetadataPartRecord& part = record.parts[0];
    EXPECT_EQ(part.label, "request.parts[0]");
    EXPECT_EQ(part.name, "P");
    EXPECT_EQ(part.material_index, 1u);
    EXPECT_EQ(part.matrix, "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1");
    EXPECT_EQ(part.source_offset_y, "-1.5");
    EXPECT_EQ(part.source_part_id, 0u);
}

// Each case changes one member of a valid request (null removes it).
struct Case {
    // Chooses which valid request is changed: merged_request when true, plain_request when false.
    bool merged;
    // A JSON Pointer into that request, for example "/objects/1/parts/0".
    std::string pointer;
    // The replacement value. JSON null removes the member instead.
    json value;
    // The exact message the refusal must give.
    std::string message;
};

class RequestRefusal : public ::testing::TestWithParam<Case> {};

TEST_P(RequestRefusal, Message) {
    const Case& c = GetParam();
    json request = c.merged ? merged_request() : plain_request();
    const json::json_pointer pointer(c.pointer);
    // Null is removed by erasing the pointer's last token from its parent. For
    // "/objects/1/face_count" that erases the key "face_count" from object 1.
    if (c.value.is_null()) {
        request.at(pointer.parent_pointer()).erase(pointer.back());
    } else {
        // Assigning through a pointer also creates missing members. This is how
        // "/objects/1/parts/1" appends a second part and how ".../a\x01" adds a new metadata name.
        request[pointer] = c.value;
    }
    EXPECT_EQ(refusal(request), c.message);
}

// Label prefix of the second merged object, shared by most rows below.
const std::string O1 = "request.objects[1]";

// Rows worth noting: assembly_id 10 repeats object 0's id. Integral floats such as 1.0 are still
// refused where integers are required. A part replaced by a non-object reports its missing
// part_id. The byte positions count from 0, so "a\x01" fails at byte 1. In the plain request
// part_id 1 equals assembly_id 1, and material_index 2 falls outside two slots.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestRefusal,
    ::testing::Values(
        Case{true, "/objects", json::array(), "request.objects must be a non-empty array"},
        Case{true, "/objects/1", 5, O1 + " must be an object"},
        Case{true, "/objects/1/model_index", 3, O1 + ".model_index must match final build order"},
        Case{true, "/objects/1/assembly_id", 10, "request.objects contains duplicate assembly_id"},
        Case{true, "/objects/1/instance_id", "", O1 + ".instance_id must be a non-empty identifier"},
        Case{true, "/objects/1/identify_id", -1, O1 + ".identify_id must be a non-negative integer ID"},
        Case{true, "/objects/1/source_model_index", 0, O1 + ".source_model_index must be a one-based build index"},
        Case{true, "/objects/1/source_model_settings_xml", "", O1 + ".source_model_settings_xml must be non-empty text"},
        Case{true, "/objects/1/source_layer_config_ranges_xml", 1, O1 + ".source_layer_config_ranges_xml must be non-empty text"},
        Case{true, "/objects/1/face_count", nullptr, O1 + " is missing required field 'face_count'"},
        Case{true, "/objects/1/parts", json::array(), O1 + ".parts must be a non-empty array"},
        Case{true, "/objects/1/parts/0", 7, O1 + ".parts[0] is missing required field 'part_id'"},
        Case{true, "/objects/1/parts/0/source_part_id", 1.0, O1 + ".parts[0].source_part_id must be a non-negative integer ID"},
        Case{true, "/objects/1/source_slot_output_indexes", json::array({0, -1}), O1 + ".source_slot_output_indexes must contain indexes"},
        Case{true, "/objects/1/source_slot_output_indexes", json::array({1.0}), O1 + ".source_slot_output_indexes must contain indexes"},
        Case{true, "/objects/1/source_slots", json::array(), O1 + ".source_slots must be a non-empty array"},
        Case{true, "/objects/1/parts/0/part_id", 11, "request.objects contains duplicate part_id across models"},
        Case{true, "/objects/1/parts/1", json{{"part_id", 21}, {"source_part_id", 2}},
             "request.objects contains duplicate part_id across models"},
        Case{true, "/objects/1/source_root_metadata/Title", 3, O1 + ".source_root_metadata values must be text"},
        Case{true, "/objects/1/source_root_metadata/a\x01", "x", O1 + ".source_root_metadata name contains an invalid XML 1.0 character at byte 1"},
        Case{true, "/objects/1/source_root_metadata/Title", "\x02", O1 + ".source_root_metadata value contains an invalid XML 1.0 character at byte 0"},
        Case{true, "/objects/1/transform", nullptr, O1 + " is missing required field 'transform'"},
        Case{true, "/objects/1/transform", json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
             O1 + ".transform must contain exactly 12 numeric values"},
        Case{true, "/objects/1/offset_mm", json::array({0, "0", 0}), O1 + ".offset_mm must contain only numeric values"},
        // An object's assembly_id equal to another object's part_id is found only after every object is read.
        Case{true, "/objects/0/assembly_id", 21, "request.objects assembly_id conflicts with a part_id"},
        Case{false, "/assembly_id", nullptr, "request is missing required field 'assembly_id'"},
        Case{false, "/source_file", "/a.stl", "request.source_file must be a non-empty relative resource path"},
        Case{false, "/source_file", "a/../b.stl", "request.source_file must not contain a parent directory segment"},
        Case{false, "/parts", json::object(), "request.parts must be a non-empty array"},
        Case{false, "/parts/0", "part", "request.parts entries must be objects"},
        Case{false, "/parts/0/name", "", "request.parts[0].name must be non-empty text"},
        Case{false, "/parts/0/source_offset_z", 0, "request.parts[0].source_offset_z must be non-empty text"},
        Case{false, "/parts/0/matrix", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0", "request.parts[0].matrix must contain exactly 16 finite numeric values"},
        Case{false, "/parts/0/source_offset_x", "1e", "request.parts[0].source_offset_x contains an invalid finite numeric value at 0"},
        Case{false, "/parts/0/part_id", 1, "request assembly_id conflicts with a part_id"},
        Case{false, "/parts/0/material_index", 2, "request.parts material_index is outside the project slot range"}));

// A duplicate part inside one plain request has its own message, which differs from the merged
// "across models" wording.
TEST(RequestObjects, RepeatedPartInAPlainRequest) {
    json request = plain_request();
    request["parts"].push_back(request["parts"][0]);
    EXPECT_EQ(refusal(request), "request.parts contains a duplicate part_id");
}

// With emit true, each merged object must carry source_slots, and object 0 is the first to be
// reported. With emit false the same request gives "".
TEST(RequestObjects, SourceSlotsRequiredOnlyWhenEmitted) {
    EXPECT_EQ(refusal(merged_request(), 2, true), "request.objects[0] is missing required field 'source_slots'");
    EXPECT_EQ(refusal(merged_request(), 2, false), "");
}

// parse_object_parts reads only the "parts" member, and the given label is used both as the
// message prefix and as the prefix of each part label.
TEST(RequestObjects, ParseObjectPartsAlone) {
    EXPECT_EQ(metadata_refusal([] { parse_object_parts(json::object(), "L"); }), "L is missing required field 'parts'");
    const auto parts = parse_object_parts(json{{"parts", {{{"part_id", 4}, {"source_part_id", 9}}}}}, "L");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].label, "L.parts[0]");
    EXPECT_EQ(parts[0].source_part_id, 9u);
}

}  // namespace
}  // namespace zorvik
