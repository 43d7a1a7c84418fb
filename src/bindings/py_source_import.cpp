// The source-reading and template-import registrations.
#include <string>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "bindings/py_errors.hpp"
#include "bindings/py_glue.hpp"
#include "bindings/py_registrations.hpp"
#include "metadata/metadata.hpp"
#include "source_import/source_import.hpp"

namespace py = pybind11;

namespace zorvik {

// Adds twelve functions to the module, each a lambda that runs one core call inside
// translate_errors under a chosen ErrorPolicy: six use value_error and six use readable. The
// functions become module attributes in the order of these m.def calls. Each docstring comes from
// a temporary string returned by reference_doc, which lives until its m.def call returns, so the
// c_str() pointer is valid for that call.
void register_source_import_bindings(py::module_& m) {
    m.def(
        "source_material_settings_parts",
        [](const std::string& request_json) {
            // The request text is turned into a target inside the wrapped work. A malformed
            // request is therefore reported under the same value_error policy as the member-path
            // lookup.
            return translate_errors<ErrorPolicy::value_error>([&] { return source_material_settings_parts(load_target_for_request(request_json)); });
        },
        py::arg("request_json"),
        reference_doc("source_material_settings_parts",
                      "Return the target-described project/model settings member paths.").c_str());
    // Python sees three required text arguments. pybind11 converts a str into each std::string
    // parameter, so passing None raises a type error before the lambda runs.
    m.def(
        "extract_source_material_slots",
        [](const std::string& project_json, const std::string& model_settings_xml, const std::string& request_json) {
            return translate_errors<ErrorPolicy::value_error>([&] {
                // The target is loaded before the extraction. If loading throws, the project and
                // model settings texts are never read.
                const std::string target = load_target_for_request(request_json);
                return extract_source_material_slots(project_json, model_settings_xml, target);
            });
        },
        py::arg("project_json"), py::arg("model_settings_xml"), py::arg("request_json"),
        reference_doc("extract_source_material_slots",
                      "Extract canonical source slot records for an explicit slicer/version.").c_str());
    m.def(
        "read_project_layout",
        [](const std::string& project_json, const std::string& request_json) {
            // Unlike slot extraction, layout reading runs under the readable policy. Here a bad
            // request or a bad project text both surface through that policy.
            return translate_errors<ErrorPolicy::readable>([&] {
                const std::string target = load_target_for_request(request_json);
                return read_project_layout(project_json, target);
            });
        },
        py::arg("project_json"), py::arg("request_json"),
        reference_doc("read_project_layout",
                      "Read numeric layout inputs from source project metadata.").c_str());
    // This function takes no request: the placement part alone decides the warnings. The argument
    // has no default, so a Python caller must still pass it, None included.
    m.def(
        "read_placement_warnings",
        [](const OptionalString& placement_json) {
            // view adapts the optional argument before the core call; each OptionalString in this
            // file goes through the same adaptation.
            return translate_errors<ErrorPolicy::readable>([&] { return read_placement_warnings(view(placement_json)); });
        },
        py::arg("placement_json"),
        reference_doc("read_placement_warnings",
                      "Read placement warning codes from an optional metadata part.").c_str());
    // This is the only function here whose optional parts default to None, so Python callers may
    // leave them out. Elsewhere in this file, OptionalString arguments must be passed explicitly.
    m.def(
        "read_source_metadata",
        [](const std::string& project_json, const std::string& model_settings_xml, const std::string& request_json,
           const OptionalString& source_model_xml, const OptionalString& slice_info_xml,
           const OptionalString& placement_json) {
            return translate_errors<ErrorPolicy::readable>([&] {
                const std::string target = load_target_for_request(request_json);
                // The loaded target takes request_json's third position, so the Python argument
                // order and the core parameter order line up one for one.
                return read_source_metadata(project_json, model_settings_xml, target, view(source_model_xml),
                                            view(slice_info_xml), view(placement_json));
            });
        },
        py::arg("project_json"), py::arg("model_settings_xml"), py::arg("request_json"),
        py::arg("source_model_xml") = py::none(), py::arg("slice_info_xml") = py::none(),
        py::arg("placement_json") = py::none(),
        reference_doc("read_source_metadata",
                      "Read source slots, project, object and plate metadata without parsing geometry.").c_str());
    m.def(
        "serialize_layer_config_ranges",
        [](const std::string& data_json, double fine_layer_height_mm) {
            // No target is loaded: ranges are serialized from the data text and the fine layer
            // height alone. The height arrives as a Python float, with an int accepted by
            // conversion, and is passed on as a double.
            return translate_errors<ErrorPolicy::readable>([&] { return serialize_layer_config_ranges(data_json, fine_layer_height_mm); });
        },
        py::arg("data_json"), py::arg("fine_layer_height_mm"),
        reference_doc("serialize_layer_config_ranges",
                      "Serialize caller-computed layer ranges without computing geometry.").c_str());
    m.def(
        "read_model_object_metadata",
        [](const std::string& model_xml) { return translate_errors<ErrorPolicy::readable>([&] { return read_model_object_metadata(model_xml); }); },
        py::arg("model_xml"),
        reference_doc("read_model_object_metadata",
                      "Read metadata attached to source model objects.").c_str());
    m.def(
        "validate_template_hardware",
        [](const std::string& template_json, const std::string& expected_project_json, const std::string& source_slicer,
           const std::string& selected_slicer) {
            // The lambda returns nothing, so Python receives None on success. A hardware mismatch
            // reaches the caller only as a raised error.
            translate_errors<ErrorPolicy::readable>([&] {
                validate_template_hardware(template_json, expected_project_json, source_slicer, selected_slicer);
            });
        },
        py::arg("template_json"), py::arg("expected_project_json"), py::arg("source_slicer"),
        py::arg("selected_slicer"),
        reference_doc("validate_template_hardware",
                      "Compare an imported source's hardware with the selected template.").c_str());
    m.def(
        "template_import_parts",
        [](const std::string& request_json) {
            // This has the same shape as source_material_settings_parts: the request is loaded
            // inside the wrapper and only member paths come back, here for template import.
            return translate_errors<ErrorPolicy::value_error>([&] { return template_import_parts(load_target_for_request(request_json)); });
        },
        py::arg("request_json"),
        reference_doc("template_import_parts",
                      "Return the target-described text member paths for template import.").c_str());
    // All five arguments are required in Python, the three OptionalString values included. A
    // caller therefore passes None explicitly for any value it lacks.
    m.def(
        "resolve_template_build_plate",
        [](const std::string& request_json, const std::string& default_build_plate_uid,
           const OptionalString& model_plate_value, const OptionalString& sidecar_bed_value,
           const OptionalString& project_bed_value) {
            return translate_errors<ErrorPolicy::value_error>([&] {
                const std::string target = load_target_for_request(request_json);
                // The three candidate values are handed over in model, sidecar, project order.
                // Which one takes effect is decided by the core resolver, not here.
                return resolve_template_build_plate(target, default_build_plate_uid, view(model_plate_value),
                                                    view(sidecar_bed_value), view(project_bed_value));
            });
        },
        py::arg("request_json"), py::arg("default_build_plate_uid"), py::arg("model_plate_value"),
        py::arg("sidecar_bed_value"), py::arg("project_bed_value"),
        reference_doc("resolve_template_build_plate",
                      "Resolve an imported template's effective build plate from target bindings.").c_str());
    m.def(
        "detect_template_source",
        [](const OptionalString& source_model_xml, const OptionalString& slice_info_xml) {
            return translate_errors<ErrorPolicy::value_error>([&] {
                const auto six = load_template_import_targets();
                // load_template_import_targets yields entries indexed 0 to 5, passed positionally.
                // Their order must match the core function's parameters.
                return detect_template_source(view(source_model_xml), view(slice_info_xml), six[0], six[1], six[2],
                                              six[3], six[4], six[5]);
            });
        },
        py::arg("source_model_xml"), py::arg("slice_info_xml"),
        reference_doc("detect_template_source",
                      "Identify a supported source slicer and its declared version.").c_str());
    m.def(
        "import_template_metadata",
        [](const std::string& project_settings_json, const OptionalString& source_model_xml,
           const OptionalString& slice_info_xml, const OptionalString& model_settings_xml,
           const OptionalString& plate_sidecar_json, const std::string& request_json, bool explicit_slicer_hint) {
            return translate_errors<ErrorPolicy::value_error>([&] {
                const std::string target = load_target_for_request(request_json);
                // The requested target is loaded before the template-import targets. A bad request
                // is therefore reported before that set is read.
                const auto six = load_template_import_targets();
                // explicit_slicer_hint goes last, after the six targets, and arrives from Python
                // as a bool.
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
}

}  // namespace zorvik
