// Each room's throw helper raises its own class, which a caller can also catch as zorvik::Error.
#include <functional>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "common/project_settings_error.hpp"
#include "metadata/metadata_components_error.hpp"
#include "source_import/source_material_slots_error.hpp"
#include "source_import/template_import_error.hpp"
#include "wipe_tower/wipe_tower.hpp"
#include "wipe_tower/wipe_tower_error.hpp"

namespace zorvik {
namespace {

// "<class name>: <message>" of the Error `run` throws.
std::string caught(const std::function<void()>& run) {
    // Any exception that is not an Error escapes and fails the test; typeid of the caught
    // reference names the thrown class when Error is polymorphic, which is what makes the name
    // comparison check the class.
    try {
        run();
    } catch (const Error& error) {
        return std::string(typeid(error).name()) + ": " + error.what();
    }
    return "nothing thrown";
}

// Builds the same text from the class named in the test, so a match means the thrown class is that
// one, not the base.
template <typename Class>
std::string expected(const std::string& message) {
    return std::string(typeid(Class).name()) + ": " + message;
}

TEST(ErrorClasses, EachHelperThrowsItsOwnClassWithTheMessage) {
    EXPECT_EQ(caught([] { throw_project_settings_error("a 'b' c"); }), expected<ProjectSettingsError>("a 'b' c"));
    EXPECT_EQ(caught([] { throw_metadata_components_error("m"); }), expected<MetadataComponentsError>("m"));
    EXPECT_EQ(caught([] { throw_wipe_tower_error("w"); }), expected<WipeTowerError>("w"));
    EXPECT_EQ(caught([] { throw_template_import_error("t"); }), expected<TemplateImportError>("t"));
    EXPECT_EQ(caught([] { throw_source_material_slots_error("s"); }), expected<SourceMaterialSlotsError>("s"));
}

TEST(ErrorClasses, OnlyAProjectSettingsErrorGivenADetailCarriesOne) {
    // An empty detail and a JSON text both come back from detail() unchanged, while what() holds
    // the message only.
    for (const std::string detail : {"", R"({"ready":false})"}) {
        try {
            throw_project_settings_error("unresolved", detail);
        } catch (const ProjectSettingsError& error) {
            EXPECT_STREQ(error.what(), "unresolved");
            EXPECT_EQ(error.detail(), detail);
            // Skips the failure below, which is reached only when nothing is thrown.
            continue;
        }
        ADD_FAILURE() << "nothing thrown";
    }
}

}  // namespace
}  // namespace zorvik
