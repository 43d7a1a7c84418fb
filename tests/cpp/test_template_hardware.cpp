// The identity of a PrusaSlicer 3 hardware configuration, compared by the template hardware check.
#include <string>

#include <gtest/gtest.h>

#include "source_import/template_hardware.hpp"

namespace zorvik {
namespace {

// The result keeps only model, tool_count and tools. In each tool it keeps id, type, features and
// feeder, with absent ones set to null. Tool "2" is dropped because tool_count is 2, and
// technology, config ids, sheet and material fields vanish.
TEST(NormalizePrusaHwConfig, KeepsOnlyTheIdentifyingMembers) {
    const json hw_config = json::parse(R"({
        "technology": "fff", "config_id": "xl-2t", "config_name": "Prusa XL 2T", "model": "XL", "tool_count": 2,
        "sheet": {"type": "satin", "name": "Satin Sheet"},
        "tools": {
            "0": {"id": "t0", "type": "nextruder", "features": {"nozzle_diameter": 0.4},
                  "slicer_material": "pla", "material_package_instance": 7},
            "1": {"features": {"nozzle_diameter": 0.6}, "feeder": {"model": "mmu3", "slot_count": 5}},
            "2": {"features": {"nozzle_diameter": 0.8}}
        }
    })");
    EXPECT_EQ(normalize_prusa_hw_config(hw_config), json::parse(R"({
        "model": "XL", "tool_count": 2,
        "tools": {
            "0": {"id": "t0", "type": "nextruder", "features": {"nozzle_diameter": 0.4}, "feeder": null},
            "1": {"id": null, "type": null, "features": {"nozzle_diameter": 0.6},
                  "feeder": {"model": "mmu3", "slot_count": 5}}
        }
    })"));
}

TEST(NormalizePrusaHwConfig, CountsToolsAsAnUnsignedNumber) {
    const json tools = json::parse(R"({"0": {"features": {}}, "1": {"features": {}}})");
    // Builds a two-tool config with the given count and returns the normalized tool keys joined,
    // such as "01".
    const auto tool_keys = [&](const char* count) {
        const json hw_config{{"model", "MK4S"}, {"tool_count", json::parse(count)}, {"tools", tools}};
        const json normalized = normalize_prusa_hw_config(hw_config);
        std::string keys;
        for (const auto& [key, tool] : normalized.at("tools").items()) keys += key;
        return keys;
    };
    // 1.9 is cut down to one tool, while -0.5 and 0 keep none.
    EXPECT_EQ(tool_keys("1.9"), "0");
    EXPECT_EQ(tool_keys("-0.5"), "");
    EXPECT_EQ(tool_keys("0"), "");
    EXPECT_EQ(tool_keys("2"), "01");
    // Counts beyond the tools present stop at the first missing tool, whatever their size.
    for (const char* count : {"3", "-1", "-1e300", "1e300", "18446744073709551615"}) {
        // Counts of 3 and above need a missing tool "2". -1 and -1e300 are not treated like 0;
        // they too reach the missing tool and throw out_of_range.
        EXPECT_THROW(tool_keys(count), json::out_of_range) << count;
    }
    // A boolean or text count is a type error instead of a count.
    EXPECT_THROW(tool_keys("true"), json::type_error);
    EXPECT_THROW(tool_keys("\"2\""), json::type_error);
}

TEST(NormalizePrusaHwConfig, RequiresTheCountedMembers) {
    // Returns the library's exception text so that the order of required reads can be checked.
    const auto fails_with = [](const char* hw_config) {
        try {
            normalize_prusa_hw_config(json::parse(hw_config));
        } catch (const json::exception& error) {
            return std::string(error.what());
        }
        return std::string("no failure");
    };
    // Members are read in order: model, then tool_count, then tools, then each tool's features.
    EXPECT_EQ(fails_with(R"({"tool_count": 0})"), "[json.exception.out_of_range.403] key 'model' not found");
    EXPECT_EQ(fails_with(R"({"model": "MK4S"})"), "[json.exception.out_of_range.403] key 'tool_count' not found");
    EXPECT_EQ(fails_with(R"({"model": "MK4S", "tool_count": 1})"),
              "[json.exception.out_of_range.403] key 'tools' not found");
    EXPECT_EQ(fails_with(R"({"model": "MK4S", "tool_count": 1, "tools": {"0": {"id": "t0"}}})"),
              "[json.exception.out_of_range.403] key 'features' not found");
    // tools must be an object keyed by text; an array fails at the first at().
    EXPECT_EQ(fails_with(R"({"model": "MK4S", "tool_count": 1, "tools": [{"features": {}}]})"),
              "[json.exception.type_error.304] cannot use at() with array");
    EXPECT_EQ(fails_with(R"([])"), "[json.exception.type_error.304] cannot use at() with array");
    // With a count of zero the tools value is never indexed, so a number there passes.
    EXPECT_EQ(fails_with(R"({"model": "MK4S", "tool_count": 0, "tools": 5})"), "no failure");
}

}  // namespace
}  // namespace zorvik
