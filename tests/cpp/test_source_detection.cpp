// How slicer detection reads target documents: only the members it needs, in order, and each
// missing member named. Packaged targets are always complete, so this is checked here.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "source_import/source_detection.hpp"
#include "source_import/source_import.hpp"
#include "source_import/template_import_error.hpp"

namespace zorvik {
namespace {

// A target with a slicer id and version, a source-identity pair, two root-metadata pairs and a
// slice header; tests remove or replace parts of it.
json bambu_target() {
    return json::parse(R"({
        "target_contract": {"slicer_id": "BambuStudio", "application_version": "02.08.02.61"},
        "package_dialect": {
            "source_identity": {"name": "Application", "value": "BambuStudio-02.08.02.61"},
            "root_metadata": [{"name": "Application", "value": "BambuStudio-02.08.02.61"},
                              {"name": "BambuStudio:3mfVersion", "value": "1"}],
            "slice_headers": [{"name": "X-BBL-Client-Version", "value": "02.08.02.61"}]
        }
    })");
}

// Root-metadata pairs that match the target's root_metadata list.
const MetadataPairs bambu_pairs{{"Application", "BambuStudio-02.08.02.61"}, {"BambuStudio:3mfVersion", "1"}};

// Returns the TemplateImportError text, or "no failure"; other exception types pass through to the
// test.
std::string failure(const auto& work) {
    try {
        work();
    } catch (const TemplateImportError& error) {
        return error.what();
    }
    return "no failure";
}

TEST(SourceDetection, ReadsOnlyTheTargetsItNeeds) {
    const json good = bambu_target();
    const json broken = json::object();
    const std::string text = " Application BambuStudio-02.08.02.61";
    // Targets are tried in list order; the first one matches, so the broken one after it is never
    // read.
    const DetectedSource found = detect_source_slicer(bambu_pairs, text, {&good, &broken});
    EXPECT_EQ(found.slicer_id, "BambuStudio");
    EXPECT_EQ(found.version, std::optional<std::string>("02.08.02.61"));
    // " OrcaSlicer" does not match the first target, so the broken one is read and its missing
    // target_contract is named.
    EXPECT_EQ(failure([&] { detect_source_slicer(bambu_pairs, " OrcaSlicer", {&good, &broken}); }),
              "Zorvik target is missing target_contract");
    // No slicer marker: no target is read at all.
    EXPECT_EQ(detect_source_slicer(bambu_pairs, " cube", {&broken}).slicer_id, "");
}

TEST(SourceDetection, NamesTheFirstMissingIdentityMember) {
    const struct {
        const char* pointer;
        const char* message;
    } cases[] = {
        {"/package_dialect/source_identity", "Zorvik target is missing source_identity"},
        {"/target_contract/slicer_id", "Zorvik target is missing slicer_id"},
        {"/package_dialect/source_identity/name", "Zorvik target is missing name"},
        {"/package_dialect/source_identity/value", "Zorvik target is missing value"},
        {"/target_contract/application_version", "Zorvik target is missing application_version"},
    };
    for (const auto& c : cases) {
        json target = bambu_target();
        // Splits the pointer into its parent container and last key, then erases that key; the
        // message names only that last key.
        target.at(json::json_pointer(c.pointer).parent_pointer())
            .erase(json::json_pointer(c.pointer).back());
        EXPECT_EQ(failure([&] { extract_source_version(bambu_pairs, target); }), c.message) << c.pointer;
    }
}

TEST(SourceDetection, ReadsDialectListsOfEveryForm) {
    const MetadataPairs none;
    json target = bambu_target();
    // root_metadata given as a list of pairs matches.
    EXPECT_TRUE(matches_target_identity(bambu_pairs, none, target));
    target["package_dialect"]["root_metadata"] = json::parse(
        R"({"app": {"name": "Application", "value": "BambuStudio-02.08.02.61"}})");
    // An object whose values are pairs matches the same way.
    EXPECT_TRUE(matches_target_identity(bambu_pairs, none, target));
    target["package_dialect"]["root_metadata"] = nullptr;
    // Null is read as no match, not as an error.
    EXPECT_FALSE(matches_target_identity(bambu_pairs, none, target));
    target["package_dialect"]["root_metadata"] = "Application";
    // A text value is treated as an entry without a name.
    EXPECT_EQ(failure([&] { matches_target_identity(bambu_pairs, none, target); }), "Zorvik target is missing name");
    target["package_dialect"]["root_metadata"] = json::parse(R"([{"name": "Title"}])");
    EXPECT_EQ(failure([&] { matches_target_identity(bambu_pairs, none, target); }), "Zorvik target is missing value");
    // A mismatch ends the check before later entries are read.
    target["package_dialect"]["root_metadata"] = json::parse(
        R"([{"name": "Application", "value": "BambuStudio-1"}, {"name": 1}])");
    EXPECT_FALSE(matches_target_identity(bambu_pairs, none, target));
    // Without package_dialect the check fails instead of returning false.
    target.erase("package_dialect");
    EXPECT_EQ(failure([&] { matches_target_identity(bambu_pairs, none, target); }),
              "Zorvik target is missing package_dialect");
}

TEST(SourceDetection, RefusesATargetThatIsNotJson) {
    const std::string good = bambu_target().dump();
    // The last target text is "{", which is not JSON, and the parse failure is reported with its
    // own message.
    EXPECT_EQ(failure([&] { detect_template_source(std::nullopt, std::nullopt, good, good, good, good, good, "{"); }),
              "Zorvik target is invalid JSON");
}

}  // namespace
}  // namespace zorvik
