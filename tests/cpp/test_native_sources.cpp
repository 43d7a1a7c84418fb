// Selection of index sources by slicer, version, machine and nozzle.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "targets/native_sources.hpp"

namespace zorvik {
namespace {

std::vector<std::string> found_names(const json& index, const char* version, const char* machine) {
    std::vector<std::string> names;
    for (const json& source : find_native_sources(index, "Acme", version, machine, "n1")) {
        names.push_back(source.at("name").get<std::string>());
    }
    return names;
}

TEST(FindNativeSources, MatchesEveryMemberExactlyInIndexOrder) {
    const json index = json::parse(R"({"sources": [
        {"name": "first", "slicer_id": "Acme", "application_version": "1", "machine_uid": "m1", "nozzle_uid": "n1"},
        "not an object",
        {"name": "any version", "slicer_id": "Acme", "machine_uid": "m1", "nozzle_uid": "n1"},
        {"name": "no machine", "slicer_id": "Acme", "application_version": "1", "nozzle_uid": "n1"},
        {"name": "other case", "slicer_id": "acme", "application_version": "1", "machine_uid": "m1", "nozzle_uid": "n1"},
        {"name": "other nozzle", "slicer_id": "Acme", "application_version": "1", "machine_uid": "m1", "nozzle_uid": "n2"},
        {"name": "second", "slicer_id": "Acme", "application_version": "1", "machine_uid": "m1", "nozzle_uid": "n1"}
    ]})");
    EXPECT_EQ(found_names(index, "1", "m1"), (std::vector<std::string>{"first", "any version", "second"}));
    EXPECT_EQ(found_names(index, "2", "m1"), (std::vector<std::string>{"any version"}));
    EXPECT_EQ(found_names(index, "1", ""), (std::vector<std::string>{"no machine"}));
}

TEST(FindNativeSources, RefusesMembersThatAreNotText) {
    const json index = json::parse(R"({"sources": [{"slicer_id": "Acme", "application_version": 1}]})");
    EXPECT_THROW(find_native_sources(index, "Acme", "1", "m1", "n1"), json::type_error);
    // A source of another slicer is not looked at further.
    EXPECT_TRUE(find_native_sources(index, "Other", "1", "m1", "n1").empty());
}

}  // namespace
}  // namespace zorvik
