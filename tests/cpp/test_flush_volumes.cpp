// Flush volume defaults, the derived matrix and the locale-free reader of its number texts.
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "common/number_text.hpp"
#include "failure_message.hpp"
#include "slots/slots.hpp"
#include "source_materials/flush_volumes.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

using test::failure_message;

// Texts throughout, one matrix shared by all nozzles, and a multiplier default of "1".
const json one_nozzle_dialect = json::parse(R"({"flush_volume_defaults": {"matrix_per_nozzle": false,
    "load_unload_volumes": ["70", "70"], "nozzle_multipliers": {"flush_multiplier": "1"}}})");

// Numbers among the volumes and multipliers, one matrix block per nozzle, and an extra multiplier
// key given as text.
const json per_nozzle_dialect = json::parse(R"({"flush_volume_defaults": {"matrix_per_nozzle": true,
    "load_unload_volumes": [70, 70.5], "nozzle_multipliers": {"flush_multiplier": 1, "b_multiplier": "2"}}})");

TEST(ApplyFlushVolumeDefaults, FillsVectorMultipliersAndMatrix) {
    json project = json::parse(R"({"filament_type": ["PLA", "PLA", "PLA"]})");
    // Three slots give three copies of the load/unload pair, six entries, a single
    // flush_multiplier, and a 3 by 3 matrix with 0 on the diagonal and 70 + 70 = 140.0 elsewhere,
    // written as text with one decimal.
    apply_flush_volume_defaults(project, one_nozzle_dialect, 3);
    EXPECT_EQ(project, json::parse(R"({"filament_type": ["PLA", "PLA", "PLA"],
        "flush_volumes_vector": ["70", "70", "70", "70", "70", "70"], "flush_multiplier": ["1"],
        "flush_volumes_matrix": ["0", "140.0", "140.0", "140.0", "0", "140.0", "140.0", "140.0", "0"]})"));

    // A caller that builds the matrix later gets everything else.
    json checked = json::parse(R"({"filament_type": ["PLA", "PLA", "PLA"]})");
    // The fourth argument false skips only the matrix; every other member is written as before.
    apply_flush_volume_defaults(checked, one_nozzle_dialect, 3, false);
    project.erase("flush_volumes_matrix");
    EXPECT_EQ(checked, project);
}

TEST(ApplyFlushVolumeDefaults, WritesOneBlockPerNozzleAndKeepsNumbersOutOfTextProjects) {
    json project = json::parse(R"({"nozzle_diameter": ["0.4", "0.4"], "b_multiplier": ["3", "4", "5"],
        "flush_multiplier": ["0.5"]})");
    // Two diameters mean two nozzles: ["0.5"] is padded with the default to one multiplier per
    // nozzle, the three-entry b_multiplier is kept, numeric defaults become text because the
    // project holds texts, and each nozzle gets a 1 by 1 block, ["0", "0"].
    apply_flush_volume_defaults(project, per_nozzle_dialect, 1);
    EXPECT_EQ(project, json::parse(R"({"nozzle_diameter": ["0.4", "0.4"], "b_multiplier": ["3", "4", "5"],
        "flush_multiplier": ["0.5", "1"], "flush_volumes_vector": ["70", "70.5"], "flush_volumes_matrix": ["0", "0"]})"));

    // A project that already holds numbers gets the defaults as the data gives them.
    json numeric = json::parse(R"({"nozzle_diameter": [0.4, 0.4]})");
    // With numeric diameters the defaults keep the type the dialect gives, so "2" stays text; with
    // two slots entry [0][1] is 70 + 70.5 = 140.5, the block repeats per nozzle, and the matrix is
    // text either way.
    apply_flush_volume_defaults(numeric, per_nozzle_dialect, 2);
    EXPECT_EQ(numeric["flush_volumes_vector"], json::parse("[70, 70.5, 70, 70.5]"));
    EXPECT_EQ(numeric["flush_multiplier"], json::parse("[1, 1]"));
    EXPECT_EQ(numeric["b_multiplier"], json::parse(R"(["2", "2"])"));
    EXPECT_EQ(numeric["flush_volumes_matrix"],
              json::parse(R"(["0", "140.5", "140.5", "0", "0", "140.5", "140.5", "0"])"));
}

