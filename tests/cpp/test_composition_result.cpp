// The composition result's metadata defaults, build item properties and effective settings.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failure_message.hpp"
#include "project_settings/result.hpp"
#include "slots/slots.hpp"

namespace zorvik {
namespace {

// Build plate binding shared by the tests below; the first test shows its plate_value and
// sidecar_value coming back in the metadata defaults as plate_value and sidecar_bed_value, while
// its other fields do not appear there.
const json plate = json::parse(R"({"build_plate_uid": "pei", "project_value": "Textured PEI Plate",
                                   "plate_value": "pte", "sidecar_value": "pei_side", "name": "PEI"})");

// Only an object under metadata_components changes the defaults. With none, or with an array,
// identify_id falls back to "1", plate_summary to false and build_item_properties to an empty
// object. In the third case identify_id "7" is taken over, plate_summary becomes true though its
// value is false, slice_uuid true brings slice_uuid_seed_prefix into the defaults, and slice_uuid
// itself is left out.
TEST(CompositionResult, MetadataDefaultsFollowTheDialect) {
    const struct {
        const char* label;
        const char* dialect;
        const char* defaults;
        const char* properties;
    } cases[] = {
        {"no components", "{}",
         R"({"identify_id": "1", "plate_summary": false, "plate_value": "pte", "sidecar_bed_value": "pei_side"})", "{}"},
        {"components not an object", R"({"metadata_components": []})",
         R"({"identify_id": "1", "plate_summary": false, "plate_value": "pte", "sidecar_bed_value": "pei_side"})", "{}"},
        {"present plate summary counts, whatever its value",
         R"({"metadata_components": {"identify_id": "7", "plate_summary": false, "slice_uuid": true,
             "slice_uuid_seed_prefix": "seed", "build_item_properties": {"printable": "1"}}})",
         R"({"identify_id": "7", "plate_summary": true, "plate_value": "pte", "sidecar_bed_value": "pei_side",
             "slice_uuid_seed_prefix": "seed"})",
         R"({"printable": "1"})"},
    };
    // Every case shares the project {"a": "1"}, the wipe tower dialect and an empty last argument,
    // so only the dialect decides the checked members.
    for (const auto& c : cases) {
        json result = build_composition_result(json::parse(R"({"a": "1"})"), json::parse(c.dialect), plate,
                                                json::parse(R"({"x_key": "x"})"), json::object());
        // Reading back the written text checks what is written, not what is held in memory; the
        // project then comes back as its compact text, {"a":"1"}, not as an object.
        result = json::parse(write_composition_result_text(result));
        EXPECT_EQ(result.at("metadata_defaults"), json::parse(c.defaults)) << c.label;
        EXPECT_EQ(result.at("build_item_properties"), json::parse(c.properties)) << c.label;
        EXPECT_EQ(result.at("project_settings_json"), R"({"a":"1"})") << c.label;
        EXPECT_EQ(result.at("wipe_tower_dialect"), json::parse(R"({"x_key": "x"})")) << c.label;
    }
}

// The writer's text must equal, byte for byte, the library's dump of the result with the project
// replaced by the project's own dump, so the project lands as one escaped string.
TEST(CompositionResult, WritesTheProjectTextAsTheLibraryWouldInsideTheResult) {
    // Quotes, backslashes, a newline, control characters, DEL, characters of two to four UTF-8
    // bytes, nested values and an empty key.
    json project = json::parse(R"({"g": "M104 S\"2\"\n\\", "t": "\u0001\u001f\u007f", "u": "é ✓ 😀",
                                   "n": [1, -0.5, null, true, {"\"k\\": []}], "": {}})");
    // Texts longer than the part written at a time, their escapes falling across the parts; one
    // ends in a character outside ASCII, after parts already written.
    std::string long_text;
    // Each run is six bytes, four of them escaped when written (newline, quote, backslash and the
    // control byte), so 300 runs give 1800 bytes that grow in the output.
    for (int run = 0; run < 300; ++run) long_text += "ab\n\"\\\x02";
    project["long"] = long_text;
    project["long then é"] = long_text + "é";
    // Long texts repeating in an array, one after the other and two apart, beside texts of the
    // same length that differ in their last character.
    const std::string gcode = "; start\nM104 S\"210\"\n; end of the slot's start", other = gcode.substr(1) + "!";
    const std::string varied = gcode.substr(0, gcode.size() - 1) + "?", wide = "é " + gcode;
    project["slots"] = {gcode, gcode, other, gcode, other, varied, gcode, wide, long_text, wide, wide, varied};
    // A key with control, quote, backslash and newline, a key outside ASCII, the extremes of both
    // integer types, negative zero, a large and an inexact double, and DEL inside nested empty
    // containers.
    project["k\x01\"\\\n"] = {{"ключ", std::numeric_limits<std::uint64_t>::max()},
                                {"m", std::numeric_limits<std::int64_t>::min()},
                                {"f", {-0.0, 1e300, 0.1}},
                                {"o", {{"a", json::array({json::array(), json::object(), "\x7f"})}}}};
    // Quotes and backslashes in the wipe tower dialect and the last argument are escaped outside
    // the project's text, once each.
    const json result = build_composition_result(project, json::object(), plate, json::parse(R"({"x\"": "\\"})"),
                                                 json{{"a", "\""}});
    json expected = result;
    // The result holds the project as a JSON value; dumping it gives the text the writer is
    // expected to embed.
    expected["project_settings_json"] = expected.at("project_settings_json").dump();
    EXPECT_EQ(write_composition_result_text(result), expected.dump());
    // A project held as text already is written as any text.
    EXPECT_EQ(write_composition_result_text(expected), expected.dump());
    // Parsing the written text back yields the project's dump, so building the result keeps the
    // project as given.
    EXPECT_EQ(json::parse(write_composition_result_text(result)).at("project_settings_json"), project.dump());
}

