#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include <simdjson.h>

#include "common/json_parse.hpp"

namespace zorvik {

// A metadata request as parsed: the library's document of it and the keys it repeats. The parts of
// a plain request (its largest member), when a non-empty array, may be held back in simdjson's
// reading, an empty array in their place, to be built one at a time as they are read.
struct MetadataRequestText {
    json document;
    DuplicateKeys repeats;
    std::unique_ptr<simdjson::dom::document> reading;  // what `held_parts` lies in
    std::optional<simdjson::dom::element> held_parts;  // an array
};

// The request's strict parse, with the library's errors and repeats.
MetadataRequestText read_metadata_request(std::string_view text);

// Builds any held parts into the document, for a reader that takes the request whole.
void build_held_parts(MetadataRequestText& request);

// Lets go of the held parts' reading once they are read.
void release_held_parts(MetadataRequestText& request);

}  // namespace zorvik
