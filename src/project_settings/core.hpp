#pragma once

#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Carries out one composition request on a base project the caller has built (so it holds no
// repeated keys); returns the composition result object, its project not yet written
// (write_project_settings_text).
json compose_project_settings_parsed(json project, json request, const json& canonical, const json& target);

// The same road for an entry that already holds the request and the target document: the
// request keeps what a re-serialisation would lose (a literal -0 stays a signed integer zero).
std::string compose_project_settings_documents(std::string_view project_text, json request,
                                               std::string_view canonical_text, const json& target);

// The preserve_source road: the project's own hardware stays. Returns the result object, its
// project not yet written.
json compose_preserve_source_hardware(json project, json request, const json& target);

}  // namespace zorvik
