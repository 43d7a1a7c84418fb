// The template registrations: project and machine registry templates.
#include <string>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "bindings/py_errors.hpp"
#include "bindings/py_glue.hpp"
#include "bindings/py_registrations.hpp"
#include "templates/templates.hpp"

namespace py = pybind11;

namespace zorvik {

// Registers two template functions, each running its core call inside translate_errors, with a
// different error policy for each.
void register_template_bindings(py::module_& m) {
    m.def(
        "assemble_project_template",
        [](const std::string& base_project_json, const OptionalString& registry_machine_json,
           const std::string& options_json) {
            // Project assembly runs under value_error. registry_machine_json may be None but has
            // no default, so Python must pass it even when there is no machine.
            return translate_errors<ErrorPolicy::value_error>(
                [&] { return assemble_project_template(base_project_json, view(registry_machine_json), options_json); });
        },
        py::arg("base_project_json"), py::arg("registry_machine_json"), py::arg("options_json"),
        reference_doc("assemble_project_template",
                      "Assemble the selected source project and machine templates in C++20.").c_str());
    m.def(
        "assemble_machine_registry_template",
        [](const std::string& source_settings_json, const std::string& options_json) {
            // Registry template composition runs under the readable policy, unlike project
            // assembly, and takes only the source settings and options texts.
            return translate_errors<ErrorPolicy::readable>(
                [&] { return assemble_machine_registry_template(source_settings_json, options_json); });
        },
        py::arg("source_settings_json"), py::arg("options_json"),
        reference_doc("assemble_machine_registry_template",
                      "Compose a machine registry metadata template from source facts.").c_str());
}

}  // namespace zorvik
