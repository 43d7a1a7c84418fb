#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tinyxml2.h>

#include "common/json_parse.hpp"
#include "source_import/xml_metadata.hpp"

namespace zorvik {

// Which slicer wrote a project, and the version it declares. An empty slicer id means not
// detected; an absent version and a present empty one are different answers.
struct DetectedSource {
    std::string slicer_id;
    std::optional<std::string> version;
};

// The version a project declares for the target's slicer, read through the target's source
// identity; fails with TemplateImportError "Zorvik target is missing <member>".
std::optional<std::string> extract_source_version(const MetadataPairs& pairs, const json& target);

// Detection against parsed target documents, tried in order.
DetectedSource detect_source_slicer(const MetadataPairs& pairs, std::string_view text,
                                    const std::vector<const json*>& targets);

// The identity metadata of a project: the pairs of its model XML and of its slice information
// XML kept apart for the identity check, and one searchable text of both (model first).
struct ProjectMetadata {
    MetadataPairs model_pairs;
    MetadataPairs slice_pairs;
    std::string text;
};

// The metadata below the two root elements (either may be null).
ProjectMetadata collect_project_metadata(const tinyxml2::XMLElement* model_root,
                                         const tinyxml2::XMLElement* slice_root);

// detect_source_slicer over the model pairs followed by the slice pairs.
DetectedSource detect_project_source(const ProjectMetadata& metadata, const std::vector<const json*>& targets);

// Whether the project's root metadata and slice headers carry the target's identity.
bool matches_target_identity(const MetadataPairs& model_pairs, const MetadataPairs& slice_pairs, const json& target);

// {source_slicer, source_version, matches_selected_target_identity} of one target, from the
// root elements of the model and slice information XML (either may be null).
json detect_source_against_target(const tinyxml2::XMLElement* model_root, const tinyxml2::XMLElement* slice_root,
                                  const json& target);

}  // namespace zorvik
