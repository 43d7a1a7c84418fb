// Requests that the options query refuses before it reads any data file.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/project_settings_error.hpp"
#include "targets/targets.hpp"

namespace zorvik {
namespace {

// Only ProjectSettingsError is caught; any other exception escapes and fails the test. The data
// root does not exist, so a request that passed the shape checks could not succeed quietly. "(no
// error)" is returned when the call completes.
std::string options_error(const char* request) {
    try {
        list_project_options(request, std::filesystem::path("no-such-data-root"));
    } catch (const ProjectSettingsError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(ProjectOptions, RefusesRequestsThatAreNotOneJsonObject) {
    EXPECT_EQ(options_error("[]"), "options request must be a JSON object");
    EXPECT_EQ(options_error("\"x\""), "options request must be a JSON object");
    // Parse failures carry the JSON library's own message after a fixed prefix.
    EXPECT_EQ(options_error("{"),
              "invalid native options JSON: [json.exception.parse_error.101] parse error at line 1, column 2: "
              "syntax error while parsing object key - unexpected end of input; expected string literal");
    // Trailing text after the object, including a comment, is refused as a parse error.
    EXPECT_EQ(options_error("{} // note"),
              "invalid native options JSON: [json.exception.parse_error.101] parse error at line 1, column 4: "
              "syntax error while parsing value - invalid literal; last read: '{} /'; expected end of input");
}

}  // namespace
}  // namespace zorvik
