// The material type of a source_materials entry.
#include <string>

#include <gtest/gtest.h>

#include "common/project_settings_error.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

TEST(SourceMaterialType, TrimsAnExplicitTypeOrDerivesOneFromTheName) {
    // An explicit material_type is trimmed of spaces and tabs, and a blank one gives "" without
    // falling back to the name. When the type is absent or null, it comes from the name, matched
    // regardless of case; a null name or an empty entry gives "".
    const struct {
        const char* entry;
        const char* type;
    } cases[] = {
        {R"({"material_type": "  TPU  ", "name": "Generic PETG"})", "TPU"},
        {R"({"material_type": " \t", "name": "Generic PETG"})", ""},
        {R"({"material_type": null, "name": "Generic PETG-CF Black"})", "PETG-CF"},
        {R"({"name": "petg hf black"})", "PETG HF"},
        {R"({"name": "PETG Transparent Blue"})", "PETG Translucent"},
        {R"({"name": "petg translucent"})", "PETG Translucent"},
        {R"({"name": "PETG \u900f\u660e"})", "PETG Translucent"},
        {R"({"name": "PETG Black"})", "PETG Basic"},
        {R"({"name": "Matte PLA"})", "PLA Basic"},
        {R"({"name": "Displayable"})", "PLA Basic"},
        {R"({"name": "ABS"})", ""},
        {R"({"name": null})", ""},
        {R"({"name": ["petg"]})", "PETG Basic"},
        {"{}", ""},
    };
    // The entry text is streamed on failure to name the failing case.
    for (const auto& c : cases) EXPECT_EQ(source_material_type(json::parse(c.entry)), c.type) << c.entry;
}

TEST(SourceMaterialType, RefusesNonObjectsAndNonTextTypes) {
    // Arrays, strings and null are all refused with the same ProjectSettingsError message.
    for (const char* entry : {"[]", "\"PLA\"", "null"}) {
        try {
            source_material_type(json::parse(entry));
            // This line is reached only when no exception was thrown, which fails the test for
            // that entry.
            ADD_FAILURE() << entry;
        } catch (const ProjectSettingsError& error) {
            EXPECT_STREQ(error.what(), "each source_materials slot must be an object");
        }
    }
    try {
        // A numeric material_type is refused instead of being converted to text.
        source_material_type(json::parse(R"({"material_type": 5})"));
        ADD_FAILURE();
    } catch (const ProjectSettingsError& error) {
        EXPECT_STREQ(error.what(), "source_materials.material_type must be text");
    }
}

}  // namespace
}  // namespace zorvik