TEST(CompositionResult, EscapesEveryQuoteAndBackslashWhereverItFalls) {
    // Runs of quotes and backslashes of every length up to 20, each escaped where it falls.
    for (std::size_t length = 0; length < 20; ++length) {
        // For length 5, q is five quotes, a\b and two backslashes; length % 3 makes the trailing
        // run zero, one or two backslashes long, while r grows alongside.
        const json project = {{"q", std::string(length, '"') + "a\\b" + std::string(length % 3, '\\')},
                              {"r", std::string(length, 'x')}};
        const json result = build_composition_result(project, json::object(), plate, json::object(), json::object());
        json expected = result;
        expected["project_settings_json"] = project.dump();
        EXPECT_EQ(write_composition_result_text(result), expected.dump()) << length;
    }
}

TEST(CompositionResult, WritesALargeProjectAsTheLibraryWould) {
    // Hundreds of kilobytes of texts of many lengths, repeating in arrays; some end outside ASCII.
    json project = json::object();
    for (std::size_t member = 0; member < 300; ++member) {
        // The run of x's is member * 37 % 700 long, so lengths scatter from 0 to 699; member 20
        // gets 740 % 700 = 40 x's after "G1 X20", a newline and a quote.
        std::string text = "G1 X" + std::to_string(member) + "\n\"" + std::string(member * 37 % 700, 'x');
        if (member % 5 == 0) text += "é";
        // The text appears twice in a row, then again after "short", and a number ends the array.
        project["k" + std::to_string(member)] = {text, text, "short", text, member};
    }
    const json result = build_composition_result(project, json::object(), plate, json::object(), json::object());
    json expected = result;
    expected["project_settings_json"] = project.dump();
    EXPECT_EQ(write_composition_result_text(result), expected.dump());
}

TEST(CompositionResult, WritesEveryByteWhereverItFallsInAText) {
    // Each byte at each place of texts shorter than a word, of a word and a part, and of two words
    // and a byte, in a key and a value, inside the project's text and outside it.
    for (const std::size_t length : {7, 12, 17}) {
        for (std::size_t at = 0; at < length; ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(length, 'a');
                text[at] = static_cast<char>(byte);
                // text serves as a value and as a key in the project, and again in the last
                // argument, so it is also written outside the project's text.
                const json project = {{"k", text}, {text, "v"}};
                const json result =
                    build_composition_result(project, json::object(), plate, json::object(), {{"e", text}});
                std::string expected, written;
                // The library's own dump sets the standard: for a byte it refuses, such as a lone
                // continuation byte, it throws and expected stays empty, and the writer must then
                // fail with the same message and leave written empty; otherwise both texts must
                // match.
                const std::string refusal = test::failure_message([&] {
                    json formed = result;
                    formed["project_settings_json"] = project.dump();
                    expected = formed.dump();
                });
                EXPECT_EQ(test::failure_message([&] { written = write_composition_result_text(result); }), refusal)
                    << byte << " at " << at << " of " << length;
                EXPECT_EQ(written, expected) << byte << " at " << at << " of " << length;
            }
        }
    }
}

