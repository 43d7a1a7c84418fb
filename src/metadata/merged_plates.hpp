#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tinyxml2.h>

#include "common/json_parse.hpp"
#include "metadata/request_objects.hpp"

namespace zorvik {

// One plate of a merged document: a source plate (its model instances removed) and the objects
// placed on it, in record order.
struct MergedPlate {
    std::string plater_id;
    tinyxml2::XMLElement* element = nullptr;  // owned by the output document
    std::vector<const MetadataObjectRecord*> objects;
};

// The plates of every source, one per plater_id: sources that share a plater_id share the plate,
// whose metadata comes from the first source that has it.
struct MergedPlates {
    std::vector<MergedPlate> plates;
    std::unordered_map<std::string, std::size_t> by_plater_id;
    std::size_t first_object_plate = 0;
};

// Carries the plates of `source_config` that are not carried yet (each given the bed type) and
// places `record` on the plate that lists its source object. An object that no plate of its source
// lists goes on the first object's plate; the first object, unlisted, on its source's first plate.
// A source plate without a plater_id, or with one an earlier plate of its source holds, is refused.
void carry_source_plates(tinyxml2::XMLDocument& document, const tinyxml2::XMLElement& source_config,
                         const MetadataObjectRecord& record, std::string_view bed_type, MergedPlates& plates);

// Appends the plates to `config` in plater_id order, each with one model instance per object on
// it; the model fields of the emitted resources go on the first plate only, since the package
// holds those members once.
void append_merged_plates(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& config, MergedPlates& plates,
                          const json& model_field_paths);

}  // namespace zorvik
