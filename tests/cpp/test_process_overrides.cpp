// Process override rules, until the composition reaches them from Python.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/project_settings_error.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

// The label is the slicer_id and application_version from target_with joined by a space, as
// refusal messages print it.
const std::string label = "Acme 1.0";

// Builds a target whose only field is f, with g as an alias of f, u as unsupported, and "Two" as a
// value alias for f. The extra object replaces whole keys of the contract.
json target_with(const json& field, json extra = json::object()) {
    json contract = {{"fields", {{"f", field}}},
                     {"aliases", {{"g", "f"}}},
                     {"unsupported_fields", {{"u", "kept by the machine profile"}}},
                     {"value_aliases", {{"f", {{"Two", "two"}}}}},
                     {"source", json::object()}};
    // json::update overwrites top-level keys wholesale. Passing {"source": ...} therefore replaces
    // the empty source object rather than merging into it.
    contract.update(extra);
    return {{"target_contract", {{"slicer_id", "Acme"}, {"application_version", "1.0"}}},
            {"process_settings_contract", std::move(contract)}};
}

// The override text of `value` given as process_settings.f, or the refusal's message.
std::string outcome(const json& target, const json& value) {
    try {
        // The value is placed under process_settings.f and the resulting "f" text is read. at()
        // throws if the collector dropped f.
        return collect_process_overrides({{"process_settings", {{"f", value}}}}, target).at("f").get<std::string>();
    } catch (const ProjectSettingsError& error) {
        // The refusals checked through this helper carry only a message and no detail.
        EXPECT_TRUE(error.detail().empty());
        return std::string("error: ") + error.what();
    }
}

// One field spec, one request value, and either the expected override text or an "error:
// "-prefixed message.
struct Case {
    json field;
    json value;
    std::string expected;
};

TEST(ProcessOverrides, KindsBoundsAndAliases) {
    const std::string f = "error: request.process_settings.f";
    const json enum_field = {{"type", "enum"}, {"values", {"one", "two"}}};
    // Notable expectations: "5.0" and "1e2" count as whole numbers, but "5 " with a trailing space
    // is not numeric. The int64 minimum is accepted while one past the maximum is refused. With a
    // maximum of 100, 1e300 reports the bound rather than the 64-bit range.
    const std::vector<Case> cases = {
        {{{"type", "bool"}}, true, "1"},
        {{{"type", "bool"}}, "false", "0"},
        {{{"type", "bool"}}, "1", "1"},
        {{{"type", "bool"}}, "yes", f + " must be 0 or 1 (or boolean)"},
        {{{"type", "int"}}, false, f + " does not accept a boolean"},
        {{{"type", "int"}}, nullptr, f + " must be a scalar string, number or boolean"},
        {{{"type", "int"}}, json::array(), f + " must be a scalar string, number or boolean"},
        {{{"type", "int"}}, "5.0", "5"},
        {{{"type", "int"}}, "1e2", "100"},
        {{{"type", "int"}}, "+7", "7"},
        {{{"type", "int"}}, "-0", "0"},
        {{{"type", "int"}}, "5.5", f + " must be a whole number"},
        {{{"type", "int"}}, "5%", f + " does not accept a percentage in " + label},
        {{{"type", "int"}}, "5 ", f + " must be a finite numeric value"},
        {{{"type", "int"}}, "-9223372036854775808", "-9223372036854775808"},
        {{{"type", "int"}}, "9223372036854775808", f + " must fit a signed 64-bit integer"},
        {{{"type", "int"}}, "1e300", f + " must fit a signed 64-bit integer"},
        {{{"type", "int"}, {"maximum", 100}}, "1e300", f + " must be at most 100"},
        {{{"type", "percent"}}, "15", "15%"},
        {{{"type", "percent"}}, "15%", "15%"},
        {{{"type", "percent"}}, "%", f + " must be a finite numeric value"},
        {{{"type", "percent"}, {"minimum", 0}, {"maximum", 100}}, "150%", f + " must be at most 100"},
        {{{"type", "float_or_percent"}}, "0.20", "0.20"},
        {{{"type", "float"}}, 100.0, "100.0"},
        {{{"type", "float"}, {"minimum", 0}}, "-1", f + " must be at least 0"},
        {{{"type", "float"}, {"exclusive_minimum", 0}}, "0", f + " must be greater than 0"},
        {{{"type", "float"}, {"maximum", 100}}, "100.5", f + " must be at most 100"},
        {enum_field, "two", "two"},
        {enum_field, "Two", "two"},
        {enum_field, "three",
         f + "='three' is outside Zorvik's recorded field-specific enum subset for " + label +
             " [sdk_not_supported]; native applicability is unverified; supported values: [\"one\",\"two\"]"},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh target, and both dumps are printed to identify a failing case.
        EXPECT_EQ(outcome(target_with(c.field), c.value), c.expected) << c.field.dump() << " " << c.value.dump();
    }
}

