/*
 * Works out which slicer wrote a 3MF project, what version it declares, and whether its metadata
 * carries a target's identity. Metadata pairs and one combined text are gathered from the model
 * XML and the slice information XML. The slicer is picked by marker substrings in that text. The
 * version is then read through the first target whose contract slicer_id equals it, or else from a
 * "<slicer>-" prefix scan of pair values. The identity check compares the target's package_dialect
 * root metadata and slice headers against the model and slice pairs kept apart, and results leave
 * as JSON with null for an undetected slicer.
 */
#include "source_import/source_detection.hpp"

#include <array>

#include "common/value_text.hpp"
#include "source_import/source_import.hpp"
#include "source_import/template_inputs.hpp"

namespace zorvik {
namespace {

// One row of the marker table: any of `markers` found in the metadata text selects `slicer_id`.
struct SlicerMarkers {
    std::vector<std::string_view> markers;
    std::string_view slicer_id;
};

// Tried in this order; the first row with a marker in the metadata text wins. Snapmaker and
// the other Orca forks also name OrcaSlicer or Bambu Studio, so they come first.
const std::array<SlicerMarkers, 8>& slicer_marker_table() {
    // Built once, on the first call, and then returned by reference to every later lookup.
    static const std::array<SlicerMarkers, 8> table{{
        {{"PrusaSlicer-3."}, "PrusaSlicer"},
        {{"Snapmaker"}, "SnapmakerOrca"},
        {{"FlashStudio", "Flash Studio", "Flashforge"}, "FlashStudio"},
        {{"Anycubic", "ACNext"}, "AnycubicSlicerNext"},
        {{"Elegoo"}, "ElegooSlicer"},
        {{"QIDI", "X-QDT"}, "QIDIStudio"},
        {{"OrcaSlicer"}, "OrcaSlicer"},
        {{"BambuStudio", "Bambu Studio"}, "BambuStudio"},
    }};
    return table;
}

// The first pair named `key` (case ignored) with a non-empty value.
std::optional<std::string> first_nonempty_value(const MetadataPairs& pairs, std::string_view key) {
    for (const MetadataPair& pair : pairs) {
        if (equals_ignore_case(pair.name, key) && !pair.value.empty()) return pair.value;
    }
    return std::nullopt;
}

std::optional<std::string> identity_version(const MetadataPairs& pairs, const std::string& slicer_id,
                                            const std::string& identity_name, const std::string& identity_value,
                                            const std::string& application_version) {
    const std::string prefix = slicer_id + "-";
    for (const MetadataPair& pair : pairs) {
        if (!equals_ignore_case(pair.name, identity_name) || pair.value.empty()) continue;
        // The first qualifying pair decides for OrcaSlicer, with no prefix check at all.
        if (slicer_id == "OrcaSlicer") return pair.value;
        // The strict length test keeps a value equal to the bare prefix from yielding an empty
        // version. A failed Elegoo test falls through to the generic prefix rule below.
        if (slicer_id == "ElegooSlicer" && pair.value.size() > prefix.size() &&
            starts_with_ignore_case(pair.value, prefix)) {
            return pair.value.substr(prefix.size());
        }
        // The identity value is "<application prefix><version>"; only its length is trusted.
        if (identity_value.size() > application_version.size()) {
            const std::string_view identity_prefix =
                std::string_view(identity_value).substr(0, identity_value.size() - application_version.size());
            if (starts_with_ignore_case(pair.value, identity_prefix)) return pair.value.substr(identity_prefix.size());
        }
    }
    return std::nullopt;
}

// A pair "x-bbl-client-name" = "elegooslicer" (ASCII case ignored).
bool has_elegoo_client_marker(const MetadataPairs& pairs) {
    for (const MetadataPair& pair : pairs) {
        if (equals_ignore_case(pair.name, "x-bbl-client-name") && equals_ignore_case(pair.value, "elegooslicer")) {
            return true;
        }
    }
    return false;
}

// Dedicated per-slicer keys, tried only after identity_version found nothing; any slicer not
// listed gets nullopt here.
std::optional<std::string> slicer_key_version(const MetadataPairs& pairs, const std::string& slicer_id) {
    if (slicer_id == "OrcaSlicer") return first_nonempty_value(pairs, "orcaslicer-version");
    if (slicer_id == "QIDIStudio") return first_nonempty_value(pairs, "x-qdt-client-version");
    // The Bambu-style client version is taken only when a client-name pair says elegooslicer, so
    // that key alone never yields an Elegoo version.
    if (slicer_id == "ElegooSlicer" && has_elegoo_client_marker(pairs)) {
        return first_nonempty_value(pairs, "x-bbl-client-version");
    }
    if (slicer_id == "AnycubicSlicerNext") {
        for (const MetadataPair& pair : pairs) {
            if (equals_ignore_case(pair.name, "application") && starts_with_ignore_case(pair.value, "ACNext-")) {
                // 7 is the length of "ACNext-", so "ACNext-1.3.0" yields "1.3.0"; this application
                // value wins over the x-acnext-client-version key.
                return pair.value.substr(7);
            }
        }
        return first_nonempty_value(pairs, "x-acnext-client-version");
    }
    return std::nullopt;
}

// Each entry of a dialect list: array elements, object member values, or a lone value.
template <typename Visit>
bool all_entries(const json& list, Visit&& visit) {
    // A missing list counts as passing, and a scalar is visited as one entry. Iterating an object
    // visits its member values, and the walk stops at the first entry the visitor rejects.
    if (list.is_null()) return true;
    if (!list.is_array() && !list.is_object()) return visit(list);
    for (const json& entry : list) {
        if (!visit(entry)) return false;
    }
    return true;
}

// An absent key returns a reference to a static empty array, so the result is always a valid
// reference and all_entries visits nothing.
const json& dialect_list(const json& dialect, const char* key) {
    static const json empty = json::array();
    const auto found = dialect.find(key);
    return found == dialect.end() ? empty : *found;
}

// Only these root entries are compared by the identity check; every other root metadata entry of
// the target is ignored.
bool is_compared_root_entry(const std::string& name) {
    return name == "Application" || name == "OrcaSlicer" || name.find(":3mfVersion") != std::string::npos;
}

// An empty slicer id becomes null, so "not detected" cannot be confused with a named slicer in the
// JSON.
json detection_json(const DetectedSource& detected) {
    return json{{"source_slicer", detected.slicer_id.empty() ? json(nullptr) : json(detected.slicer_id)},
                {"source_version", optional_text_json(detected.version)}};
}

// The slicer the metadata text names by its markers, or "".
std::string slicer_id_from_metadata_text(std::string_view text) {
    // Rows are tried in table order and markers in row order, case ignored, so the first hit wins.
    for (const SlicerMarkers& row : slicer_marker_table()) {
        for (const std::string_view marker : row.markers) {
            if (contains_ignore_case(text, marker)) return std::string(row.slicer_id);
        }
    }
    return {};
}

}  // namespace

// All target members are read up front, so a target missing one fails even when the pairs would
// not need it. Three tries in turn: the identity pair, the slicer's dedicated keys, then any pair
// value starting with "<slicer_id>-". Example: "PrusaSlicer-2.8.1" yields "2.8.1".
std::optional<std::string> extract_source_version(const MetadataPairs& pairs, const json& target) {
    const json& dialect = require_target_object(target, "package_dialect");
    const json& identity = require_target_object(dialect, "source_identity");
    const json& contract = require_target_object(target, "target_contract");
    const std::string slicer_id = require_target_string(contract, "slicer_id");
    const std::string identity_name = require_target_string(identity, "name");
    const std::string identity_value = require_target_string(identity, "value");
    const std::string application_version = require_target_string(contract, "application_version");

    if (auto version = identity_version(pairs, slicer_id, identity_name, identity_value, application_version)) {
        return version;
    }
    if (auto version = slicer_key_version(pairs, slicer_id)) return version;
    const std::string prefix = slicer_id + "-";
    // Unlike identity_version, this scan ignores pair names and takes the first prefixed value.
    for (const MetadataPair& pair : pairs) {
        if (starts_with_ignore_case(pair.value, prefix)) return pair.value.substr(prefix.size());
    }
    return std::nullopt;
}

// Only the first target whose contract slicer_id equals the detected id is used. Every target
// before it must have target_contract.slicer_id, or the lookup throws.
DetectedSource detect_source_slicer(const MetadataPairs& pairs, std::string_view text,
                                    const std::vector<const json*>& targets) {
    // The text markers alone decide the slicer; the pairs only supply the version.
    DetectedSource detected{slicer_id_from_metadata_text(text), std::nullopt};
    // When nothing is detected, the version stays absent and no target is read.
    if (detected.slicer_id.empty()) return detected;
    for (const json* target : targets) {
        const json& contract = require_target_object(*target, "target_contract");
        if (require_target_string(contract, "slicer_id") == detected.slicer_id) {
            detected.version = extract_source_version(pairs, *target);
            return detected;
        }
    }
    // Used when no target has this slicer. The first pair in order wins: either one whose value
    // starts with "<id>-", or, for OrcaSlicer, one named orcaslicer or orcaslicer-version. That
    // Orca value may be empty, which gives a present but empty version.
    const std::string prefix = detected.slicer_id + "-";
    for (const MetadataPair& pair : pairs) {
        if (starts_with_ignore_case(pair.value, prefix)) {
            detected.version = pair.value.substr(prefix.size());
            return detected;
        }
        if (detected.slicer_id == "OrcaSlicer" &&
            (equals_ignore_case(pair.name, "orcaslicer") || equals_ignore_case(pair.name, "orcaslicer-version"))) {
            detected.version = pair.value;
            return detected;
        }
    }
    return detected;
}

// Returns true only if both lists pass and the target's Application entry was met by at least one
// model pair of that name. Without that entry, or with no such pair, the result is false even when
// nothing conflicts.
bool matches_target_identity(const MetadataPairs& model_pairs, const MetadataPairs& slice_pairs, const json& target) {
    const json& dialect = require_target_object(target, "package_dialect");
    bool application_confirmed = false;
    // For a compared name, every model pair with that exact name must carry exactly the target's
    // value. A name the project lacks does not fail.
    const bool root_matches = all_entries(dialect_list(dialect, "root_metadata"), [&](const json& entry) {
        const std::string name = require_target_string(entry, "name");
        const std::string value = require_target_string(entry, "value");
        if (!is_compared_root_entry(name)) return true;
        for (const MetadataPair& pair : model_pairs) {
            if (pair.name != name) continue;
            if (pair.value != value) return false;
            if (name == "Application") application_confirmed = true;
        }
        return true;
    });
    // application_confirmed is set inside the visitor, so it is read only after the whole root
    // walk ends.
    if (!root_matches || !application_confirmed) return false;
    return all_entries(dialect_list(dialect, "slice_headers"), [&](const json& entry) {
        const std::string name = require_target_string(entry, "name");
        const std::string value = require_target_string(entry, "value");
        // A target header with an empty value matches anything. A header absent from the slice
        // pairs also passes.
        if (value.empty()) return true;
        for (const MetadataPair& pair : slice_pairs) {
            if (pair.name == name && pair.value != value) return false;
        }
        return true;
    });
}

// Model metadata is appended to the text before slice metadata, which is the order the marker
// search sees.
ProjectMetadata collect_project_metadata(const tinyxml2::XMLElement* model_root,
                                         const tinyxml2::XMLElement* slice_root) {
    ProjectMetadata metadata;
    collect_xml_metadata_pairs(model_root, metadata.model_pairs, metadata.text);
    collect_xml_metadata_pairs(slice_root, metadata.slice_pairs, metadata.text);
    return metadata;
}

// Model pairs come first, so in every first-match search a model pair wins over a slice pair.
DetectedSource detect_project_source(const ProjectMetadata& metadata, const std::vector<const json*>& targets) {
    MetadataPairs pairs;
    pairs.reserve(metadata.model_pairs.size() + metadata.slice_pairs.size());
    pairs.insert(pairs.end(), metadata.model_pairs.begin(), metadata.model_pairs.end());
    pairs.insert(pairs.end(), metadata.slice_pairs.begin(), metadata.slice_pairs.end());
    return detect_source_slicer(pairs, metadata.text, targets);
}

// Detection sees only this one target. The version comes through it when the slicer ids agree, and
// otherwise from the generic prefix fallback.
json detect_source_against_target(const tinyxml2::XMLElement* model_root, const tinyxml2::XMLElement* slice_root,
                                  const json& target) {
    const ProjectMetadata metadata = collect_project_metadata(model_root, slice_root);
    json check = detection_json(detect_project_source(metadata, {&target}));
    check["matches_selected_target_identity"] =
        matches_target_identity(metadata.model_pairs, metadata.slice_pairs, target);
    return check;
}

// All six targets are parsed before any XML, so invalid JSON in any of them fails first. Detection
// then tries them in t0..t5 order.
std::string detect_template_source(OptionalText source_model_xml, OptionalText slice_info_xml, std::string_view t0,
                                   std::string_view t1, std::string_view t2, std::string_view t3,
                                   std::string_view t4, std::string_view t5) {
    std::vector<json> targets;
    targets.reserve(6);
    for (const std::string_view text : {t0, t1, t2, t3, t4, t5}) {
        targets.push_back(parse_json_or_throw(text, "Zorvik target is invalid JSON"));
    }
    // These documents own the nodes the root pointers refer to, so they must outlive the detection
    // call below.
    tinyxml2::XMLDocument model_document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLDocument slice_document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLElement* model_root = parse_package_xml(model_document, source_model_xml);
    const tinyxml2::XMLElement* slice_root = parse_package_xml(slice_document, slice_info_xml);
    // Pointers are taken only after every target has been pushed, so no later growth can
    // invalidate them.
    std::vector<const json*> sequence;
    for (const json& target : targets) sequence.push_back(&target);
    return dump_compact(
        detection_json(detect_project_source(collect_project_metadata(model_root, slice_root), sequence)));
}

}  // namespace zorvik
