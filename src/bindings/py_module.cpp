// The module: attributes and the 29 registrations, in their fixed order.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "common/json_parse.hpp"
#include "bindings/py_glue.hpp"
#include "metadata/metadata.hpp"
#include "project_settings/project_settings.hpp"
#include "source_import/source_import.hpp"
#include "targets/packaged_targets.hpp"
#include "targets/targets.hpp"
#include "templates/templates.hpp"
#include "wipe_tower/wipe_tower.hpp"
#include "wipe_tower/wipe_tower_error.hpp"

#if !defined(ZORVIK_VERSION) || !defined(ZORVIK_SOURCE_REVISION)
#error "ZORVIK_VERSION and ZORVIK_SOURCE_REVISION must be defined by the build"
#endif

namespace py = pybind11;

namespace zorvik {
namespace {

using OptionalString = std::optional<std::string>;

// Maps an absent string to nullopt and a present one to a view of it. The view borrows the
// converted argument, which lives until the bound call returns, so it must not be kept past the
// call.
OptionalText view(const OptionalString& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

// Runs `work`, turning any standard exception (a Python error carried out included) into ValueError.
template <typename Work>
auto value_errors(Work&& work) -> decltype(work()) {
    // Catches only std::exception and its subclasses; any other exception passes through
    // unchanged.
    try {
        return work();
    } catch (const std::exception& error) {
        // The caught exception, whatever its concrete type, is handed to throw_value_error.
        throw_value_error(error);
    }
}

// Returns the target contract for slicer_id as compact JSON text, loaded with an empty application
// version from the data root, with errors passed through readable_errors.
std::string metadata_target(const std::string& slicer_id) {
    return readable_errors([&] {
        return load_packaged_target_contract(slicer_id, "", data_file_path("")).dump();
    });
}

// Loads only the package_dialect member, then walks package_dialect, metadata_components and
// resources. at() throws on a missing step, so the caller gets an error rather than null.
std::string metadata_resource_specs(const std::string& slicer_id) {
    return readable_errors([&] {
        constexpr std::string_view dialect = "package_dialect";
        const json target = load_packaged_target_members(slicer_id, "", data_file_path(""), {&dialect, 1});
        return target.at(dialect).at("metadata_components").at("resources").dump();
    });
}

// Reads application_version from a contract. at() throws when the key is absent and
// get<std::string> throws when it is not a string, and either exception reaches the caller's error
// wrapper.
std::string contract_version(const json& contract) { return contract.at("application_version").get<std::string>(); }

// Sets the module attributes first, then registers every function in sequence. Where a name is
// registered more than once, as compose_model_metadata is, this sequence fixes the order in which
// pybind11 tries the overloads.
void register_module_contents(py::module_& m) {
    m.attr("__doc__") = "C++20: core for Zorvik 3MF project and slicer metadata components.";
    m.attr("__version__") = ZORVIK_VERSION;
    // PyErr_NewException returns a new reference, or null with a Python error set. On null,
    // error_already_set lets pybind11 raise that pending error.
    PyObject* error_type = PyErr_NewException("zorvik_metadata.ProjectValidationError", PyExc_ValueError, nullptr);
    if (error_type == nullptr) throw py::error_already_set();
    // reinterpret_steal takes over the new reference, so the module attribute owns it and no extra
    // increment or decrement happens.
    m.attr("ProjectValidationError") = py::reinterpret_steal<py::object>(error_type);
    m.attr("__source_revision__") = ZORVIK_SOURCE_REVISION;
    // Always False here, whatever the build defines.
    m.attr("__source_dirty__") = false;
    m.attr("__zorvik_cpp_extension__") = true;
    m.attr("__zorvik_project_settings__") = true;

    m.def("metadata_target", &metadata_target, py::arg("slicer_id"),
          reference_doc("metadata_target", "Read the installed target identity for a supported slicer.").c_str());
    m.def("metadata_resource_specs", &metadata_resource_specs, py::arg("slicer_id"),
          reference_doc("metadata_resource_specs", "Read target-owned resource paths and relationships.").c_str());
    // registry_machine_json may be None; view turns that into nullopt before the template is
    // assembled.
    m.def(
        "assemble_project_template",
        [](const std::string& base_project_json, const OptionalString& registry_machine_json,
           const std::string& options_json) {
            return value_errors(
                [&] { return assemble_project_template(base_project_json, view(registry_machine_json), options_json); });
        },
        py::arg("base_project_json"), py::arg("registry_machine_json"), py::arg("options_json"),
        reference_doc("assemble_project_template",
                      "Assemble the selected source project and machine templates in C++20.").c_str());
    // Errors from this assembler go through readable_errors rather than value_errors.
    m.def(
        "assemble_machine_registry_template",
        [](const std::string& source_settings_json, const std::string& options_json) {
            return readable_errors(
                [&] { return assemble_machine_registry_template(source_settings_json, options_json); });
        },
        py::arg("source_settings_json"), py::arg("options_json"),
        reference_doc("assemble_machine_registry_template",
                      "Compose a machine registry metadata template from source facts.").c_str());
    // The target text is loaded from request_json first and then handed to the parts reader, so a
    // bad request fails before any part is read.
    m.def(
        "source_material_settings_parts",
        [](const std::string& request_json) {
            return value_errors([&] { return source_material_settings_parts(load_target_for_request(request_json)); });
        },
        py::arg("request_json"),
        reference_doc("source_material_settings_parts",
                      "Return the target-described project/model settings member paths.").c_str());
    // Loads the target once from request_json and passes it, with the project JSON and model
    // settings XML, to the slot extractor.
    m.def(
        "extract_source_material_slots",
        [](const std::string& project_json, const std::string& model_settings_xml, const std::string& request_json) {
            return value_errors([&] {
                const std::string target = load_target_for_request(request_json);
                return extract_source_material_slots(project_json, model_settings_xml, target);
            });
        },
        py::arg("project_json"), py::arg("model_settings_xml"), py::arg("request_json"),
        reference_doc("extract_source_material_slots",
                      "Extract canonical source slot records for an explicit slicer/version.").c_str());
    // The request is turned into a target before the project layout is read, and errors go through
    // readable_errors.
    m.def(
        "read_project_layout",
        [](const std::string& project_json, const std::string& request_json) {
            return readable_errors([&] {
                const std::string target = load_target_for_request(request_json);
                return read_project_layout(project_json, target);
            });
        },
        py::arg("project_json"), py::arg("request_json"),
        reference_doc("read_project_layout",
                      "Read numeric layout inputs from source project metadata.").c_str());
    // placement_json has no default, so callers must pass it, but None is accepted and becomes
    // nullopt.
    m.def(
        "read_placement_warnings",
        [](const OptionalString& placement_json) {
            return readable_errors([&] { return read_placement_warnings(view(placement_json)); });
        },
        py::arg("placement_json"),
        reference_doc("read_placement_warnings",
                      "Read placement warning codes from an optional metadata part.").c_str());
    // The last three parts default to None, so callers may omit any of them. Each is passed on as
    // nullopt when absent.
    m.def(
        "read_source_metadata",
        [](const std::string& project_json, const std::string& model_settings_xml, const std::string& request_json,
           const OptionalString& source_model_xml, const OptionalString& slice_info_xml,
           const OptionalString& placement_json) {
            return readable_errors([&] {
                const std::string target = load_target_for_request(request_json);
                return read_source_metadata(project_json, model_settings_xml, target, view(source_model_xml),
                                            view(slice_info_xml), view(placement_json));
            });
        },
        py::arg("project_json"), py::arg("model_settings_xml"), py::arg("request_json"),
        py::arg("source_model_xml") = py::none(), py::arg("slice_info_xml") = py::none(),
        py::arg("placement_json") = py::none(),
        reference_doc("read_source_metadata",
                      "Read source slots, project, object and plate metadata without parsing geometry.").c_str());
    // fine_layer_height_mm arrives as a Python float converted to double and is passed through
    // unchanged with the data text.
    m.def(
        "serialize_layer_config_ranges",
        [](const std::string& data_json, double fine_layer_height_mm) {
            return readable_errors([&] { return serialize_layer_config_ranges(data_json, fine_layer_height_mm); });
        },
        py::arg("data_json"), py::arg("fine_layer_height_mm"),
        reference_doc("serialize_layer_config_ranges",
                      "Serialize caller-computed layer ranges without computing geometry.").c_str());
    m.def(
        "read_model_object_metadata",
        [](const std::string& model_xml) { return readable_errors([&] { return read_model_object_metadata(model_xml); }); },
        py::arg("model_xml"),
        reference_doc("read_model_object_metadata",
                      "Read metadata attached to source model objects.").c_str());
    // The lambda returns nothing, so Python receives None when the check passes. A mismatch can
    // only surface as a raised error.
    m.def(
        "validate_template_hardware",
        [](const std::string& template_json, const std::string& expected_project_json, const std::string& source_slicer,
           const std::string& selected_slicer) {
            readable_errors([&] {
                validate_template_hardware(template_json, expected_project_json, source_slicer, selected_slicer);
            });
        },
        py::arg("template_json"), py::arg("expected_project_json"), py::arg("source_slicer"),
        py::arg("selected_slicer"),
        reference_doc("validate_template_hardware",
                      "Compare an imported source's hardware with the selected template.").c_str());
    // The template member paths come from the target loaded for request_json, and errors become
    // ValueError.
    m.def(
        "template_import_parts",
        [](const std::string& request_json) {
            return value_errors([&] { return template_import_parts(load_target_for_request(request_json)); });
        },
        py::arg("request_json"),
        reference_doc("template_import_parts",
                      "Return the target-described text member paths for template import.").c_str());
    // The three optional values have no defaults, so each must be passed, though any may be None.
    m.def(
        "resolve_template_build_plate",
        [](const std::string& request_json, const std::string& default_build_plate_uid,
           const OptionalString& model_plate_value, const OptionalString& sidecar_bed_value,
           const OptionalString& project_bed_value) {
            return value_errors([&] {
                const std::string target = load_target_for_request(request_json);
                return resolve_template_build_plate(target, default_build_plate_uid, view(model_plate_value),
                                                    view(sidecar_bed_value), view(project_bed_value));
            });
        },
        py::arg("request_json"), py::arg("default_build_plate_uid"), py::arg("model_plate_value"),
        py::arg("sidecar_bed_value"), py::arg("project_bed_value"),
        reference_doc("resolve_template_build_plate",
                      "Resolve an imported template's effective build plate from target bindings.").c_str());
    // load_template_import_targets yields six targets, which are passed positionally as indices 0
    // to 5. Reordering them would silently hand the wrong target to each parameter.
    m.def(
        "detect_template_source",
        [](const OptionalString& source_model_xml, const OptionalString& slice_info_xml) {
            return value_errors([&] {
                const auto six = load_template_import_targets();
                return detect_template_source(view(source_model_xml), view(slice_info_xml), six[0], six[1], six[2],
                                              six[3], six[4], six[5]);
            });
        },
        py::arg("source_model_xml"), py::arg("slice_info_xml"),
        reference_doc("detect_template_source",
                      "Identify a supported source slicer and its declared version.").c_str());
    // Uses both the request's own target and the same six import targets, in index order, followed
    // by explicit_slicer_hint.
    m.def(
        "import_template_metadata",
        [](const std::string& project_settings_json, const OptionalString& source_model_xml,
           const OptionalString& slice_info_xml, const OptionalString& model_settings_xml,
           const OptionalString& plate_sidecar_json, const std::string& request_json, bool explicit_slicer_hint) {
            return value_errors([&] {
                const std::string target = load_target_for_request(request_json);
                const auto six = load_template_import_targets();
                return import_template_metadata(project_settings_json, view(source_model_xml), view(slice_info_xml),
                                                view(model_settings_xml), view(plate_sidecar_json), target, six[0],
                                                six[1], six[2], six[3], six[4], six[5], explicit_slicer_hint);
            });
        },
        py::arg("project_settings_json"), py::arg("source_model_xml"), py::arg("slice_info_xml"),
        py::arg("model_settings_xml"), py::arg("plate_sidecar_json"), py::arg("request_json"),
        py::arg("explicit_slicer_hint"),
        reference_doc("import_template_metadata",
                      "Interpret a supported user template without changing its settings.").c_str());
    // The inner try turns a WipeTowerError into ValueError before readable_errors sees it. Every
    // other exception is left to readable_errors.
    m.def(
        "patch_wipe_tower",
        // Views of the callers' texts: a large project is read where it lies, not copied first.
        [](std::string_view project_json, std::string_view settings_json, std::string_view dialect_json) {
            return readable_errors([&] {
                try {
                    return patch_wipe_tower(project_json, settings_json, dialect_json);
                } catch (const WipeTowerError& error) {
                    throw_value_error(error);
                }
            });
        },
        py::arg("project_json"), py::arg("settings_json"), py::arg("dialect_json"),
        reference_doc("patch_wipe_tower", "Patch caller-computed wipe-tower settings in project JSON text.").c_str());

    // Functions registered by this call are added at this point in the sequence, between
    // patch_wipe_tower and list_targets.
    register_composition_bindings(m);

    // Gives document_to_dict two producers of the same listing, one building a json document and
    // one returning text, both reading the data root resolved once here.
    m.def(
        "list_targets",
        [] {
            return value_errors([] {
                const auto root = data_file_path("");
                return document_to_dict([&] { return list_targets_document(root); }, [&] { return list_targets(root); });
            });
        },
        reference_doc("list_targets", "List installed slicer/version identities. 查询已安装的软件与版本。").c_str());
    // The request dict goes to request_to_dict with two producers: one takes the request as a
    // parsed document, the other as JSON text. Both read the same data root.
    m.def(
        "list_project_options",
        [](const py::dict& request) {
            return value_errors([&] {
                const auto root = data_file_path("");
                return request_to_dict(
                    request, [&](const json& read) { return list_project_options_document(read, root); },
                    [&](const std::string& text) { return list_project_options(text, root); });
            });
        },
        py::arg("request"),
        reference_doc("list_project_options",
                      "List exact native choices and unavailable reasons. 查询原生候选及不可用原因。").c_str());
    // Catches ProjectSettingsError before std::exception so that it is matched first. If it
    // derives from std::exception and the handlers were swapped, it would become a plain
    // ValueError instead of reaching raise_project_validation_error.
    m.def(
        "resolve_project_materials",
        [](const py::dict& request) {
            try {
                const auto root = data_file_path("");
                return request_to_dict(
                    request, [&](const json& read) { return resolve_project_materials_document(read, root); },
                    [&](const std::string& text) { return resolve_project_materials(text, root); });
            } catch (const ProjectSettingsError& error) {
                raise_project_validation_error(error);
            } catch (const std::exception& error) {
                throw_value_error(error);
            }
        },
        py::arg("request"),
        reference_doc("resolve_project_materials",
                      "Resolve selected native materials and common compatible build plates. "
                      "解析原生耗材选择、共同兼容板型与结构化问题。")
            .c_str());
    // application_version defaults to an empty string, which is passed as is to both producers.
    m.def(
        "list_native_fields",
        [](const std::string& slicer_id, const std::string& application_version) {
            return value_errors([&] {
                const auto root = data_file_path("");
                return document_to_dict(
                    [&] { return list_native_fields_document(slicer_id, application_version, root); },
                    [&] { return list_native_fields(slicer_id, application_version, root); });
            });
        },
        py::arg("slicer_id"), py::arg("application_version") = "",
        reference_doc("list_native_fields",
                      "Query native field evidence and process coverage; absent keys remain unverified. "
                      "查询原生字段证据与工艺覆盖范围；清单外字段仍为待确认。")
            .c_str());
    // Loads the contract first and takes its recorded application_version, so the catalog under
    // native_project_sources is read for that exact version even when the argument is empty.
    m.def(
        "list_machines",
        [](const std::string& slicer_id, const std::string& application_version) {
            return value_errors([&] {
                const auto root = data_file_path("");
                const json contract = load_packaged_target_contract(slicer_id, application_version, root);
                const auto native_root = data_file_path("native_project_sources");
                const std::string version = contract_version(contract);
                return document_to_dict(
                    [&] { return native_project_source_catalog_document(slicer_id, version, native_root); },
                    [&] { return native_project_source_catalog(slicer_id, version, native_root); });
            });
        },
        py::arg("slicer_id"), py::arg("application_version") = "",
        reference_doc("list_machines", "List exact machine/nozzle identities. 查询机型与喷嘴标识。").c_str());
    // Always loads the contract with an empty version and returns the catalog as text rather than
    // a dict.
    m.def(
        "native_project_source_catalog",
        [](const std::string& slicer_id) {
            return value_errors([&] {
                const std::string version =
                    contract_version(load_packaged_target_contract(slicer_id, "", data_file_path("")));
                return native_project_source_catalog(slicer_id, version, data_file_path("native_project_sources"));
            });
        },
        py::arg("slicer_id"),
        reference_doc("native_project_source_catalog",
                      "Read the installed native machine identities and hardware facts.").c_str());
    m.def(
        "compose_model_metadata",
        // Views of the callers' texts: a large request is read where it lies, not copied first.
        [](std::string_view project_json, std::string_view request_json) {
            // The text overload returns the composer's text unchanged; its errors become
            // ValueError.
            return value_errors([&] { return compose_model_metadata(project_json, request_json, data_file_path("")); });
        },
        py::arg("project_json"), py::arg("request_json"),
        reference_doc("compose_model_metadata",
                      "Generate metadata parts and package descriptions for the explicit slicer/version.").c_str());
    m.def(
        "compose_model_metadata",
        [](const py::dict& project, const py::dict& request) {
            // Converts the request dict before the project dict, then turns the composer's text
            // result back into a dict.
            return value_errors([&] {
                const auto root = data_file_path("");
                const std::string request_text = dict_to_json_text(request);
                const std::string project_text = dict_to_json_text(project);
                return json_text_to_dict(compose_model_metadata(project_text, request_text, root));
            });
        },
        py::arg("project"), py::arg("request"),
        reference_doc("compose_model_metadata",
                      "Describe metadata from dictionaries using the same C++20 composer as the text overload.")
            .c_str());
}

}  // namespace
}  // namespace zorvik

// The module name given here must match the built extension's file name for import to find its
// init function. It is also the prefix used in ProjectValidationError's qualified name.
PYBIND11_MODULE(zorvik_metadata, m) { zorvik::register_module_contents(m); }