TEST(ApplyFlushVolumeDefaults, KeepsWhatTheProjectHas) {
    json project = json::parse(R"({"flush_volumes_vector": ["1"], "flush_volumes_matrix": ["9", "9"],
        "flush_multiplier": []})");
    // The existing vector and matrix are kept even though one vector entry does not fit two slots;
    // only the empty flush_multiplier is filled.
    apply_flush_volume_defaults(project, one_nozzle_dialect, 2);
    EXPECT_EQ(project, json::parse(R"({"flush_volumes_vector": ["1"], "flush_volumes_matrix": ["9", "9"],
        "flush_multiplier": ["1"]})"));

    json untouched = json::parse(R"({"a": "b"})");
    // A dialect without flush_volume_defaults, or zero slots, leaves the project as it was.
    apply_flush_volume_defaults(untouched, json::object(), 2);
    apply_flush_volume_defaults(untouched, one_nozzle_dialect, 0);
    EXPECT_EQ(untouched, json::parse(R"({"a": "b"})"));
}

TEST(ApplyFlushVolumeDefaults, RefusesWhatCannotBeFilled) {
    const json three_volumes = json::parse(R"({"flush_volume_defaults": {"load_unload_volumes": ["1", "2", "3"],
        "nozzle_multipliers": {}}})");
    // Cases run from a vector that cannot be made, through a multiplier that is not an array and
    // the 256-slot limit, to sums that overflow (1e308 + 1e308) and texts the number reader
    // refuses; even one slot, whose matrix is only the zero, has its texts read.
    const struct {
        const char* project;
        const json& dialect;
        std::uint64_t slots;
        const char* message;
    } cases[] = {
        {"{}", three_volumes, 2, "project.flush_volumes_vector must contain load/unload volumes for each material"},
        {R"({"flush_volumes_vector": "140"})", one_nozzle_dialect, 1,
         "project.flush_volumes_vector must contain load/unload volumes for each material"},
        {R"({"flush_multiplier": null})", one_nozzle_dialect, 1, "project.flush_multiplier must be an array"},
        {R"({"flush_multiplier": 1})", one_nozzle_dialect, 1, "project.flush_multiplier must be an array"},
        {"{}", one_nozzle_dialect, 257, "flush volumes must not hold more than 256 filament slots"},
        {R"({"flush_volumes_vector": ["1e308", "1e308", "1e308", "1e308"]})", one_nozzle_dialect, 2,
         "project.flush_volumes_vector must hold finite load/unload volumes"},
        {R"({"flush_volumes_vector": ["", "1"]})", one_nozzle_dialect, 1, "invalid stod argument"},
        {R"({"flush_volumes_vector": ["x", "1", "2", "3"]})", one_nozzle_dialect, 2, "invalid stod argument"},
        {R"({"flush_volumes_vector": ["1e999", "1", "2", "3"]})", one_nozzle_dialect, 2, "stod argument out of range"},
    };
    for (const auto& c : cases) {
        // Only checking the matrix refuses what building it refuses.
        for (const bool build_matrix : {true, false}) {
            json project = json::parse(c.project);
            EXPECT_EQ(failure_message([&] { apply_flush_volume_defaults(project, c.dialect, c.slots, build_matrix); }),
                      c.message)
                << c.project << " " << build_matrix;
        }
    }
    json no_nozzles = json::object();
    // A per-nozzle dialect on a project without nozzle_diameter throws the library's
    // json::out_of_range rather than a message of its own.
    EXPECT_THROW(apply_flush_volume_defaults(no_nozzles, per_nozzle_dialect, 1), json::out_of_range);
    json many_nozzles = json::parse(R"({"nozzle_diameter": []})");
    // 257 diameters, one past the 256-nozzle limit.
    many_nozzles["nozzle_diameter"].get_ref<json::array_t&>().assign(257, "0.4");
    EXPECT_EQ(failure_message([&] { apply_flush_volume_defaults(many_nozzles, per_nozzle_dialect, 1); }),
              "project.nozzle_diameter must not hold more than 256 nozzles");
}

