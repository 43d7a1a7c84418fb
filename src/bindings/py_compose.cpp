// The four compose_project_settings overloads: two text roads and two dictionary roads.
#include <optional>
#include <string>
#include <utility>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "common/json_parse.hpp"
#include "bindings/py_glue.hpp"
#include "project_settings/project_settings.hpp"

namespace py = pybind11;

namespace zorvik {
namespace {

std::string compose_builtin_project_settings_text(const std::string& request_json) {
    try {
        return compose_builtin_project_settings(request_json, data_file_path(""));
    } catch (const ProjectSettingsError& error) {
        raise_project_validation_error(error);
    } catch (const std::exception& error) {
        throw_value_error(error);
    }
}

std::string compose_project_settings(const std::optional<std::string>& project_json, const std::string& request_json) {
    if (!project_json) return compose_builtin_project_settings_text(request_json);
    try {
        json request = parse_json(request_json);
        if (request.is_object() && request.contains("project_source")) {
            throw ProjectSettingsError("project_source requires project_json=None or the one-argument built-in overload");
        }
        return compose_explicit_project_settings(*project_json, std::move(request), data_file_path(""));
    } catch (const ProjectSettingsError& error) {
        raise_project_validation_error(error);
    } catch (const std::exception& error) {
        throw_value_error(error);
    }
}

}  // namespace

void register_composition_bindings(py::module_& m) {
    m.def("compose_project_settings", &compose_builtin_project_settings_text, py::arg("request_json"),
          "Compose a selected Zorvik built-in native source without project JSON.");
    m.def("compose_project_settings", &compose_project_settings, py::arg("project_json"), py::arg("request_json"),
          "Compose project settings from explicit project JSON or a built-in source.");
    m.def(
        "compose_project_settings",
        [](const py::dict& request) {
            const std::string request_text = dict_to_json_text(request);
            return json_text_to_dict_with_project_settings(compose_builtin_project_settings_text(request_text));
        },
        py::arg("request"), "Compose a built-in source from a dictionary; return project_settings as a dictionary.");
    m.def(
        "compose_project_settings",
        [](const std::optional<py::dict>& project, const py::dict& request) {
            std::optional<std::string> project_text;
            if (project) project_text = dict_to_json_text(*project);
            const std::string request_text = dict_to_json_text(request);
            return json_text_to_dict_with_project_settings(compose_project_settings(project_text, request_text));
        },
        py::arg("project"), py::arg("request"),
        "Compose an explicit source dictionary or None through the same C++20 composer as the text overloads.");
}

}  // namespace zorvik
