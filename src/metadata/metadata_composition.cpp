/*
 * Composes the package description for a metadata request. compose_model_metadata reads the
 * request, loads the target document selected by the request's slicer_id and application_version,
 * and passes both, with the project text, to compose_metadata_components. That function parses the
 * project strictly, refuses repeated request keys, and sends PrusaSlicer 3 targets to their own
 * composer. Other targets go through describe_package, which checks the target identity and parses
 * the request objects. It then fills a ComponentPlan with the settings parts, the optional
 * components and the resource roles, and builds the relationships from the finished plan. The
 * project and request documents are let go before the description is written as text.
 */
#include "metadata/metadata_composition.hpp"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "common/message_excerpt.hpp"
#include "metadata/bed_type.hpp"
#include "metadata/component_plan.hpp"
#include "metadata/component_writers.hpp"
#include "metadata/description_text.hpp"
#include "metadata/field_checks.hpp"
#include "metadata/metadata.hpp"
#include "metadata/model_settings.hpp"
#include "metadata/optional_components.hpp"
#include "metadata/package_descriptors.hpp"
#include "metadata/request_objects.hpp"
#include "metadata/request_reading.hpp"
#include "metadata/resource_roles.hpp"
#include "metadata/source_identity.hpp"
#include "metadata/strict_input.hpp"
#include "metadata/text_checks.hpp"
#include "prusa3/prusa3.hpp"
#include "targets/targets.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zorvik {
namespace {

// The package is described from the target's contracts and package layout alone: none of its
// hardware or material bindings, native material presets or project defaults is read.
constexpr std::array<std::string_view, 6> unread_target_members = {
    "build_plate_bindings", "machine_bindings",      "material_bindings",
    "material_profiles",    "target_parameter_sets", "native_project_defaults"};

// Requests from this size on free enough records that they are handed back; for a smaller one
// handing back costs more than it saves.
constexpr std::size_t large_request_bytes = std::size_t{1} << 20;

// The allocator keeps the request's records, freed in the middle of its heap, resident: they are
// handed back before the description's text is written beside them.
void return_freed_memory() {
#if defined(__GLIBC__)
    // A pad of zero asks glibc to keep no spare space at the top of the heap; on other C libraries
    // this function does nothing.
    malloc_trim(0);
#endif
}

// The package paths of the three settings members as the dialect declares them;
// read_settings_parts only returns them distinct and checked as relative resource paths.
struct SettingsParts {
    std::string model_settings;
    std::string slice_info;
    std::string project_settings;
};

// Two checks in order: the contract's slicer/version pair must be in the built-in list, then the
// request must name exactly that pair, so a request naming another version than the contract fails
// even when both versions are supported.
void check_target_identity(const json& contract, const json& request) {
    const std::string slicer_id = require_metadata_text(contract, "slicer_id", "target contract", false);
    const std::string version = require_metadata_text(contract, "application_version", "target contract", false);
    if (!is_supported_target(slicer_id, version)) {
        throw_metadata_components_error("unsupported metadata target slicer/version: " + quote_excerpt(slicer_id) + "/" +
                                        quote_excerpt(version));
    }
    if (require_metadata_text(request, "slicer_id", "metadata request", false) != slicer_id ||
        require_metadata_text(request, "application_version", "metadata request", false) != version) {
        throw_metadata_components_error("request slicer/version does not match the target data");
    }
}

SettingsParts read_settings_parts(const json& package_dialect) {
    const json& declared = require_object(package_dialect, "settings_parts", "package dialect");
    SettingsParts parts{require_metadata_text(declared, "model_settings", "settings parts", false),
                        require_metadata_text(declared, "slice_info", "settings parts", false),
                        require_metadata_text(declared, "project_settings", "settings parts", false)};
    // The three paths are compared pairwise, so any repeat is refused before the form of each path
    // is checked.
    if (parts.model_settings == parts.slice_info || parts.model_settings == parts.project_settings ||
        parts.slice_info == parts.project_settings) {
        throw_metadata_components_error("package dialect settings-part paths must be distinct");
    }
    require_relative_resource_path(parts.model_settings, "target settings parts.model_settings");
    require_relative_resource_path(parts.slice_info, "target settings parts.slice_info");
    require_relative_resource_path(parts.project_settings, "target settings parts.project_settings");
    return parts;
}

// A missing output_options or a missing flag both mean false; output_options present but not an
// object, or a flag that is not boolean, is refused rather than ignored.
bool read_emit_flag(const json& request) {
    if (!request.contains("output_options")) return false;
    const json& options = require_object(request, "output_options", "metadata request");
    const auto flag = options.find("emit_ziprel_merged_slots_json");
    if (flag == options.end()) return false;
    if (!flag->is_boolean()) {
        throw_metadata_components_error("request.output_options.emit_ziprel_merged_slots_json must be boolean");
    }
    return flag->get<bool>();
}

// The description document plus members kept as ready text; written is filled only for merged
// requests.
struct PackageDescription {
    json description;
    WrittenMembers written;  // the build items, written as text without building their document
};

// The package description of a target other than PrusaSlicer 3.
PackageDescription describe_package(std::string_view project_json, const json& project, MetadataRequestText& request_text,
                                    const json& target) {
    const json& request = request_text.document;
    // The project's slot count is the length of its filament_settings_id array; it is passed on to
    // object parsing, the merged model settings writer and the optional components.
    const std::size_t slot_count = require_array(project, "filament_settings_id", "project settings", false).size();
    const json& package_dialect = require_object(target, "package_dialect", "target data");
    const json& contract = require_object(target, "target_contract", "target data");
    check_target_identity(contract, request);
    // check_target_identity has already required slicer_id to be text, so get_ref is reached only
    // with a string.
    const bool qidi_studio = contract.at("slicer_id").get_ref<const std::string&>() == "QIDIStudio";
    const SettingsParts settings_parts = read_settings_parts(package_dialect);
    const json& components = require_object(package_dialect, "metadata_components", "package dialect");
    const bool emit_merged_slots_json = read_emit_flag(request);

    // The held parts are read only by object parsing and are released right after it, before the
    // model settings and the other parts are written.
    const RequestObjects objects = parse_request_objects(request, request_text.held_parts, slot_count, emit_merged_slots_json);
    release_held_parts(request_text);
    // The merged-slots output needs merged objects, so asking for it with a plain request is
    // refused once parsing has shown which kind it is.
    if (emit_merged_slots_json && !objects.merged) {
        throw_metadata_components_error("request.output_options.emit_ziprel_merged_slots_json requires merged objects");
    }
    const std::size_t object_count = objects.records.size();

    const std::vector<ResourceRoleRecord> resources = resolve_resource_roles(components, request);
    const json model_field_paths = build_model_field_paths(resources);
    json content_types = build_content_types(components);
    const json& plate = require_object(request, "plate", "request");
    const BedTypeChoice bed_type = resolve_bed_type(project, plate);
    json root_model = build_root_model(package_dialect);

    std::string model_settings;  // the largest value of the call: moved, never copied
    // Merged requests copy objects out of their source projects, which must first match the
    // dialect and the root model; a plain request is written from the first record's parts, so it
    // relies on at least one record.
    if (objects.merged) {
        check_source_identity(objects.records, package_dialect, root_model);
        model_settings = write_merged_model_settings_xml(objects.records, bed_type.value, model_field_paths, slot_count,
                                                         emit_merged_slots_json);
    } else {
        model_settings = write_request_model_settings_xml(request, objects.records.front().parts, bed_type.value,
                                                          bed_type.source, model_field_paths, components, qidi_studio);
    }
    std::string slice_info = write_slice_info_xml(package_dialect, request, components);
    const std::string& media_type =
        require_metadata_text(components, "settings_media_type", "target metadata components", false);

    // Parts go in a fixed order: the three settings members, then the optional components, then
    // the resource roles. build_model_relationships reads the finished plan, so it must run after
    // every addition.
    ComponentPlan plan;
    add_component_part_with_content(plan, "model_settings", settings_parts.model_settings, media_type,
                                    std::move(model_settings));
    // The caller's text is stored as received, whitespace and member order included.
    add_component_part_with_content(plan, "project_settings", settings_parts.project_settings, media_type,
                                    std::string(project_json));
    add_component_part_with_content(plan, "slice_info", settings_parts.slice_info, media_type, std::move(slice_info));

    const json& component_inputs = require_object(request, "component_inputs", "metadata request");
    add_optional_components(plan, {project, components, component_inputs, objects.records, objects.merged, qidi_studio,
                                   slot_count});
    for (const ResourceRoleRecord& resource : resources) {
        add_component_part(plan, resource.role, resource.path, resource.media_type, "resource_role", resource.role);
    }
    json relationships = build_model_relationships(components, object_count, resources, plan);

    json description = json::object();
    description["parts"] = std::move(plan.parts);
    description["relationships"] = std::move(relationships);
    description["content_types"] = std::move(content_types);
    description["root_model"] = std::move(root_model);
    description["settings_parts"] = {{"model_settings", settings_parts.model_settings},
                                     {"project_settings", settings_parts.project_settings},
                                     {"slice_info", settings_parts.slice_info}};
    // Both bed type members carry the same resolved value.
    description["project_bed_type"] = bed_type.value;
    description["model_settings_bed_type"] = bed_type.value;
    WrittenMembers written;
    if (objects.merged) {
        // For merged requests build_items stays a null member of the document, and its text
        // travels beside it in written.
        description["build_items"] = nullptr;
        written.emplace("build_items", build_items_text(objects.records, components));
    }
    return {std::move(description), std::move(written)};
}

// The package description for a project, the parsed metadata request (with the repeated keys
// its parse recorded, refused after the project's checks) and the target document they select
// (PrusaSlicer 3 targets are handed to their own composer).
std::string compose_metadata_components(std::string_view project_json, MetadataRequestText request,
                                        std::size_t request_bytes, const json& target) {
    const DuplicateKeys& request_repeats = request.repeats;
    // The project is parsed first, so a malformed project is reported before any repeated key of
    // the request.
    json project = parse_json_object_no_duplicates(project_json, "project settings");
    // The request was parsed once, its repeats recorded; they are refused here, after the project.
    if (request_repeats.repeated) {
        throw_metadata_components_error("duplicate JSON field in metadata request: " +
                                        quote_excerpt(request_repeats.repeated_key));
    }
    if (!request.document.is_object()) throw_metadata_components_error("metadata request must be a JSON object");
    if (is_prusa3_target(target)) {
        // PrusaSlicer 3 targets skip describe_package entirely: their held parts are built here,
        // and the composer's result is written compact.
        build_held_parts(request);
        return dump_compact(compose_prusa3_model_metadata(std::move(project), request.document, target));
    }

    // describe_package takes the request text by reference and releases its held parts while it
    // runs.
    const PackageDescription package = describe_package(project_json, project, request, target);
    // Only the description is alive while it is written: the inputs' documents are let go first.
    request.document = json();
    project = json();
    // large_request_bytes is 1 MiB: a request of 1,048,576 bytes or more, such as a 2 MiB one,
    // triggers the trim, while a 500 KiB request does not.
    if (request_bytes >= large_request_bytes) return_freed_memory();
    return package_description_text(package.description, package.written);
}

}  // namespace

std::string compose_model_metadata(std::string_view project_json, std::string_view request_json,
                                   const std::filesystem::path& data_root) {
    MetadataRequestText request = read_metadata_request(request_json);
    const std::string application_version = request.document.at("application_version").get<std::string>();
    const std::string slicer_id = request.document.at("slicer_id").get<std::string>();
    const json target = load_packaged_target_document(slicer_id, application_version, data_root, unread_target_members);
    // The raw request text's size, not the parsed document, decides whether freed memory is handed
    // back.
    return compose_metadata_components(project_json, std::move(request), request_json.size(), target);
}

}  // namespace zorvik