TEST(BuildFlushMatrix, SumsTheUnloadOfTheRowAndTheLoadOfTheColumn) {
    json project = json::parse(R"({"flush_volumes_vector": ["10", "25", "30", "40"], "flush_volumes_matrix": ["x"]})");
    // With pairs (10, 25) and (30, 40), entry [0][1] is 10 + 40 = 50 and [1][0] is 30 + 25 = 55;
    // the stale ["x"] is replaced, and two nozzles repeat the block.
    build_flush_matrix(project, 2, 1);
    EXPECT_EQ(project["flush_volumes_matrix"], json::parse(R"(["0", "50.0", "55.0", "0"])"));
    build_flush_matrix(project, 2, 2);
    EXPECT_EQ(project["flush_volumes_matrix"], json::parse(R"(["0", "50.0", "55.0", "0", "0", "50.0", "55.0", "0"])"));

    // Texts are read by their leading number and numbers taken as they are: " 12abc" gives 12,
    // "1e1" 10 and "0x10" 16, so [0][1] is 12 + 16 = 28 and [1][0] is 10 + 0.5 = 10.5.
    json texts = json::parse(R"({"flush_volumes_vector": [" 12abc", 0.5, "1e1", "0x10"]})");
    build_flush_matrix(texts, 2, 1);
    EXPECT_EQ(texts["flush_volumes_matrix"], json::parse(R"(["0", "28.0", "10.5", "0"])"));

    // A vector of the wrong length, one that is not an array, or an empty one leaves the matrix
    // untouched rather than being refused.
    for (const char* vector : {R"(["1", "2", "3"])", R"("12")", "[]"}) {
        json unchanged = json::parse(std::string(R"({"flush_volumes_matrix": ["7"], "flush_volumes_vector": )") + vector + "}");
        build_flush_matrix(unchanged, 2, 1);
        EXPECT_EQ(unchanged["flush_volumes_matrix"], json::parse(R"(["7"])")) << vector;
    }
}

TEST(BuildFlushMatrix, RefusesSumsThatAreNotFinite) {
    // An infinite or NaN entry, or two finite entries whose sum overflows, is refused, and no
    // matrix is written.
    for (const char* vector : {R"(["inf", "1", "2", "3"])", R"(["1", "2", "3", "nan"])",
                               R"(["1.7e308", "1", "2", "1.7e308"])"}) {
        json project = json::parse(std::string(R"({"flush_volumes_vector": )") + vector + "}");
        EXPECT_EQ(failure_message([&] { build_flush_matrix(project, 2, 1); }),
                  "project.flush_volumes_vector must hold finite load/unload volumes")
            << vector;
        EXPECT_FALSE(project.contains("flush_volumes_matrix"));
    }
}

