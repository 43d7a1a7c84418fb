// The metadata registrations: the target identity and resource paths, and the model metadata composer.
#include <string>
#include <string_view>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "bindings/py_errors.hpp"
#include "bindings/py_glue.hpp"
#include "bindings/py_registrations.hpp"
#include "common/json_parse.hpp"
#include "metadata/metadata.hpp"
#include "targets/targets.hpp"

namespace py = pybind11;

namespace zorvik {
namespace {

// Returns the target contract for slicer_id as compact JSON text, loaded with an empty application
// version from the data root data_file_path(""), with errors passed through the readable policy.
std::string metadata_target(const std::string& slicer_id) {
    return translate_errors<ErrorPolicy::readable>([&] {
        return load_packaged_target_contract(slicer_id, "", data_file_path("")).dump();
    });
}

// Loads only the package_dialect member, naming it as a one-element span, then walks
// package_dialect, metadata_components and resources. at() throws on any missing step, so an
// absent member becomes an error through the readable policy rather than a null result.
std::string metadata_resource_specs(const std::string& slicer_id) {
    return translate_errors<ErrorPolicy::readable>([&] {
        constexpr std::string_view dialect = "package_dialect";
        const json target = load_packaged_target_members(slicer_id, "", data_file_path(""), {&dialect, 1});
        return target.at(dialect).at("metadata_components").at("resources").dump();
    });
}

}  // namespace

void register_metadata_target_bindings(py::module_& m) {
    m.def("metadata_target", &metadata_target, py::arg("slicer_id"),
          reference_doc("metadata_target", "Read the installed target identity for a supported slicer.").c_str());
    m.def("metadata_resource_specs", &metadata_resource_specs, py::arg("slicer_id"),
          reference_doc("metadata_resource_specs", "Read target-owned resource paths and relationships.").c_str());
}

// Registers two overloads under the one name. pybind11 tries overloads in registration order, so
// two str arguments reach the text overload and two dicts reach the dict overload.
void register_model_metadata_bindings(py::module_& m) {
    m.def(
        "compose_model_metadata",
        // Views of the callers' texts: a large request is read where it lies, not copied first.
        [](std::string_view project_json, std::string_view request_json) {
            return translate_errors<ErrorPolicy::value_error>([&] { return compose_model_metadata(project_json, request_json, data_file_path("")); });
        },
        py::arg("project_json"), py::arg("request_json"),
        reference_doc("compose_model_metadata",
                      "Generate metadata parts and package descriptions for the explicit slicer/version.").c_str());
    m.def(
        "compose_model_metadata",
        [](const py::dict& project, const py::dict& request) {
            // Converts the request dict before the project dict, so when both are unconvertible
            // the request's error is the one raised. The composer's text result is turned back
            // into a dict.
            return translate_errors<ErrorPolicy::value_error>([&] {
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

}  // namespace zorvik