TEST(CompositionResult, WritesACompactMatrixAsItsArrayInsideTheResult) {
    const json quoted = "\"a\\", plain = "1.5", long_text = "a cell longer than sixteen \"characters\"";
    // Cells are held by pointer, so one json value serves many cells; the last two matrices are
    // filled below.
    std::vector<std::vector<const json*>> matrices = {{&plain}, {&quoted, &plain, &plain, &quoted}, {}, {}};
    // Past the cells written at a time, with short cells only and with a long one among them.
    for (std::size_t cell = 0; cell < 700; ++cell) {
        // Matrix 2 has a quoted cell at every third place (0, 3, 6, ...), matrix 3 the long cell
        // at every seventh, 700 cells each.
        matrices[2].push_back(cell % 3 == 0 ? &quoted : &plain);
        matrices[3].push_back(cell % 7 == 0 ? &long_text : &plain);
    }
    for (const auto& cells : matrices) {
        json expanded = json::array();
        for (const json* cell : cells) expanded.push_back(*cell);
        // The compact matrix sits between members with escapes, so the text must come out right
        // before and after it.
        const json project = {{"a", "\\"}, {"m", matrix_of_cells(cells, MatrixForm::compact)}, {"z", {1, "\""}}};
        ASSERT_TRUE(is_compact_matrix(project.at("m")));
        const json result = build_composition_result(project, json::object(), plate, json::object(), json::object());
        json expected = result;
        // The expected text uses the expanded cells, so the compact matrix must be written exactly
        // as the same cells in a plain array.
        expected["project_settings_json"] = json{{"a", "\\"}, {"m", expanded}, {"z", {1, "\""}}}.dump();
        EXPECT_EQ(write_composition_result_text(result), expected.dump()) << cells.size();
    }
}

TEST(CompositionResult, RefusesTheProjectsTextBeforeTheOtherMembers) {
    const auto message = [](const json& project) {
        // The last argument holds an invalid byte at index 2 of "ok\xFE", so a refusal naming
        // another place comes from the project's text.
        const json result = build_composition_result(project, json::object(), plate, json::object(),
                                                     json{{"a", "ok\xFE"}});
        return test::failure_message([&] { write_composition_result_text(result); });
    };
    EXPECT_EQ(message(json{{"p", "\xFF"}}), "[json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF");
    EXPECT_EQ(message(json{{"p", "x"}}), "[json.exception.type_error.316] invalid UTF-8 byte at index 2: 0xFE");
    // In a key, after members written, and in a text that begins as ASCII.
    EXPECT_EQ(message(json{{"a", "ok"}, {"b", {{"c", "1"}, {"d\xFF", "2"}}}}),
              "[json.exception.type_error.316] invalid UTF-8 byte at index 1: 0xFF");
    EXPECT_EQ(message(json{{"a", {"ok", "p\n\xC3"}}}),
              "[json.exception.type_error.316] incomplete UTF-8 string; last byte: 0xC3");
}

TEST(CompositionResult, RefusesIncompleteBindingAndDialect) {
    // The lambda takes the binding first but passes it as the third argument, after the dialect.
    const auto message = [](const char* binding, const char* dialect) {
        return test::failure_message([&] {
            build_composition_result(json::object(), json::parse(dialect), json::parse(binding), json::object(),
                                     json::object());
        });
    };
    EXPECT_EQ(message(R"({"sidecar_value": "s"})", "{}"), "build plate is missing required field 'plate_value'");
    EXPECT_EQ(message(R"({"plate_value": "p", "sidecar_value": ""})", "{}"),
              "build plate.sidecar_value must be non-empty text");
    EXPECT_EQ(message(R"({"plate_value": "p", "sidecar_value": "s"})", R"({"metadata_components": {"slice_uuid": true}})"),
              "metadata components is missing required field 'slice_uuid_seed_prefix'");
    EXPECT_EQ(message(R"({"plate_value": "p", "sidecar_value": "s"})",
                      R"({"metadata_components": {"build_item_properties": []}})"),
              "package dialect metadata_components.build_item_properties must be an object");
    // An identify_id that is not text fails with the library's type error, not a message of its
    // own.
    EXPECT_EQ(message(R"({"plate_value": "p", "sidecar_value": "s"})", R"({"metadata_components": {"identify_id": 1}})"),
              "[json.exception.type_error.302] type must be string, but is number");
}

TEST(CompositionResult, EffectiveSettingsCopyOnlyPresentKeys) {
    const json project = json::parse(R"({"nozzle_diameter": ["0.4", "0.6"], "layer_height": "0.2", "other": "x"})");
    // Of the project's keys only nozzle_diameter and layer_height are copied, as given, and other
    // is dropped; the four arguments become material_mode, machine_uid, nozzle_uid and
    // build_plate_uid, an empty uid kept as empty text.
    EXPECT_EQ(build_effective_settings(project, "preserve_template", "m", "n", ""),
              json::parse(R"({"material_mode": "preserve_template", "machine_uid": "m", "nozzle_uid": "n",
                              "build_plate_uid": "", "nozzle_diameter": ["0.4", "0.6"], "layer_height": "0.2"})"));
}

}  // namespace
}  // namespace zorvik
