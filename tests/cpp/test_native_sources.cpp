// Selection of index sources by slicer, version, machine and nozzle.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "targets/targets.hpp"

namespace zorvik {
namespace {

namespace fs = std::filesystem;

// The index is read in place, or by the JSON library where it holds a number beyond 64 bits.
class FindNativeSources : public testing::TestWithParam<const char*> {
protected:
    // Each test writes source-index.json into its own temporary directory, named by the random
    // seed and the test name, then builds the catalog from it; the parameter is written after the
    // sources array, so the second instantiation adds the wide field.
    NativeSourceCatalog catalog_of(const std::string& sources) {
        directory_ = fs::temp_directory_path() /
                     ("zorvik-native-sources-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                      "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory_);
        std::ofstream(directory_ / "source-index.json")
            << R"({"schema_version": 1, "references": {}, "sources": )" << sources << GetParam() << "}";
        return make_native_source_catalog(directory_);
    }
    // Removing the directory keeps one test's index from being seen by another or by a rerun.
    void TearDown() override { fs::remove_all(directory_); }

private:
    fs::path directory_;
};

// Searches with slicer Acme and nozzle n1 fixed and returns the source names in the order found.
std::vector<std::string> found_names(NativeSourceCatalog& catalog, const char* version, const char* machine) {
    std::vector<std::string> names;
    for (const json& source : find_native_sources(catalog, "Acme", version, machine, "n1")) {
        names.push_back(source.at("name").get<std::string>());
    }
    return names;
}

// Slicer ids compare case-sensitively, a non-object entry is skipped, a source without
// application_version matches any version, and a missing machine_uid matches only an empty
// requested machine; matches keep index order.
TEST_P(FindNativeSources, MatchesEveryMemberExactlyInIndexOrder) {
    NativeSourceCatalog catalog = catalog_of(R"([
        {"name": "first", "slicer_id": "Acme", "application_version": "1", "machine_uid": "m1", "nozzle_uid": "n1"},
        "not an object",
        {"name": "any version", "slicer_id": "Acme", "machine_uid": "m1", "nozzle_uid": "n1"},
        {"name": "no machine", "slicer_id": "Acme", "application_version": "1", "nozzle_uid": "n1"},
        {"name": "other case", "slicer_id": "acme", "application_version": "1", "machine_uid": "m1", "nozzle_uid": "n1"},
        {"name": "other nozzle", "slicer_id": "Acme", "application_version": "1", "machine_uid": "m1", "nozzle_uid": "n2"},
        {"name": "second", "slicer_id": "Acme", "application_version": "1", "machine_uid": "m1", "nozzle_uid": "n1"}
    ])");
    EXPECT_EQ(found_names(catalog, "1", "m1"), (std::vector<std::string>{"first", "any version", "second"}));
    EXPECT_EQ(found_names(catalog, "2", "m1"), (std::vector<std::string>{"any version"}));
    EXPECT_EQ(found_names(catalog, "1", ""), (std::vector<std::string>{"no machine"}));
}

TEST_P(FindNativeSources, RefusesMembersThatAreNotText) {
    // A numeric application_version throws the JSON library's type_error once the slicer id
    // matches.
    NativeSourceCatalog catalog = catalog_of(R"([{"slicer_id": "Acme", "application_version": 1}])");
    EXPECT_THROW(find_native_sources(catalog, "Acme", "1", "m1", "n1"), json::type_error);
    // A source of another slicer is not looked at further.
    EXPECT_TRUE(find_native_sources(catalog, "Other", "1", "m1", "n1").empty());
}

// Runs each test once on a plain index and once with the wide number after the sources.
INSTANTIATE_TEST_SUITE_P(Readings, FindNativeSources, testing::Values("", R"(, "wide": 123456789012345678901234567890)"));

}  // namespace
}  // namespace zorvik