TEST(ProcessOverrides, EnumRefusalReasons) {
    // Marks the source as having exact application definitions, which changes which refusal reason
    // an unknown enum value gets.
    const json exact = {{"source", {{"exact_application_definitions", true}}}};
    json field = {{"type", "enum"}, {"values", {"one", "two"}}, {"native_parse_values", {"one", "two"}}};
    // The value is absent from both values and native_parse_values, so the refusal is
    // target_not_supported.
    EXPECT_EQ(outcome(target_with(field, exact), "three"),
              "error: request.process_settings.f='three' is unsupported by " + label +
                  " as a canonical native enum token [target_not_supported]; supported values: [\"one\",\"two\"]");
    // Once the native parser lists "three" but the contract's values still lack it, the reason
    // becomes sdk_not_supported.
    field["native_parse_values"].push_back("three");
    EXPECT_NE(outcome(target_with(field, exact), "three").find("[sdk_not_supported]"), std::string::npos);
}

TEST(ProcessOverrides, StrictAndLenientPasses) {
    const json target = target_with({{"type", "float_or_percent"}});
    // A top-level "f" wins over process_settings.f, giving "0.28". The top-level "other" is
    // ignored here, although the same key under process_settings is refused below.
    EXPECT_EQ(collect_process_overrides({{"process_settings", {{"f", "0.2"}}}, {"f", "0.28"}, {"other", 1}}, target),
              json({{"f", "0.28"}}));
    // The value "0.2" for f and "0.20" for its alias g are numerically equal, so they do not
    // conflict. The result is keyed by the canonical name f and carries the alias's text.
    EXPECT_EQ(collect_process_overrides({{"process_settings", {{"f", "0.2"}, {"g", "0.20"}}}}, target),
              json({{"f", "0.20"}}));
    // Refusals covered: an unknown key under process_settings; a top-level unsupported key, which
    // quotes the contract's reason; differing values for an alias pair; a bad value named by its
    // alias; and a non-object process_settings.
    const std::vector<std::pair<json, std::string>> refusals = {
        {{{"process_settings", {{"other", 1}}}},
         "request.process_settings contains unsupported field 'other' in Zorvik's process override API "
         "[sdk_not_supported] for " + label + "; this does not establish native incompatibility. Query "
         "list_native_fields or zorvik fields for native evidence"},
        {{{"u", 1}}, "request.u is unsupported by Zorvik's process override API for " + label +
                         " [sdk_not_supported]; kept by the machine profile"},
        {{{"process_settings", {{"f", "0.2"}, {"g", "0.3"}}}},
         "request.process_settings supplies conflicting aliases for 'f'"},
        {{{"process_settings", {{"g", "x"}}}}, "request.process_settings.g must be a finite numeric value"},
        {{{"process_settings", nullptr}}, "request.process_settings must be an object"},
    };
    for (const auto& [request, message] : refusals) {
        try {
            // Every request here must throw. ADD_FAILURE marks any request that returns instead.
            collect_process_overrides(request, target);
            ADD_FAILURE() << request.dump();
        } catch (const ProjectSettingsError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

TEST(ProcessOverrides, LenientPassLeavesTheRequestsOwnFields) {
    json target = target_with({{"type", "float"}});
    target["process_settings_contract"]["fields"]["prime_tower_width"] = {{"type", "float"}};
    target["process_settings_contract"]["unsupported_fields"]["hardware_mode"] = "owned by the request";
    const json request = {{"prime_tower_width", "35"}, {"hardware_mode", "target_binding"}};
    // Contract fields and unsupported keys that sit at the top level of the request are left
    // alone, so nothing is collected.
    EXPECT_EQ(collect_process_overrides(request, target), json::object());
    // The same field under process_settings is collected.
    EXPECT_EQ(collect_process_overrides({{"process_settings", {{"prime_tower_width", "35"}}}}, target),
              json({{"prime_tower_width", "35"}}));
}

TEST(ProcessOverrides, WritesArrayFieldsPerEntry) {
    // f is an array field, while h, added next, is a scalar.
    json target = target_with({{"type", "float"}, {"array", true}});
    target["process_settings_contract"]["fields"]["h"] = {{"type", "float"}};
    const json request = {{"f", "5"}, {"h", "1"}};
    // An existing f of three entries gets three copies. Without f, the two nozzle_diameter entries
    // give two copies. With neither, one copy is written.
    const std::vector<std::pair<json, json>> projects = {
        {{{"f", {"1", "2", "3"}}, {"nozzle_diameter", {"0.4"}}}, {"5", "5", "5"}},
        {{{"nozzle_diameter", {"0.4", "0.6"}}}, {"5", "5"}},
        {json::object(), {"5"}},
    };
    // The project is taken by value so each write starts from its own unmodified copy.
    for (auto [project, expected] : projects) {
        // The list starts non-empty to show that written keys are appended in order, not replacing
        // what was there.
        AppliedKeyList applied{"earlier"};
        write_process_overrides(project, request, target, applied);
        EXPECT_EQ(project.at("f"), expected);
        EXPECT_EQ(project.at("h"), "1");
        EXPECT_EQ(applied, (AppliedKeyList{"earlier", "f", "h"}));
    }
}

}  // namespace
}  // namespace zorvik