TEST(ApplyProjectFlushVolumes, RebuildsAOneNozzleMatrixForPalettesOfTargetsThatAskForIt) {
    const json flash = json::parse(R"({"package_dialect": {"source_palette": {"palette_flush_matrix_one_nozzle": true}}})");
    const json orca = json::parse(R"({"package_dialect": {"source_palette": {"palette_flush_matrix_one_nozzle": false}}})");
    const json unflagged = json::parse(R"({"target_contract": {"slicer_id": "FlashStudio"}, "package_dialect": {}})");
    // The existing matrix holds two nozzle blocks; a rebuild replaces it with a single 2 by 2
    // block, 1 + 4 = 5 and 3 + 2 = 5 off the diagonal.
    const json project = json::parse(R"({"filament_type": ["PLA", "PLA"], "flush_volumes_vector": ["1", "2", "3", "4"],
        "flush_volumes_matrix": ["9", "9", "9", "9", "9", "9", "9", "9"]})");
    const json rebuilt = json::parse(R"(["0", "5.0", "5.0", "0"])");
    // The matrix is rebuilt only when the palette flag is true and the request is an object
    // holding source_materials, without merge_sources and without
    // preserve_source_material_settings set to true; a target lacking the flag is left alone
    // whatever its slicer_id.
    const struct {
        const char* request;
        const json& target;
        bool rebuilds;
    } cases[] = {
        {R"({"source_materials": []})", flash, true},
        {R"({"source_materials": [], "preserve_source_material_settings": false})", flash, true},
        {R"({"source_materials": [], "preserve_source_material_settings": true})", flash, false},
        {R"({"source_materials": [], "merge_sources": []})", flash, false},
        {"{}", flash, false},
        {"[]", flash, false},
        {R"({"source_materials": []})", orca, false},
        {R"({"source_materials": []})", unflagged, false},
    };
    for (const auto& c : cases) {
        json composed = project;
        apply_project_flush_volumes(composed, json::parse(c.request), c.target);
        EXPECT_EQ(composed["flush_volumes_matrix"], c.rebuilds ? rebuilt : project["flush_volumes_matrix"]) << c.request;
    }
    json with_defaults = json::parse(R"({"filament_type": ["PLA"]})");
    // An empty request still applies the target dialect's defaults; with one filament type the
    // matrix becomes ["0"].
    apply_project_flush_volumes(with_defaults, json::object(), json{{"package_dialect", one_nozzle_dialect}});
    EXPECT_EQ(with_defaults["flush_volumes_matrix"], json::parse(R"(["0"])"));
}

TEST(ReadLeadingNumber, ReadsTheNumberAtTheStartLikeTheCConversion) {
    // As in the C conversion, leading white space is skipped and reading stops where a number
    // cannot go on, so "1e" and "1,5" read 1; hexadecimal and hex-float forms are taken, 0x1p4
    // being 1 × 2^4 = 16, while "0x" reads only the 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"140", 140}, {"  -2.5e1x", -25}, {"12abc", 12}, {"1.", 1}, {".5", 0.5}, {"1e", 1}, {"1e+", 1},
        {"+7", 7}, {"0x1A", 26}, {"0x", 0}, {"0x1p4", 16}, {"00012", 12}, {"\t\n 3", 3}, {"1,5", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(read_leading_number(c.text), c.value) << c.text;
    // Infinity and NaN are read in any letter case, NaN also with a parenthesised payload.
    EXPECT_EQ(read_leading_number("-inf"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(read_leading_number("Infinity"), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(read_leading_number("nan(123)")));
    EXPECT_TRUE(std::isnan(read_leading_number("NaNx")));
}

TEST(ReadLeadingNumber, ThrowsTheStandardTexts) {
    // Texts with no number at the start throw std::invalid_argument, including a lone sign, a lone
    // dot and an exponent with no digits before it.
    for (const char* text : {"", " ", "abc", "+", "-", ".", "+-1", "e5", "--1", "x1"}) {
        try {
            read_leading_number(text);
            ADD_FAILURE() << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "invalid stod argument") << text;
        }
    }
    // Values beyond the double range throw std::out_of_range for underflow (1e-400) as well as
    // overflow, even with trailing text after them.
    for (const char* text : {"1e999", "-1e400abc", "1e-400", "0x1p99999"}) {
        try {
            read_leading_number(text);
            ADD_FAILURE() << text;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "stod argument out of range") << text;
        }
    }
}

}  // namespace
}  // namespace zorvik
